/*
 * Writes brush files with ZuviSnapshoot, reads them back, and feeds it damaged ones. A file is a
 * 4-byte view size, 16 head bytes, the view record and then the page records. The sizes form a
 * chain: the view carries the size of the first page and each page that of the next, with 0 on the
 * last, so one wrong size loses the rest. The helpers build views and pages and save them through
 * the writer; where the file has to be wrong, the bytes are put together by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "brush2/io/zuvi/ZuviSnapshoot.h"

using Brush2::ZuviSnapshoot;

namespace {
std::string tempFolder() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/sketch-zuvi-XXXXXX";
    return mkdtemp(pattern);
}
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

BrushProto::View makeView(int pages) {
    BrushProto::View view;
    view.set_versioncode(1);
    view.set_uuid("view-uuid");
    view.set_scenecount(pages);
    return view;
}

// A page whose record grows with `strokes`.
BrushProto::Scene makeScene(int id, int strokes) {
    BrushProto::Scene scene;
    scene.set_sceneid(id);
    BrushProto::Shape* root = scene.mutable_rootshape();
    for (int s = 0; s < strokes; ++s) {
        BrushProto::Shape* child = root->add_childshapes();
        child->set_shapetype(2001);
        auto* line = child->MutableExtension(BrushProto::lineShape);
        for (int p = 0; p < 10; ++p) line->add_points()->set_x(static_cast<float>(p + s));
    }
    scene.mutable_zindexmanager()->set_brushlevel(1010 + strokes);
    return scene;
}

// Returns true only if the view and each page were written. Both are copies, so whatever the
// writer sets in them stays out of the caller's objects.
bool save(const std::string& path, const BrushProto::View& view, std::vector<BrushProto::Scene> scenes) {
    ZuviSnapshoot writer;
    BrushProto::View v = view;
    if (!writer.encodeBrushView(path, v)) return false;
    bool ok = true;
    // The call stands before && ok, so later pages are still tried after a failure. Of three
    // pages, i = 2 is the one passed as last.
    for (size_t i = 0; i < scenes.size(); ++i) ok = writer.addEncodeScene(scenes[i], i + 1 == scenes.size()) && ok;
    return ok;
}

// Takes the int as it lies in memory, which is little-endian on the usual hosts.
std::string le(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// The length is given because the bytes include zeros; a plain C string would end at the first
// one.
std::string kHeadTail = std::string("\x00\x00\x00\x00\x0E\x66\x34\x01*brush*\x00", 16);
}  // namespace

TEST(ZuviSnapshoot, OnePageFileByteForByte) {
    const std::string path = tempFolder() + "/one.zuvi";
    BrushProto::Scene scene = makeScene(0, 2);
    ASSERT_TRUE(save(path, makeView(1), {scene}));
    const std::string file = readFile(path);

    BrushProto::Scene expectedScene = scene;
    // Set to 0 rather than left out: a proto2 field that is set is serialized even at its default,
    // and the comparison is byte for byte.
    expectedScene.set_nextscenesize(0);
    const std::string sceneBytes = expectedScene.SerializeAsString();
    BrushProto::View expectedView = makeView(1);
    expectedView.set_nextscenesize(static_cast<int32_t>(sceneBytes.size()));
    const std::string viewBytes = expectedView.SerializeAsString();
    EXPECT_EQ(file, le(static_cast<int32_t>(viewBytes.size())) + kHeadTail + viewBytes + sceneBytes);
    // The 20 is the 4-byte size plus the 16 head bytes.
    EXPECT_EQ(file.size(), 20 + viewBytes.size() + sceneBytes.size());
}

TEST(ZuviSnapshoot, MultiPageChainsReadBackInOrder) {
    const std::string path = tempFolder() + "/many.zuvi";
    std::vector<BrushProto::Scene> pages{makeScene(0, 40), makeScene(1, 0), makeScene(2, 200), makeScene(3, 1)};
    ASSERT_TRUE(save(path, makeView(4), pages));
    std::vector<int> indexes;
    std::vector<BrushProto::Scene> read;
    bool viewSeen = false;
    ZuviSnapshoot reader;
    ASSERT_TRUE(reader.decode(
        path, [&](BrushProto::View* v) { viewSeen = v->uuid() == "view-uuid"; },
        [&](BrushProto::Scene* s, int index) {
            indexes.push_back(index);
            read.push_back(*s);
        }));
    EXPECT_TRUE(viewSeen);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(read.size(), pages.size());
    // Makes sure this page is larger than two read pieces of 1024 bytes, so that a record put
    // together from several reads is covered.
    EXPECT_GT(pages[2].ByteSizeLong(), 2048u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The writer fills in this field and the source pages lack it, so it is cleared before
        // comparing.
        read[i].clear_nextscenesize();
        EXPECT_EQ(read[i].SerializeAsString(), pages[i].SerializeAsString()) << i;
    }
    ZuviSnapshoot noCallbacks;
    EXPECT_TRUE(noCallbacks.decode(path, {}, {}));
}

TEST(ZuviSnapshoot, ReadsInPiecesOfAtMost1024) {
    const std::string path = tempFolder() + "/raw.bin";
    writeFile(path, std::string(3000, 's'));
    ZuviSnapshoot reader;
    ASSERT_TRUE(reader.open(path, "rb"));
    EXPECT_EQ(reader.read(3000).size(), 3000u);
    EXPECT_EQ(reader.lastReadPieces(), (std::vector<int>{1024, 1024, 952}));
    EXPECT_EQ(reader.read(10).size(), 0u);
}

TEST(ZuviSnapshoot, HeadChecksAndViewWithoutPages) {
    const std::string dir = tempFolder();
    BrushProto::View view = makeView(0);
    const std::string viewBytes = view.SerializeAsString();
    struct Case {
        std::string file;
        bool ok;
    } cases[] = {
        {le(static_cast<int32_t>(viewBytes.size())) + kHeadTail + viewBytes, true},
        {le(static_cast<int32_t>(viewBytes.size())) + std::string("\0\0\0\0\x01\0\0\0*brush*\0", 20 - 4) + viewBytes,
         true},  // another version is accepted
        {le(static_cast<int32_t>(viewBytes.size())) + kHeadTail.substr(0, 15) + "x" + viewBytes, false},
        {le(static_cast<int32_t>(viewBytes.size())) + kHeadTail.substr(0, 9) + "B" + kHeadTail.substr(10) + viewBytes,
         false},
        {"*brush*", false},
        {"", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir + "/h" + std::to_string(n++);
        writeFile(path, c.file);
        int scenes = 0;
        bool viewCalled = false;
        ZuviSnapshoot reader;
        EXPECT_EQ(reader.decode(path, [&](BrushProto::View*) { viewCalled = true; },
                                [&](BrushProto::Scene*, int) { ++scenes; }),
                  c.ok)
            << n;
        // A refused head must not reach the view callback; an accepted one must, even with no
        // pages to follow.
        EXPECT_EQ(viewCalled, c.ok);
        EXPECT_EQ(scenes, 0);
    }
    ZuviSnapshoot missing;
    EXPECT_FALSE(missing.decode(dir + "/none", {}, {}));
}

TEST(ZuviSnapshoot, SizesFromTheFileAreCheckedBeforeReserving) {
    const std::string dir = tempFolder();
    BrushProto::Scene scene = makeScene(0, 3);
    scene.set_nextscenesize(0);
    const std::string sceneBytes = scene.SerializeAsString();
    // Builds a file whose sizes can be made wrong. A viewSize of -2 means the true size, which is
    // why the negative case uses -5; tail is what follows the view.
    auto fileWith = [&](int32_t viewSize, int32_t firstScene, const std::string& tail) {
        BrushProto::View view = makeView(1);
        // Set before serializing, since the field adds to the view's own length.
        view.set_nextscenesize(firstScene);
        std::string vb = view.SerializeAsString();
        return le(viewSize == -2 ? static_cast<int32_t>(vb.size()) : viewSize) + kHeadTail + vb + tail;
    };
    BrushProto::Scene chained = scene;
    // This page parses, so the reader gets as far as its next size; 0x7FFFFFF0 asks for nearly 2
    // GB that the file does not hold.
    chained.set_nextscenesize(0x7FFFFFF0);
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"negative view size", fileWith(-5, 0, "")},
        {"view size past the end", fileWith(0x7FFFFFFF, 0, "")},
        {"scene size past the end", fileWith(-2, static_cast<int32_t>(sceneBytes.size()) + 100, sceneBytes)},
        {"huge scene size", fileWith(-2, 0x7FFFFFF0, sceneBytes)},
        {"negative scene size", fileWith(-2, -7, sceneBytes)},
        {"next size past the end", fileWith(-2, static_cast<int32_t>(chained.ByteSizeLong()),
                                            chained.SerializeAsString())},
        {"scene that does not parse", fileWith(-2, 4, std::string("\x0A\x7F\x01\x02", 4))},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir + "/bad" + std::to_string(n++);
        writeFile(path, c.file);
        ZuviSnapshoot reader;
        EXPECT_FALSE(reader.decode(path, {}, {})) << c.what;
    }
}

TEST(ZuviSnapshoot, WritingFailuresAreReported) {
    BrushProto::Scene scene = makeScene(0, 1);
    ZuviSnapshoot unopened;
    EXPECT_FALSE(unopened.addEncodeScene(scene, true));
    EXPECT_FALSE(unopened.write("x", 1));

    ZuviSnapshoot full;
    BrushProto::View view = makeView(1);
    // On Linux /dev/full opens normally and fails writes for lack of space. The view call still
    // succeeds; the failure has to come out by the last page.
    ASSERT_TRUE(full.encodeBrushView("/dev/full", view));
    EXPECT_FALSE(full.addEncodeScene(scene, true));

    const std::string path = tempFolder() + "/done.zuvi";
    ZuviSnapshoot writer;
    ASSERT_TRUE(writer.encodeBrushView(path, view));
    ASSERT_TRUE(writer.addEncodeScene(scene, true));
    // Taken before the extra call, to show that a refused page leaves the file unchanged.
    const std::string written = readFile(path);
    EXPECT_FALSE(writer.addEncodeScene(scene, true));  // after the last page
    EXPECT_EQ(readFile(path), written);
    ZuviSnapshoot badPath;
    EXPECT_FALSE(badPath.encodeBrushView("/no/such/folder/x.zuvi", view));
}
