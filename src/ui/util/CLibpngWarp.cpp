/*
 * Decodes PNG bytes held in memory to RGBA pixels and encodes such pixels back, with libpng
 * reading and writing through callbacks instead of files. Each callback finds its state, a read
 * position or an output vector, through libpng's io pointer. Errors inside libpng jump back to the
 * setjmp of the running method, which frees the libpng structures there. ReadPNG skips the
 * signature without comparing it, so telling PNG from other data is the job of Check_is_png.
 */
#include "CLibpngWarp.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace {

struct MemoryReader {
    const unsigned char* data;
    unsigned long size;
    unsigned long position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left cannot wrap, as position never passes size: with size 100 and
    // position 90, a request for 12 exceeds 10 and fails. png_error does not return.
    if (!reader || count > reader->size - reader->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += static_cast<unsigned long>(count);
}

void appendToVector(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void noFlush(png_structp) {}

} // namespace

bool CLibpngWarp::Check_is_png(const unsigned char* data, unsigned long size)
{
    if (!data || size < 8)
        return false;
    return png_sig_cmp(data, 0, 8) == 0;
}

int CLibpngWarp::ReadPNG(const unsigned char* data, unsigned long size, unsigned long* width,
                         unsigned long* height, std::vector<unsigned char>& pixels)
{
    if (!data || size < 8 || !width || !height)
        return 7;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return 6;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 6;
    }
    // Heap state made before setjmp: a longjmp leaves the pointer itself untouched.
    struct Work {
        std::vector<unsigned char> buffer;
        std::vector<png_bytep> rows;
    };
    const std::unique_ptr<Work> work = std::make_unique<Work>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 7;
    }
    // The position starts behind the 8 signature bytes, and png_set_sig_bytes tells libpng the
    // same; the two numbers must agree.
    MemoryReader reader{data, size, 8};
    png_set_read_fn(png, &reader, &readFromMemory);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxEdge, kMaxEdge);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Both limits are needed: 16384 by 16384 keeps to the edge limit but has four times the pixels
    // allowed, while 8192 by 8192 just fits. The product is taken in 64 bits so it cannot wrap.
    if (static_cast<unsigned long long>(w) * h > kMaxPixels || w > kMaxEdge || h > kMaxEdge) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 7;
    }
    const bool supported = (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGBA) && (depth == 8 || depth == 16);
    if (!supported) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 8;
    }

    work->buffer.assign(rowBytes * h, 0);
    work->rows.resize(h);
    // png_read_image wants a pointer for every row at once, because an interlaced image fills the
    // rows over several passes.
    for (png_uint_32 y = 0; y < h; ++y)
        work->rows[y] = work->buffer.data() + rowBytes * y;
    png_read_image(png, work->rows.data());

    // The output is first touched here, after the whole image has been decoded, so damaged data
    // leaves the caller's vector unchanged.
    pixels.reserve(pixels.size() + static_cast<size_t>(w) * h * 4);
    for (png_uint_32 y = 0; y < h; ++y) {
        const unsigned char* row = work->rows[y];
        if (type == PNG_COLOR_TYPE_RGBA && depth == 8) {
            pixels.insert(pixels.end(), row, row + static_cast<size_t>(w) * 4);
            continue;
        }
        const int channels = type == PNG_COLOR_TYPE_RGBA ? 4 : 3;
        const int step = depth == 16 ? 2 : 1;
        for (png_uint_32 x = 0; x < w; ++x) {
            // 16-bit samples are stored high byte first, and only that byte is kept. In 16-bit
            // RGB, pixel 2 starts at 2*3*2 = 12, so bytes 12, 14 and 16 are taken and alpha
            // becomes 255.
            const unsigned char* px = row + static_cast<size_t>(x) * channels * step;
            pixels.push_back(px[0]);
            pixels.push_back(px[step]);
            pixels.push_back(px[2 * step]);
            pixels.push_back(channels == 4 ? px[3 * step] : 255);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    *width = w;
    *height = h;
    return 0;
}

// Expects rows packed without padding, 4 bytes a pixel: at width 100, row 2 starts at byte 800.
// The file is appended to what png already holds; a null buffer or a zero side adds nothing.
void CLibpngWarp::WritePNG(const unsigned char* rgba, unsigned long width, unsigned long height,
                           std::vector<unsigned char>& png)
{
    if (!rgba || width == 0 || height == 0)
        return;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer)
        return;
    png_infop info = png_create_info_struct(writer);
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        return;
    }
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return;
    }
    png_set_write_fn(writer, &png, &appendToVector, &noFlush);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (unsigned long y = 0; y < height; ++y)
        png_write_row(writer, const_cast<png_bytep>(rgba + y * width * 4));
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
}
