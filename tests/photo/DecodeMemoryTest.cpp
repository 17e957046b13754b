// What a JPEG read asks of the heap, watched through the program's own allocation functions:
// a file's claim in its header must not buy memory that its data does not fill.

#include "photo/JpegCodec.h"
#include "JpegFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largestRequest{0};

void* allocate(std::size_t size)
{
    if (watching.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load(std::memory_order_relaxed);
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vorlu::photo::test {
namespace {

constexpr int kSide = 2000;
constexpr std::size_t kWholePicture = std::size_t{kSide} * kSide * 3;

// The largest single allocation made while a read runs, and whether the read took the picture.
struct Watched {
    bool read;
    std::size_t largest;
};

Watched watchRead(const Bytes& bytes)
{
    JpegCodec codec;
    RgbImage image;
    largestRequest = 0;
    watching = true;
    const bool read = codec.readBytes(bytes, image);
    watching = false;
    return {read, largestRequest.load()};
}

// The whole file up to the first scan's data and `dataBytes` of that data.
Bytes keepFirstScanBytes(const Bytes& jpeg, std::size_t dataBytes)
{
    const std::uint8_t sos[] = {0xFF, 0xDA};
    const auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos));
    const std::size_t dataStart = static_cast<std::size_t>(at - jpeg.begin()) + 2 + (at[2] << 8 | at[3]);
    return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(dataStart + dataBytes));
}

const Bytes kBig = makeJpeg({.width = kSide, .height = kSide});

TEST(JpegReadMemory, AWholePictureTakesItsSizeOnceAndNoMore)
{
    const Watched w = watchRead(kBig);
    ASSERT_TRUE(w.read);
    EXPECT_EQ(w.largest, kWholePicture); // the pixels, grown to exactly the picture
}

TEST(JpegReadMemory, AFileHoldingAStripOfAHugeClaimCostsOnlyTheStrip)
{
    const Bytes progressive = makeJpeg({.width = kSide, .height = kSide, .progressive = true});
    for (const Bytes* whole : {&kBig, &progressive})
        for (bool endMarker : {false, true}) {
            // Cut off, or closed by an end marker as if the picture were complete: either way
            // only a strip at the top of the claimed picture is in the file.
            Bytes strip = keepFirstScanBytes(*whole, 1500);
            if (endMarker)
                strip.insert(strip.end(), {0xFF, 0xD9});
            const Watched w = watchRead(strip);
            const bool isProgressive = whole == &progressive;
            EXPECT_FALSE(w.read) << isProgressive << endMarker;
            EXPECT_LT(w.largest, kWholePicture / 16) << isProgressive << endMarker;
        }
}

TEST(JpegReadMemory, AFileCutOffCostsAboutTheRowsItHeld)
{
    // 64 rows of noise, with a frame header that claims 16000 rows and no end marker: the file
    // holds far more than the least bits such a picture needs, so the decoder runs until the
    // data runs out after the 64 rows.
    constexpr int width = 1000, rowsHeld = 64, rowsClaimed = 16000;
    RgbImage noise(width, rowsHeld, Rgb{});
    std::uint32_t seed = 7;
    for (auto& byte : noise.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    Bytes file = makeJpeg({.width = width, .height = rowsHeld, .pixels = noise.pixels});
    file.resize(file.size() - 2);
    const std::uint8_t sof[] = {0xFF, 0xC0};
    const auto frame = std::search(file.begin(), file.end(), std::begin(sof), std::end(sof));
    frame[5] = rowsClaimed >> 8;
    frame[6] = rowsClaimed & 0xFF;

    const Watched w = watchRead(file);
    EXPECT_FALSE(w.read);
    const std::size_t row = std::size_t{width} * 3;
    EXPECT_GE(w.largest, row * rowsHeld); // the rows it held were decoded
    EXPECT_LT(w.largest, row * rowsClaimed / 16);
}

} // namespace
} // namespace vorlu::photo::test
