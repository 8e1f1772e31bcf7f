/*
 * Writes one RGBA image as a PNG file, or joins a grid of PNG tiles into one, on top of libpng.
 * Both paths run the output through newWriteCtx, writeRow per row and closeOutput; a merge also
 * opens a reading context per tile and keeps all of them open until the end. A PngCtx owns its
 * FILE, libpng structs and row buffer, and destroyCtx releases whatever part of it exists.
 * Failures travel as PngResult codes, and an output that was not finished is removed.
 */
#include "graphics/engine/util/Png.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace util {

namespace {

// libpng reports errors by a long jump; every function below that sets the jump point keeps
// only plain values in its frame, so the jump skips no destructor.
void onError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return. The jump lands in the setjmp of the
    // helper now running, which is why each helper that calls into libpng's reading or writing
    // sets its own jump point first.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Only a regular file we were writing goes; a device or pipe named as the output stays.
void removeOutput(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
}

struct PngCtx {
    // Decides which libpng destroy function destroyCtx calls, so newReadCtx sets it before
    // anything can fail.
    int kind = 0;  // 0 writing, 1 reading
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    std::FILE* file = nullptr;
    size_t rowBytes = 0;
    png_bytep row = nullptr;
};

void destroyCtx(PngCtx* ctx)
{
    // Takes null and half-built contexts, so failure paths can hand over whatever they have.
    if (!ctx) return;
    if (ctx->png) {
        // The row came from png_malloc of this same png struct, so it has to go before the struct
        // does.
        if (ctx->row) png_free(ctx->png, ctx->row);
        if (ctx->kind == 0)
            png_destroy_write_struct(&ctx->png, &ctx->info);
        else
            png_destroy_read_struct(&ctx->png, &ctx->info, nullptr);
    }
    if (ctx->file) std::fclose(ctx->file);
    delete ctx;
}

bool startWrite(PngCtx* c, int level)
{
    if (setjmp(png_jmpbuf(c->png))) return false;
    png_set_compression_level(c->png, level);
    png_init_io(c->png, c->file);
    png_set_IHDR(c->png, c->info, c->width, c->height, c->bitDepth, c->colorType, c->interlace, c->compression,
                 c->filter);
    png_write_info(c->png, c->info);
    c->rowBytes = png_get_rowbytes(c->png, c->info);
    // Sized for one packed row of the image; mergePng assembles its joined rows here, while
    // writePng passes rows of the caller's buffer.
    c->row = static_cast<png_bytep>(png_malloc(c->png, c->rowBytes));
    return true;
}

// Null when the file cannot be created (code 1) or the encoder refuses the header (code 2).
PngCtx* newWriteCtx(const std::string& path, png_uint_32 width, png_uint_32 height, int colorType, int bitDepth,
                    int compression, int interlace, int filter, int level, int* code)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *code = PngCannotOpen;
        return nullptr;
    }
    auto* c = new PngCtx();
    c->file = file;
    c->width = width, c->height = height, c->colorType = colorType, c->bitDepth = bitDepth;
    c->compression = compression, c->interlace = interlace, c->filter = filter;
    c->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    c->info = c->png ? png_create_info_struct(c->png) : nullptr;
    if (!c->info || !startWrite(c, level)) {
        destroyCtx(c);
        removeOutput(path);
        *code = PngWriteFailed;
        return nullptr;
    }
    return c;
}

bool writeRow(PngCtx* c, png_const_bytep row)
{
    if (setjmp(png_jmpbuf(c->png))) return false;
    png_write_row(c->png, row);
    return true;
}

bool finishWrite(PngCtx* c)
{
    if (setjmp(png_jmpbuf(c->png))) return false;
    png_write_end(c->png, c->info);
    // stdio may still hold the last bytes, so a full disk can first show up in this flush.
    return std::fflush(c->file) == 0 && !std::ferror(c->file);
}

bool readHeader(PngCtx* c)
{
    if (setjmp(png_jmpbuf(c->png))) return false;
    png_init_io(c->png, c->file);
    // newReadCtx has already consumed the 8 signature bytes, and libpng must be told, or it would
    // look for them again.
    png_set_sig_bytes(c->png, 8);
    png_read_info(c->png, c->info);
    png_get_IHDR(c->png, c->info, &c->width, &c->height, &c->bitDepth, &c->colorType, &c->interlace,
                 &c->compression, &c->filter);
    c->rowBytes = png_get_rowbytes(c->png, c->info);
    c->row = static_cast<png_bytep>(png_malloc(c->png, c->rowBytes));
    return true;
}

PngCtx* newReadCtx(const std::string& path, int* code)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *code = PngCannotOpen;
        return nullptr;
    }
    auto* c = new PngCtx();
    c->kind = 1;
    c->file = file;
    png_byte sig[8];
    if (std::fread(sig, 1, 8, file) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        destroyCtx(c);
        *code = PngNotPng;
        return nullptr;
    }
    c->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    c->info = c->png ? png_create_info_struct(c->png) : nullptr;
    if (!c->info || !readHeader(c)) {
        destroyCtx(c);
        *code = PngNotPng;
        return nullptr;
    }
    return c;
}

bool readRow(PngCtx* c)
{
    if (setjmp(png_jmpbuf(c->png))) return false;
    png_read_row(c->png, c->row, nullptr);
    return true;
}

// Closes the output and removes it unless it was finished.
int closeOutput(PngCtx* out, const std::string& path, int code)
{
    // After an earlier failure the encoder is not asked to finish; the file is just closed and
    // removed.
    if (code == PngOk && !finishWrite(out)) code = PngWriteFailed;
    // Closing can report a late write error too. The pointer is cleared next so that destroyCtx
    // does not close the file a second time.
    if (out && std::fclose(out->file) != 0 && code == PngOk) code = PngWriteFailed;
    if (out) out->file = nullptr;
    destroyCtx(out);
    if (code != PngOk) removeOutput(path);
    return code;
}

}  // namespace

int writePng(const std::string& path, uint32_t width, uint32_t height, uint32_t stride, uint8_t* pixels, bool flip,
             CompressionLevel level)
{
    // Dividing the stride avoids the 32-bit overflow that width * 4 could hit: a stride of 40
    // admits widths up to 10.
    if (width == 0 || height == 0 || !pixels || stride / 4 < width) return PngEmpty;
    int code = PngOk;
    PngCtx* out = newWriteCtx(path, width, height, PNG_COLOR_TYPE_RGBA, 8, PNG_COMPRESSION_TYPE_DEFAULT,
                              PNG_INTERLACE_NONE, PNG_FILTER_TYPE_DEFAULT, level, &code);
    if (!out) return code;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<size_t>(y) * stride;
        for (uint32_t x = 0; x < width; ++x, p += 4) {
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Truncates after dividing: a colour of 64 at alpha 128 gives 127.5 and is stored as
            // 127; 200 at alpha 100 would be 510 and clamps to 255.
            const float a = static_cast<float>(p[3]) / 255.0f;
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(p[i]) / a));
        }
    }
    for (uint32_t y = 0; y < height && code == PngOk; ++y) {
        const uint32_t src = flip ? height - 1 - y : y;
        if (!writeRow(out, pixels + static_cast<size_t>(src) * stride)) code = PngWriteFailed;
    }
    return closeOutput(out, path, code);
}

int mergePng(const PngElement* tiles, int rows, int columns, const std::string& path, CompressionLevel level)
{
    if (!tiles || rows <= 0 || columns <= 0) return PngEmpty;
    std::vector<PngCtx*> in(static_cast<size_t>(rows) * columns, nullptr);
    auto closeTiles = [&in](int code) {
        // Slots not opened yet are still null, which destroyCtx ignores.
        for (PngCtx* c : in) destroyCtx(c);
        return code;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        int code = PngOk;
        in[i] = newReadCtx(tiles[i].path, &code);
        if (!in[i]) return closeTiles(code);
    }
    auto tile = [&](int r, int c) { return in[static_cast<size_t>(r) * columns + c]; };
    // The whole grid is checked before anything is written.
    const PngCtx* first = tile(0, 0);
    // Summed in 64 bits so that many wide tiles cannot wrap around before the limit check below.
    uint64_t totalWidth = 0, totalHeight = 0;
    for (int c = 0; c < columns; ++c) totalWidth += tile(0, c)->width;
    for (int r = 0; r < rows; ++r) totalHeight += tile(r, 0)->height;
    for (int r = 0; r < rows; ++r) {
        uint64_t w = 0;
        for (int c = 0; c < columns; ++c) {
            const PngCtx* t = tile(r, c);
            w += t->width;
            // Heights must agree within a grid row, while bit depth and colour type must agree
            // with the first tile. Interlaced tiles are refused because their rows cannot be read
            // in one top-to-bottom pass.
            if (t->height != tile(r, 0)->height || t->bitDepth != first->bitDepth ||
                t->colorType != first->colorType || t->interlace != PNG_INTERLACE_NONE)
                return closeTiles(PngGridMismatch);
        }
        if (w != totalWidth) return closeTiles(PngGridMismatch);
    }
    if (totalWidth == 0 || totalHeight == 0) return closeTiles(PngEmpty);
    if (totalWidth > PNG_USER_WIDTH_MAX || totalHeight > PNG_USER_HEIGHT_MAX) return closeTiles(PngGridMismatch);
    int code = PngOk;
    PngCtx* out = newWriteCtx(path, static_cast<png_uint_32>(totalWidth), static_cast<png_uint_32>(totalHeight),
                              first->colorType, first->bitDepth, first->compression, PNG_INTERLACE_NONE,
                              first->filter, level, &code);
    if (!out) return closeTiles(code);
    for (int r = 0; r < rows && code == PngOk; ++r) {
        for (png_uint_32 line = 0; line < tile(r, 0)->height && code == PngOk; ++line) {
            size_t at = 0;
            for (int c = 0; c < columns; ++c) {
                PngCtx* t = tile(r, c);
                // Below 8 bits per pixel each tile's row rounds up to whole bytes: two 3-pixel
                // tiles of 1 bit need 2 bytes while the joined 6-pixel row has 1. The check stops
                // such a merge before the copy leaves the row buffer.
                if (!readRow(t) || at + t->rowBytes > out->rowBytes) {
                    code = PngReadFailed;
                    break;
                }
                std::memcpy(out->row + at, t->row, t->rowBytes);
                at += t->rowBytes;
            }
            if (code == PngOk && !writeRow(out, out->row)) code = PngWriteFailed;
        }
    }
    code = closeOutput(out, path, code);
    return closeTiles(code);
}

}  // namespace util
