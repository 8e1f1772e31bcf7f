// writePng and mergePng on real files: codes, un-premultiplying, flipping and tile layout.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/engine/util/Png.h"

using namespace util;
namespace fs = std::filesystem;

namespace {

// Rows are packed with no padding, 4 bytes per pixel, and row 0 is the file's first row. at()
// checks no bounds, so callers assert the size before reaching far into the picture.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(uint32_t x, uint32_t y) const { return px.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Returns false when either the header or the pixels cannot be read; after a failure in the
// pixels, img already has its new size.
bool readImage(const std::string& path, Image& img)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must stand between the two read calls: the first fills in the file's own format, and
    // PNG_IMAGE_SIZE and the second follow the one set here.
    image.format = PNG_FORMAT_RGBA;
    img.width = image.width;
    img.height = image.height;
    img.px.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, img.px.data(), 0, nullptr) != 0;
}

class Png : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("zuv_png_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // A w x h tile whose every pixel is (tag, x, y, 255).
    std::string tile(const std::string& name, uint32_t w, uint32_t h, uint8_t tag)
    {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = tag, p[1] = static_cast<uint8_t>(x), p[2] = static_cast<uint8_t>(y), p[3] = 255;
            }
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a string.
        EXPECT_EQ(writePng(file(name), w, h, w * 4, px.data(), false, COMPRESSION_FAST), PngOk);
        return file(name);
    }
    fs::path dir;
};

// Runs `write` in a child whose files cannot grow beyond `limit` bytes, as on a disk that fills
// up there (a write past it fails with EFBIG); answers the child's result code, or -1.
int onDiskFullAt(rlim_t limit, const std::function<int()>& write)
{
    // The limit also lowers the hard bound, which an ordinary process cannot raise again, so it is
    // set in a child. Files the child leaves or removes are still seen by the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child.
        const rlimit r{limit, limit};
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or print twice.
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(100);
        ::_exit(write());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Bytes that do not compress, so the file's size follows the picture's.
std::vector<uint8_t> noise(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // The start must not be zero, since the shifts and xors below would then yield zero forever.
    // Being fixed, it gives the same picture on each run.
    uint32_t x = 0x9E3779B9u;
    for (uint8_t& b : px) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // opaque: un-premultiplying keeps the bytes
    return px;
}

}  // namespace

TEST_F(Png, WriteUnpremultipliesClampsAndFlips)
{
    uint8_t px[] = {64, 32, 0, 128, 0, 0, 0, 0, 200, 10, 0, 100,  // first row
                    1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};     // second row
    ASSERT_EQ(writePng(file("a.png"), 3, 2, 12, px, true, COMPRESSION_DEFAULT), PngOk);
    Image img;
    ASSERT_TRUE(readImage(file("a.png"), img));
    ASSERT_EQ(img.width, 3u);
    ASSERT_EQ(img.height, 2u);
    // Flipped: the buffer's last row is the file's first.
    EXPECT_EQ(img.at(0, 0)[0], 1);
    const uint8_t* p = img.at(0, 1);
    // Colour * 255 / alpha, rounded down: 64 at alpha 128 gives 127, 10 at alpha 100 gives 25. 200
    // at alpha 100 would give 510 and is clamped to 255. The pixel with alpha 0 stays zero.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 12), (std::vector<uint8_t>{127, 63, 0, 128, 0, 0, 0, 0, 255, 25, 0, 100}));
    EXPECT_EQ(writePng(file("b.png"), 3, 2, 12, px, false, COMPRESSION_NONE), PngOk);
    ASSERT_TRUE(readImage(file("b.png"), img));
    EXPECT_EQ(img.at(0, 1)[0], 1);

    EXPECT_EQ(writePng(file("none/c.png"), 3, 2, 12, px, false, COMPRESSION_NONE), PngCannotOpen);
    EXPECT_EQ(writePng(file("d.png"), 0, 2, 12, px, false, COMPRESSION_NONE), PngEmpty);
    // Four pixels need 16 bytes a row, and the stride is 12.
    EXPECT_EQ(writePng(file("d.png"), 4, 2, 12, px, false, COMPRESSION_NONE), PngEmpty);  // stride too short
    EXPECT_FALSE(fs::exists(file("d.png")));
}

TEST_F(Png, MergeLaysTilesOutRowByRow)
{
    const std::string one = tile("one.png", 3, 2, 9);
    PngElement single[] = {{one}};
    ASSERT_EQ(mergePng(single, 1, 1, file("copy.png"), COMPRESSION_BEST), PngOk);
    Image a, b;
    ASSERT_TRUE(readImage(one, a));
    ASSERT_TRUE(readImage(file("copy.png"), b));
    // Decoded pixels are compared, not file bytes, because the two files are written at different
    // compression levels.
    EXPECT_EQ(a.px, b.px);

    // Tiles are listed row by row, so the tag is row * 2 + column.
    PngElement grid[] = {{tile("00.png", 10, 10, 0)}, {tile("01.png", 10, 10, 1)}, {tile("10.png", 10, 10, 2)},
                         {tile("11.png", 10, 10, 3)}};
    ASSERT_EQ(mergePng(grid, 2, 2, file("grid.png"), COMPRESSION_FAST), PngOk);
    Image g;
    ASSERT_TRUE(readImage(file("grid.png"), g));
    ASSERT_EQ(g.width, 20u);
    ASSERT_EQ(g.height, 20u);
    // x 13 falls in the second column at 3, y 4 in the first row at 4, hence the tag 1 and the
    // bytes 3 and 4 below.
    const uint8_t* topRight = g.at(13, 4);
    EXPECT_EQ(topRight[0], 1);  // tile (0, 1)
    EXPECT_EQ(topRight[1], 3);
    EXPECT_EQ(topRight[2], 4);
    EXPECT_EQ(g.at(2, 15)[0], 2);
    EXPECT_EQ(g.at(19, 19)[0], 3);
}

TEST_F(Png, MergeRefusesBadTilesAndLeavesNoOutput)
{
    const std::string good = tile("good.png", 10, 10, 0);
    const std::string narrow = tile("narrow.png", 8, 10, 0);
    const std::string short_ = tile("short.png", 10, 6, 0);
    std::ofstream(file("text.png")) << "not a picture at all";
    {
        std::ifstream in(good, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // The temporary stream is closed at the end of this statement, so the half file is on disk
        // before a merge reads it.
        std::ofstream(file("cut.png"), std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size() / 2));
    }
    struct Case {
        std::vector<std::string> tiles;
        int rows, columns;
        int code;
    };
    const std::string out = file("out.png");
    // Where a second tile is the bad one, the first is good, so the merge has to get past it. In
    // the 2 x 2 case the rows are 20 and 18 pixels wide.
    const Case cases[] = {
        {{good, file("missing.png")}, 1, 2, PngCannotOpen},
        {{good, file("text.png")}, 1, 2, PngNotPng},
        {{good}, 1, 0, PngEmpty},
        {{good, good, good, narrow}, 2, 2, PngGridMismatch},  // unequal row widths
        {{good, short_}, 1, 2, PngGridMismatch},             // unequal heights in a row
        {{good, file("cut.png")}, 1, 2, PngReadFailed},      // truncated rows
    };
    for (const Case& c : cases) {
        std::vector<PngElement> tiles;
        for (const std::string& t : c.tiles) tiles.push_back({t});
        EXPECT_EQ(mergePng(tiles.data(), c.rows, c.columns, out, COMPRESSION_FAST), c.code) << c.tiles.back();
        // The cases share one output path, so a file left by one would show up in those after it
        // too.
        EXPECT_FALSE(fs::exists(out)) << c.tiles.back();
    }
    PngElement one[] = {{good}};
    EXPECT_EQ(mergePng(one, 1, 1, file("none/out.png"), COMPRESSION_FAST), PngCannotOpen);
}

TEST_F(Png, AFullDiskFailsTheWriteAndLeavesNoPartialFile)
{
    const std::vector<uint8_t> picture = noise(64, 64);
    const std::string out = file("out.png");
    auto write = [&] {
        // A fresh copy per run, so that each run encodes the same bytes and the measured size
        // holds for the later ones.
        std::vector<uint8_t> px = picture;
        return writePng(out, 64, 64, 64 * 4, px.data(), false, COMPRESSION_NONE);
    };
    PngElement tiles[] = {{tile("left.png", 40, 30, 1)}, {tile("right.png", 40, 30, 2)}};
    auto merge = [&] { return mergePng(tiles, 1, 2, out, COMPRESSION_NONE); };
    for (const auto& [name, run] : {std::pair<const char*, std::function<int()>>{"writePng", write},
                                    std::pair<const char*, std::function<int()>>{"mergePng", merge}}) {
        ASSERT_EQ(run(), PngOk) << name;
        // The unlimited run sets the limits: a file of 1000 bytes would be tried at 0, 500 and
        // 999.
        const auto size = static_cast<rlim_t>(fs::file_size(out));
        // Without this the checks below would find the file of the unlimited run.
        fs::remove(out);
        // The disk full from the start, in the rows, and for the file's last byte only.
        for (const rlim_t limit : {rlim_t{0}, size / 2, size - 1}) {
            EXPECT_EQ(onDiskFullAt(limit, run), PngWriteFailed) << name << " full at " << limit;
            EXPECT_FALSE(fs::exists(out)) << name << " full at " << limit;
        }
        // The counterpart of size - 1: one more byte allowed and the write succeeds, so the
        // failures above come from the limit alone.
        EXPECT_EQ(onDiskFullAt(size, run), PngOk) << name << ": the file just fits";
        EXPECT_EQ(fs::file_size(out), size) << name;
        fs::remove(out);
    }
}
