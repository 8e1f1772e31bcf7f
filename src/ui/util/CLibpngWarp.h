#pragma once

#include <vector>

// PNG in memory <-> 8-bit RGBA pixels over libpng. Stateless; any thread.
class CLibpngWarp {
public:
    // Largest edge and pixel count ReadPNG accepts; larger headers are refused as damaged data.
    static constexpr unsigned long kMaxEdge = 16384;
    static constexpr unsigned long long kMaxPixels = 64ull * 1024 * 1024;

    // True when data holds at least 8 bytes and they are the PNG signature.
    static bool Check_is_png(const unsigned char* data, unsigned long size);
    // 0 success, 6 libpng structures not created, 7 damaged/truncated/oversized data,
    // 8 unsupported colour type or bit depth. Appends width*height*4 bytes on success.
    static int ReadPNG(const unsigned char* data, unsigned long size, unsigned long* width,
                       unsigned long* height, std::vector<unsigned char>& pixels);
    static void WritePNG(const unsigned char* rgba, unsigned long width, unsigned long height,
                         std::vector<unsigned char>& png);
};
