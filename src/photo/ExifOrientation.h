#pragma once

#include "photo/RgbImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vorlu::photo {

// The orientation tag (0x0112) of an EXIF segment's main image directory (IFD0): how the stored
// rows and columns are to be turned for the picture to stand upright. `segmentData` is an APP1
// segment's bytes after its length field ("Exif", 0, 0, then the TIFF structure, in either byte
// order). Returns 1 to 8, or 0 when the segment is no EXIF, the tag is missing or not a short,
// the value is out of range, or the structure is damaged; nothing is read outside the span.
int exifOrientation(std::span<const std::uint8_t> segmentData);

// Sets that tag to 1 (upright) where it stands, in the segment's byte order, leaving every other
// byte as it was. Returns false, changing nothing, when the segment has no such tag.
bool markExifUpright(std::vector<std::uint8_t>& segmentData);

// Turns `image` by EXIF orientation 2 to 8 so that it stands upright; 1 and anything else leave
// it alone. Orientations 5 to 8 swap the width and the height. Throws std::bad_alloc when
// there is no memory for the turned picture; the image then stays as it was.
void turnUpright(RgbImage& image, int orientation);

// Whether EXIF orientation `orientation` swaps width and height (5 to 8).
inline bool swapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

} // namespace vorlu::photo
