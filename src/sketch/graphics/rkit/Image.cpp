/*
 * Turns PNG or JPEG bytes in memory into an RGBA8 picture on the heap. imageParse picks the
 * decoder from the leading bytes, not from a file name. Both decoders check the header's size
 * before allocating, get their buffer from imageAlloc and give it back through imageFree if
 * decoding fails. A picture that is returned belongs to the caller, who ends it with imageFree.
 */
#include "graphics/rkit/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "icore/BrushLog.h"

namespace rkit {

namespace {

constexpr const char* kTag = "rkit";

ImageContainer* parsePng(const void* data, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        Brush2::BrushLog::e(kTag, "png: %s", image.message);
        return nullptr;
    }
    // The product is taken in 64 bits, since two 32-bit sides could wrap to a small number and
    // slip under the limit.
    if (image.width == 0 || image.height == 0 ||
        static_cast<uint64_t>(image.width) * image.height > kMaxImagePixels) {
        Brush2::BrushLog::e(kTag, "png: %ux%u refused", image.width, image.height);
        png_image_free(&image);
        return nullptr;
    }
    // Setting the format makes libpng convert grey, palette or 16-bit sources, so four bytes a
    // pixel always fit the buffer.
    image.format = PNG_FORMAT_RGBA;
    ImageContainer* out = imageAlloc(TextureFormat::RGBA8, image.width, image.height);
    // Row stride 0 means packed rows, which is how imageAlloc sizes the buffer. A successful
    // finish also releases libpng's own state, so only the failure paths call png_image_free.
    if (!out || !png_image_finish_read(&image, nullptr, out->data, 0, nullptr)) {
        Brush2::BrushLog::e(kTag, "png: %s", image.message);
        png_image_free(&image);
        imageFree(out);
        return nullptr;
    }
    return out;
}

// mgr has to stay the first member: onJpegError casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, so this jumps back to the setjmp in parseJpeg.
void onJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void onJpegMessage(j_common_ptr) {}

ImageContainer* parseJpeg(const void* data, size_t size)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onJpegMessage;
    // Volatile because it is assigned after setjmp; otherwise its value after the longjmp would be
    // indeterminate and the buffer could not be freed reliably.
    ImageContainer* volatile out = nullptr;
    if (setjmp(error.jump)) {
        Brush2::BrushLog::e(kTag, "jpeg: damaged picture");
        jpeg_destroy_decompress(&info);
        imageFree(out);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 ||
        static_cast<uint64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        Brush2::BrushLog::e(kTag, "jpeg: %ux%u refused", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Has to come after jpeg_read_header, which sets the default output space, and before
    // jpeg_start_decompress, which fixes it.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out = imageAlloc(TextureFormat::RGBA8, info.output_width, info.output_height);
    if (!out) {
        Brush2::BrushLog::e(kTag, "jpeg: no memory for %ux%u", info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const size_t row = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the
        // next row: at width 100, scanline 3 starts at byte 1200.
        JSAMPROW line = out->data + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

}  // namespace

ImageContainer* imageAlloc(TextureFormat format, uint32_t width, uint32_t height, uint32_t depth,
                           uint16_t numLayers, bool cubeMap, bool hasMips)
{
    const uint64_t bytes = static_cast<uint64_t>(width) * height * depth * numLayers * (cubeMap ? 6 : 1) *
                           bytesPerPixel(format);
    // Zero covers an empty side as well as a format for which bytesPerPixel gives 0. The upper
    // bound keeps the count within the 32-bit size field.
    if (bytes == 0 || bytes > 0xFFFFFFFFull) return nullptr;
    auto* image = new ImageContainer();
    image->data = static_cast<uint8_t*>(std::malloc(bytes));
    if (!image->data) {
        delete image;
        return nullptr;
    }
    image->format = format;
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->numLayers = numLayers;
    image->cubeMap = cubeMap;
    image->numMips = hasMips ? 2 : 1;
    image->size = static_cast<uint32_t>(bytes);
    return image;
}

void imageFree(ImageContainer* image)
{
    if (!image) return;
    std::free(image->data);
    delete image;
}

ImageContainer* imageParse(const void* data, size_t size)
{
    // The PNG signature check below reads eight bytes.
    if (!data || size < 8) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (png_sig_cmp(bytes, 0, 8) == 0) return parsePng(data, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return parseJpeg(data, size);
    Brush2::BrushLog::e(kTag, "imageParse: not a PNG or JPEG picture");
    return nullptr;
}

}  // namespace rkit
