// Pictures of the support chat: decoding at a bounded size, so that neither a large photo nor a damaged or hostile
// file can take the memory, and the JPEG that the composer sends in place of a photo, shrunk until it fits a byte
// budget. Both are plain functions of their input and too heavy for the window: they run on a worker thread, and a
// debug build stops where the window's thread calls them.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tavik {

// The largest picture taken: 8,192 pixels a side. It is decoded at most 2,048 pixels on its longer side, smaller
// pictures as they are, so that the memory a picture takes is bounded whatever its file says.
inline constexpr int maxImageSide = 8192;
inline constexpr int maxDecodedSide = 2048;

// None when the bytes are no picture, are damaged, or have a side over maxImageSide. A larger picture is read
// scaled down to maxDecodedSide where its format can, else decoded whole, one such picture at a time, and then
// scaled.
std::optional<QImage> decodeImage(const QByteArray& bytes);

// A JPEG of the image within maxBytes when one of the steps gets there: (1600 px, 0.8), (1600, 0.65), (1280, 0.65),
// (1024, 0.6), (800, 0.55), as the longest side and the quality, never enlarged, drawn on white. Otherwise the last
// JPEG made, and none when no step made one (an empty image).
std::optional<QByteArray> downscaledJPEG(const QImage& image, qint64 maxBytes);

} // namespace tavik
