// The picture libraries decoding a file by themselves into one buffer: the
// peers the program's picture readers are measured against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace benchdecode {

// libjpeg's pixels, 24-bit colour (or grey) as the file has them; with
// bReduce the 256 colours our reader asks of it (chosen in two passes,
// Floyd-Steinberg dithering), one index a pixel.
inline std::vector<unsigned char> Jpeg(const std::string& path, bool bReduce = false)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    if (bReduce) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 256;
        cinfo.two_pass_quantize = TRUE;
        cinfo.dither_mode = JDITHER_FS;
    }
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    std::vector<unsigned char> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(cinfo.output_scanline) * stride];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return pixels;
}

// libpng's simplified reading, in the format asked (PNG_FORMAT_...).
inline std::vector<unsigned char> Png(const std::string& path, png_uint_32 format)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = format;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    png_image_free(&image);
    return pixels;
}

// libtiff's RGBA pixels of the whole picture.
inline std::vector<uint32_t> Tiff(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    if (!TIFFReadRGBAImage(t, w, h, pixels.data(), 0))
        pixels.clear();
    TIFFClose(t);
    return pixels;
}

} // namespace benchdecode
