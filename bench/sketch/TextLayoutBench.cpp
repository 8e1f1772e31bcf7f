// Figures of the text layout: metrics of a 10 000-character rich text (CJK and Latin mixed,
// 20 style runs in three sizes, maximum width 800) with warm glyph caches (goal: under 5 ms),
// and the cold first layout, which bakes the glyphs, as context; then the same text as a peer may
// send it, one style run per character listed last to first (goal: the same order of time).
// Usage: sketch_text_layout_bench [--smoke] [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "icore/AssetIO.h"
#include "textlayout/TextLayoutManager.h"

using namespace std::chrono;

namespace {

// Holds one open file at a time. read and seek use m_file unchecked, so they need an open that
// returned true.
class ResourceReader : public asset::FileReaderI {
public:
    bool open(const char* path, asset::Error*) override
    {
        m_file = std::fopen((std::string(ZUV_BINARY_DIR "/Resources/sketchsdk_runtime/") + path).c_str(), "rb");
        return m_file != nullptr;
    }
    void close() override
    {
        // The null check and the reset let close run after a failed open or a second time without
        // effect.
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
    }
    int read(void* data, int size, asset::Error*) override
    {
        // With an element size of 1, fread's result is a byte count; it falls below size at the
        // end of the file.
        return static_cast<int>(std::fread(data, 1, static_cast<size_t>(size), m_file));
    }
    long long seek(long long offset, asset::Whence::Enum whence) override
    {
        // Every whence but End counts from the file's start. The position comes back, so a seek to
        // End with offset 0 yields the file's size.
        std::fseek(m_file, static_cast<long>(offset), whence == asset::Whence::End ? SEEK_END : SEEK_SET);
        return std::ftell(m_file);
    }

private:
    std::FILE* m_file = nullptr;
};

// Builds the same text on every run, so figures of different runs compare. Every character fits
// one 16-bit unit, so length counts both.
gfx::TextMarker makeText(int length)
{
    std::vector<short> units;
    const char* words[] = {"meeting", "board", "class", "a", "whiteboard", "text"};
    for (int i = 0; static_cast<int>(units.size()) < length; ++i) {
        if (i % 3 == 0) {
            for (const char* c = words[i % 6]; *c; ++c) units.push_back(*c);
            units.push_back(i % 7 == 0 ? ',' : ' ');
        } else {
            // The modulus keeps these characters within 400 code points, which bounds the glyphs
            // to bake however long the text is.
            for (int k = 0; k < 6; ++k) units.push_back(static_cast<short>(0x4E00 + (i * 37 + k * 11) % 400));
            if (i % 11 == 0) units.push_back(static_cast<short>(0x3002));
        }
        if (i % 40 == 39) units.push_back('\n');
    }
    // The last word or group may overshoot length; the cut makes the text exactly as long as the
    // style runs assume.
    units.resize(static_cast<size_t>(length));
    gfx::TextMarker marker;
    marker.text = gfx::B16String(units.data(), length);
    const float sizes[] = {16, 24, 32};
    for (int r = 0; r < 20; ++r) {
        gfx::TextStyleField run;
        // Ends are inclusive: with length 10000, run 0 covers 0 to 499 and run 19 covers 9500 to
        // 9999.
        run.start = r * length / 20;
        run.end = (r + 1) * length / 20 - 1;
        run.markup.fontSizeF = sizes[r % 3];
        // Runs 0, 5, 10 and 15 are bold, at sizes 16, 32, 24 and 16, so each size occurs both bold
        // and regular.
        run.markup.bold = r % 5 == 0;
        marker.styles.push_back(run);
    }
    return marker;
}

double ms(steady_clock::duration d) { return duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    int length = 10000, rounds = 50;
    for (int i = 1; i < argc; ++i) {
        // Arguments apply in order: a --rounds after --smoke overrides its 2 rounds, one before it
        // is overwritten.
        if (!std::strcmp(argv[i], "--smoke")) length = 500, rounds = 2;
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    }
    // Installed before the manager is created, so that what it opens through the global reader
    // comes from the build's resources.
    asset::setGlobalFileReader(std::make_shared<ResourceReader>());
    gfx::TextLayoutManager manager;
    manager.bind(nullptr);
    if (!gfx::isValid(manager.getFontHandle(16, false, false))) {
        std::fprintf(stderr, "text layout bench: the build's font is missing\n");
        return 1;
    }
    const gfx::TextMarker marker = makeText(length);
    std::vector<TextLineDesc> lines(2000);
    // Each call fills a fresh desc, because lineCount goes in as the capacity of lines and is read
    // afterwards as the result. The lines buffer itself is shared by all calls.
    auto layout = [&] {
        TextLineLayoutDesc desc;
        desc.maxWidth = 800;
        desc.lineCount = static_cast<int32_t>(lines.size());
        desc.lines = lines.data();
        manager.metrics(&marker, desc);
        return desc;
    };
    auto t0 = steady_clock::now();
    // Must stay the first layout of this text, or the baking would drop out of the cold figure.
    const TextLineLayoutDesc first = layout();
    const double cold = ms(steady_clock::now() - t0);
    // Starts above any real time, so the first round replaces it; the minimum then sheds rounds
    // slowed by other load.
    double warm = 1e9;
    for (int r = 0; r < rounds; ++r) {
        t0 = steady_clock::now();
        layout();
        warm = std::min(warm, ms(steady_clock::now() - t0));
    }
    std::printf("text layout: %d characters, %d lines, %.0f x %.0f px\n", length, first.lineCount, first.width,
                first.height);
    std::printf("  warm metrics: %.3f ms (best of %d; goal under 5 ms)\n", warm, rounds);
    std::printf("  cold first layout (glyph baking): %.1f ms\n", cold);

    gfx::TextMarker perCharacter = marker;
    perCharacter.styles.clear();
    for (int i = length; i >= 1; --i) {
        // Gives each character the style of its twentieth of the text: with length 10000, i =
        // 10000 takes run 19 and i = 1 takes run 0.
        gfx::TextStyleField run = marker.styles[static_cast<unsigned>((i - 1) * 20 / length)];
        run.start = run.end = i;
        perCharacter.styles.push_back(run);
    }
    double perRun = 1e9;
    // A tenth of the rounds, but at least one: 50 gives 5, and the 2 of --smoke give 1.
    for (int r = 0; r < std::max(1, rounds / 10); ++r) {
        TextLineLayoutDesc desc;
        desc.maxWidth = 800;
        desc.lineCount = static_cast<int32_t>(lines.size());
        desc.lines = lines.data();
        t0 = steady_clock::now();
        manager.metrics(&perCharacter, desc);
        perRun = std::min(perRun, ms(steady_clock::now() - t0));
    }
    std::printf("  warm metrics, a run per character (%d runs): %.3f ms\n", length, perRun);
    return 0;
}
