// Pictures that fill tags: a PNG, JPEG or SVG file read once, bounded in bytes and pixels, and
// never anything fetched from elsewhere.
#pragma once
#include <QImage>
#include <QString>
#include <cstdint>

namespace tagprint {

// The largest picture file read, and the most pixels a picture may have once decoded (a
// camera's photo has a few tens of millions).
inline constexpr int64_t kPictureBytesLimit = 64LL * 1024 * 1024;
inline constexpr int64_t kPicturePixelsLimit = 100'000'000;
// The longer side of the image an SVG picture is drawn into.
inline constexpr int kSvgPictureSide = 3000;

// The picture in `path`, read whole once: a PNG or JPEG as it is, an SVG drawn on a transparent
// image. Throws a message naming the file where it is missing, a folder, unreadable, empty,
// too large (in bytes or pixels), cut short, not a picture, or an SVG that names another file
// or a script (which would be fetched or run).
QImage ReadPicture(const QString& path);

}  // namespace tagprint
