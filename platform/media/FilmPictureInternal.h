// The conversion of a film's pictures to images (see FilmPictureImage),
// used by the sound and film engine module.
#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace platform::media {

// A film's picture as an image, on the processor. Qt's own conversion sets
// up a graphics context the first time it is asked (on an X desktop over a
// second, and more on a busy machine), which the first film of a session
// paid for on the application's thread before its first picture. The kinds
// of pictures films decode to here are converted directly; any other goes
// through Qt's conversion.

// The byte offsets of red, green and blue in a 32-bit pixel, by the
// format's byte order; false for another format.
inline bool RgbOffsets(QVideoFrameFormat::PixelFormat format, int& r, int& g, int& b)
{
    using F = QVideoFrameFormat;
    switch (format) {
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888:
        r = 1, g = 2, b = 3;
        return true;
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        r = 2, g = 1, b = 0;
        return true;
    case F::Format_ABGR8888:
    case F::Format_XBGR8888:
        r = 3, g = 2, b = 1;
        return true;
    case F::Format_RGBA8888:
    case F::Format_RGBX8888:
        r = 0, g = 1, b = 2;
        return true;
    default:
        return false;
    }
}

// Y'CbCr to RGB in fixed point (16 bits of fraction), by the picture's
// colour space and range (standard definition and video range unless the
// picture says otherwise).
struct YuvMatrix {
    int yScale, yOffset, crToR, cbToG, crToG, cbToB;
    YuvMatrix(const QVideoFrameFormat& format)
    {
        const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
        const bool hd = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
        const double ky = full ? 1.0 : 255.0 / 219.0, kc = full ? 1.0 : 255.0 / 224.0;
        const double kr = hd ? 0.2126 : 0.299, kb = hd ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
        auto fixed = [](double v) { return int(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); };
        yScale = fixed(ky);
        yOffset = full ? 0 : 16;
        crToR = fixed(kc * 2.0 * (1.0 - kr));
        cbToB = fixed(kc * 2.0 * (1.0 - kb));
        cbToG = fixed(kc * 2.0 * (1.0 - kb) * kb / kg);
        crToG = fixed(kc * 2.0 * (1.0 - kr) * kr / kg);
    }
    QRgb operator()(int y, int cb, int cr) const
    {
        const int luma = (y - yOffset) * yScale + 32768;
        cb -= 128;
        cr -= 128;
        auto clamp = [](int v) { return std::clamp(v >> 16, 0, 255); };
        return qRgb(clamp(luma + crToR * cr), clamp(luma - cbToG * cb - crToG * cr), clamp(luma + cbToB * cb));
    }
};

// Whether the picture kind is one converted here.
inline bool FilmPictureKnown(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    int r = 0, g = 0, b = 0;
    return RgbOffsets(format, r, g, b) || format == F::Format_YUV420P || format == F::Format_YV12 ||
           format == F::Format_YUV422P || format == F::Format_NV12 || format == F::Format_NV21 ||
           format == F::Format_YUYV || format == F::Format_UYVY || format == F::Format_Y8 ||
           format == F::Format_AYUV;
}

// A picture's planes as its decoder lays them out: where each plane starts
// and how many bytes lie from the start of one of its rows to the next
// (null and 0 past the kind's planes).
struct FilmPlanes {
    const uchar* bits[3] = {};
    int stride[3] = {};
};

// The picture of the kind, size, colour space and range the format gives,
// read from its planes; a null image for a kind not converted here and for
// planes missing that the kind needs.
inline QImage FilmPlanesImage(const QVideoFrameFormat& surface, const FilmPlanes& planes)
{
    using F = QVideoFrameFormat;
    const F::PixelFormat format = surface.pixelFormat();
    int r = 0, g = 0, b = 0;
    const bool rgb = RgbOffsets(format, r, g, b);
    const int w = surface.frameWidth(), h = surface.frameHeight();
    if (!FilmPictureKnown(format) || w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_RGB32);
    const YuvMatrix yuv(surface);
    auto plane = [&](int i) { return planes.bits[i]; };
    auto stride = [&](int i) { return planes.stride[i]; };
    bool ok = image.bits() != nullptr && plane(0) != nullptr;
    for (int y = 0; ok && y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* line = plane(0) + size_t(y) * stride(0);
        if (rgb) {
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(line[4 * x + r], line[4 * x + g], line[4 * x + b]);
        } else if (format == F::Format_AYUV) {
            // Full colour in every pixel (4:4:4 films): alpha, Y, Cb, Cr.
            for (int x = 0; x < w; ++x)
                out[x] = yuv(line[4 * x + 1], line[4 * x + 2], line[4 * x + 3]);
        } else if (format == F::Format_Y8) {
            for (int x = 0; x < w; ++x)
                out[x] = yuv(line[x], 128, 128);
        } else if (format == F::Format_YUYV || format == F::Format_UYVY) {
            const int yAt = format == F::Format_YUYV ? 0 : 1, cAt = 1 - yAt;
            for (int x = 0; x < w; ++x) {
                const uchar* pair = line + 4 * (x / 2);
                out[x] = yuv(line[2 * x + yAt], pair[cAt], pair[cAt + 2]);
            }
        } else if (format == F::Format_NV12 || format == F::Format_NV21) {
            const uchar* chroma = plane(1);
            ok = chroma != nullptr;
            if (!ok)
                break;
            const uchar* c = chroma + size_t(y / 2) * stride(1);
            const int cbAt = format == F::Format_NV12 ? 0 : 1;
            for (int x = 0; x < w; ++x)
                out[x] = yuv(line[x], c[2 * (x / 2) + cbAt], c[2 * (x / 2) + 1 - cbAt]);
        } else {
            // Three planes: Cb then Cr (YV12 the other way round), halved
            // across, and down too except for 4:2:2.
            const int cbPlane = format == F::Format_YV12 ? 2 : 1, crPlane = 3 - cbPlane;
            ok = plane(cbPlane) != nullptr && plane(crPlane) != nullptr;
            if (!ok)
                break;
            const int cy = format == F::Format_YUV422P ? y : y / 2;
            const uchar* cb = plane(cbPlane) + size_t(cy) * stride(cbPlane);
            const uchar* cr = plane(crPlane) + size_t(cy) * stride(crPlane);
            for (int x = 0; x < w; ++x)
                out[x] = yuv(line[x], cb[x / 2], cr[x / 2]);
        }
    }
    return ok ? image : QImage();
}

// The picture in the formats films decode to here; a null image for others
// (known false) and for a picture whose bytes cannot be read (known true:
// the decoder's buffer is smaller than its kind and size need, as in an
// uncompressed film whose rows are not padded as the decoder takes them).
inline QImage FilmPictureImage(QVideoFrame frame, bool& known)
{
    known = FilmPictureKnown(frame.pixelFormat());
    if (!known || frame.width() <= 0 || frame.height() <= 0 || !frame.map(QVideoFrame::ReadOnly))
        return QImage();
    FilmPlanes planes;
    for (int i = 0; i < std::min(frame.planeCount(), 3); ++i) {
        planes.bits[i] = frame.bits(i);
        planes.stride[i] = frame.bytesPerLine(i);
    }
    const QImage image = FilmPlanesImage(frame.surfaceFormat(), planes);
    frame.unmap();
    return image;
}

} // namespace platform::media
