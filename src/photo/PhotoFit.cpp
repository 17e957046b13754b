/*
 * Works out where a fitted image sits inside an area, and resamples an RGB image to an exact size.
 * fitRect scales the image by the smaller of the two area-to-image ratios and centres the result.
 * resample builds one tap table per axis with makeTaps. It then filters each needed source row
 * horizontally into a small ring of float rows, combines the ring rows vertically for each target
 * row, and rounds the sums to bytes with toByte. The ring only needs as many rows as the largest
 * vertical tap count, because the tap windows only move forward from one target row to the next.
 */
#include "photo/PhotoFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlu::photo {

PixelRect fitRect(int imageWidth, int imageHeight, int areaWidth, int areaHeight, int ownPixelSize)
{
    // Any non-positive size gives an all-zero rect. The paint code skips a rect of width zero.
    if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {};
    int width = 0;
    int height = 0;
    // A 1 x 1 image is a square of ownPixelSize, at least 1, and is not scaled to the area.
    if (imageWidth == 1 && imageHeight == 1) {
        width = height = std::max(ownPixelSize, 1);
    } else {
        // Example: an image of 400 x 300 in an area of 200 x 200 gives scale = min(0.5, 0.667) =
        // 0.5. That makes the picture 200 x 150 at offset (0, 25).
        const double scale = std::min(static_cast<double>(areaWidth) / imageWidth,
                                      static_cast<double>(areaHeight) / imageHeight);
        // The clamp keeps rounding inside the area and keeps a thin image at least one pixel
        // thick. For example, 1000 x 1 in 100 x 100 has scale 0.1, so its height lround(0.1) = 0
        // becomes 1.
        width = std::clamp(static_cast<int>(std::lround(imageWidth * scale)), 1, areaWidth);
        height = std::clamp(static_cast<int>(std::lround(imageHeight * scale)), 1, areaHeight);
    }
    // Integer halving puts any odd leftover pixel on the right or bottom.
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

namespace {

// For each target index, the first source index and the weights of the sources it mixes.
struct Taps {
    // Lowest source index that target i mixes.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // count[i] entries from offset[i]
    // Where target i's weights start in the shared weights array.
    std::vector<std::size_t> offset;
};

// When reducing, the triangle is stretched by the reduction factor so that every source pixel
// within reach contributes. When enlarging, widen is 1, which gives bilinear weights. Example:
// source 4, target 2 gives scale 2. For i = 0 the centre is 1 and the sources are 0..2, with raw
// weights 0.75, 0.75 and 0.25 (total 1.75). These normalise to about 0.43, 0.43 and 0.14.
Taps makeTaps(int sourceSize, int targetSize)
{
    Taps taps;
    taps.first.resize(targetSize);
    taps.count.resize(targetSize);
    taps.offset.resize(targetSize);
    const double scale = static_cast<double>(sourceSize) / targetSize; // > 1 when reducing
    const double widen = std::max(1.0, scale);
    const double support = widen; // the triangle reaches one (widened) pixel each side
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) * scale;
        // The window is clipped to the image. At an edge, the later division by total makes the
        // remaining weights sum to 1 again.
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(sourceSize, static_cast<int>(std::ceil(centre + support)));
        // The offset is taken before pushing, so this target's weights start here.
        taps.offset[i] = taps.weights.size();
        double total = 0;
        for (int j = lo; j < hi; ++j) {
            const double w = std::max(0.0, 1.0 - std::abs((j + 0.5 - centre) / widen));
            taps.weights.push_back(static_cast<float>(w));
            total += w;
        }
        int n = hi - lo;
        if (total <= 0) { // a target pixel between source pixels' reach: take the nearest
            const int nearest = std::clamp(static_cast<int>(centre), 0, sourceSize - 1);
            // Drops the zero weights just pushed before the single nearest-pixel weight goes in.
            taps.weights.resize(taps.offset[i]);
            taps.weights.push_back(1.0f);
            taps.first[i] = nearest;
            taps.count[i] = 1;
            continue;
        }
        // Normalising to a sum of 1 keeps a flat area flat and keeps results within the byte
        // range, apart from float drift.
        for (int k = 0; k < n; ++k)
            taps.weights[taps.offset[i] + k] = static_cast<float>(taps.weights[taps.offset[i] + k] / total);
        taps.first[i] = lo;
        taps.count[i] = n;
    }
    return taps;
}

// Float sums can drift just past 0 or 255, so the rounded value is clamped before narrowing.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

RgbImage resample(const RgbImage& source, int width, int height)
{
    RgbImage target;
    // A non-positive size or an empty source gives an image of 0 x 0.
    if (width <= 0 || height <= 0 || source.empty())
        return target;
    target.width = width;
    target.height = height;
    target.pixels.resize(static_cast<std::size_t>(width) * height * 3);

    const Taps across = makeTaps(source.width, width);
    const Taps down = makeTaps(source.height, height);

    // Across first, one source row at a time into a small ring of rows: only the rows that the
    // current target row mixes are kept, not a reduced copy of the whole picture.
    const std::size_t middleRow = static_cast<std::size_t>(width) * 3;
    // The ring has room for the largest vertical window, so the rows of any one window sit in
    // distinct slots y % ringRows.
    const int ringRows = *std::max_element(down.count.begin(), down.count.end());
    std::vector<float> ring(static_cast<std::size_t>(ringRows) * middleRow);
    // Each source row is filtered horizontally at most once, because nextRow only grows.
    int nextRow = 0; // the first source row not yet in the ring
    auto across1 = [&](int y) {
        const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * source.rowBytes();
        float* out = ring.data() + static_cast<std::size_t>(y % ringRows) * middleRow;
        for (int x = 0; x < width; ++x) {
            const float* w = across.weights.data() + across.offset[x];
            const std::uint8_t* p = row + static_cast<std::size_t>(across.first[x]) * 3;
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < across.count[x]; ++k, p += 3) {
                r += w[k] * p[0];
                g += w[k] * p[1];
                b += w[k] * p[2];
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    };

    std::vector<float> sum(middleRow);
    for (int y = 0; y < height; ++y) {
        const int first = down.first[y];
        const int last = first + down.count[y]; // rows only move forward from one y to the next
        // Rows still held from the previous window are reused. Example, reducing 4 rows to 2: for
        // y = 0 the window is rows 0..2, which are filtered into slots 0..2. For y = 1 the window
        // is rows 1..3, so only row 3 is filtered, into slot 0, replacing row 0, which is no
        // longer needed.
        for (nextRow = std::max(nextRow, first); nextRow < last; ++nextRow)
            across1(nextRow);
        // The sum is reset for each target row, because it accumulates across the window's rows.
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float* w = down.weights.data() + down.offset[y];
        for (int k = 0; k < down.count[y]; ++k) {
            // Slot of source row first + k, matching the slot across1 wrote it to.
            const float* p = ring.data() + static_cast<std::size_t>((first + k) % ringRows) * middleRow;
            for (std::size_t i = 0; i < middleRow; ++i)
                sum[i] += w[k] * p[i];
        }
        std::uint8_t* out = target.pixels.data() + static_cast<std::size_t>(y) * target.rowBytes();
        for (std::size_t i = 0; i < middleRow; ++i)
            out[i] = toByte(sum[i]);
    }
    return target;
}

} // namespace vorlu::photo
