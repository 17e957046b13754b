/*
 * Keeps pixels as packed 3-byte RGB triples, row after row at a stride of rowBytes(). The
 * constructor goes through reset, which sizes the buffer and fills it.
 */
#include "photo/RgbImage.h"

#include <stdexcept>

namespace vorlu::photo {

RgbImage::RgbImage(int width, int height, Rgb colour)
{
    reset(width, height, colour);
}

// x and y are not range-checked; the caller must keep them inside the image.
Rgb RgbImage::pixel(int x, int y) const
{
    const std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) * 3;
    return {p[0], p[1], p[2]};
}

void RgbImage::setPixel(int x, int y, Rgb colour)
{
    std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * rowBytes() + static_cast<std::size_t>(x) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

void RgbImage::fill(Rgb colour)
{
    // The i + 2 bound writes only whole triples.
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
    }
}

void RgbImage::reset(int newWidth, int newHeight, Rgb colour)
{
    // The check comes before any member changes, so a throw leaves the image as it was.
    if (newWidth < 0 || newHeight < 0)
        throw std::invalid_argument("negative image size");
    width = newWidth;
    height = newHeight;
    pixels.assign(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight) * 3, 0);
    // Asks to release spare capacity left over from a larger earlier image.
    pixels.shrink_to_fit();
    fill(colour);
}

} // namespace vorlu::photo
