// Text layout of peer-shaped input: UTF-8 text with arbitrary style runs, sizes and widths.
// Lines are stored in an array exactly as large as the capacity given, so a write or read past
// it, or outside the text, shows under the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ResourceReader.h"
#include "textlayout/TextLayoutManager.h"

namespace {

gfx::TextLayoutManager* manager()
{
    static gfx::TextLayoutManager* m = [] {
        asset::setGlobalFileReader(std::make_shared<test::ResourceReader>());
        auto* out = new gfx::TextLayoutManager();
        out->bind(nullptr);
        return out;
    }();
    return m;
}

struct Input {
    const uint8_t* p;
    size_t left;
    template <typename T>
    T take()
    {
        T v{};
        const size_t n = left < sizeof(T) ? left : sizeof(T);
        std::memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
};

// UTF-8 to UTF-16 code units; malformed bytes pass as single units, as a peer may send them.
std::vector<short> utf16(const uint8_t* p, size_t n)
{
    std::vector<short> out;
    for (size_t i = 0; i < n;) {
        uint32_t c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > n) len = 1;
        if (len > 1) {
            c &= 0x3F >> (len - 1);
            for (size_t k = 1; k < len; ++k) c = c << 6 | (p[i + k] & 0x3F);
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<short>(0xD800 + (c >> 10)));
            out.push_back(static_cast<short>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<short>(c));
        }
        i += len;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    gfx::TextMarker marker;
    const int runs = in.take<uint8_t>() % 8;
    for (int i = 0; i < runs; ++i) {
        gfx::TextStyleField run;
        run.start = in.take<int16_t>();
        run.end = in.take<int16_t>();
        run.markup.fontSizeF = in.take<float>();
        const uint8_t flags = in.take<uint8_t>();
        run.markup.bold = flags & 1;
        run.markup.italic = flags & 2;
        marker.styles.push_back(run);
    }
    ::TextLineLayoutDesc desc;
    desc.maxWidth = in.take<float>();
    const int capacity = in.take<uint8_t>() % 16;
    std::unique_ptr<::TextLineDesc[]> lines(capacity ? new ::TextLineDesc[capacity] : nullptr);
    desc.lineCount = capacity;
    desc.lines = lines.get();
    const std::vector<short> text = utf16(in.p, in.left);
    marker.text = gfx::B16String(text.data(), static_cast<int>(text.size()));
    manager()->metrics(&marker, desc);
    const int stored = desc.lineCount < capacity ? desc.lineCount : capacity;
    const int32_t n = static_cast<int32_t>(gfx::TextLayoutManager::toUtf32(
                                               reinterpret_cast<const uint16_t*>(text.data()),
                                               static_cast<int>(text.size()))
                                               .size());
    for (int i = 0; i < stored; ++i)
        if (lines[i].start < 0 || lines[i].count < 0 || lines[i].start + lines[i].count > n) std::abort();
    return 0;
}
