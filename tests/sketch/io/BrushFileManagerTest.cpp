/*
 * Checks how the file manager normalizes folders, marks disk paths with a "file:" prefix and
 * builds mask image paths. The manager is one shared instance, so tests that change a folder set
 * it back at the end.
 */
#include <gtest/gtest.h>
#include <functional>

#include "brush2/io/BrushFileManager.h"

using Brush2::BrushFileManager;

TEST(BrushFileManager, FoldersAndMarkings) {
    BrushFileManager* files = BrushFileManager::getInstance();
    // Holds as long as no earlier test leaves another folder behind, since the instance is shared.
    EXPECT_EQ(files->getTempDir(), "./");
    EXPECT_EQ(files->getMaskLayerImageDir(), "");
    struct Case {
        std::string in, out;
    } cases[] = {{"C:\\data\\tmp", "C:/data/tmp/"}, {"a/b/", "a/b/"}, {"", ""}};
    // Backslashes become slashes and one closing slash is added if absent, so names can be
    // appended directly. Empty stays empty, as a lone slash would mean the root folder.
    for (const auto& c : cases) EXPECT_EQ(BrushFileManager::normalizeDir(c.in), c.out);
    EXPECT_EQ(files->createSdcardFilePath("/Users/u/a.png"), "file:/Users/u/a.png");
    EXPECT_EQ(files->createSdcardFilePath(""), "file:");
    // The prefix alone names no file. The match is also case sensitive and must start at the first
    // character.
    EXPECT_FALSE(files->isSdcardFile("file:"));
    EXPECT_TRUE(files->isSdcardFile("file:a"));
    EXPECT_FALSE(files->isSdcardFile("File:a"));
    EXPECT_FALSE(files->isSdcardFile("/file:a"));
    EXPECT_EQ(files->getAssetsMaskLayerImageDir(), "mask/");
}

// The name must be a plain file name: separators, "." and "..", or an empty name give an empty
// path in both the user and the asset folder. That keeps a name from climbing out of its folder.
TEST(BrushFileManager, MaskImagePathsStayInTheirFolder) {
    BrushFileManager* files = BrushFileManager::getInstance();
    files->setMaskLayerImageDir("");
    EXPECT_EQ(files->maskLayerImagePath("grid.png", true), "");  // no user folder: nothing
    EXPECT_EQ(files->maskLayerImagePath("grid.png", false), "mask/grid.png");
    files->setMaskLayerImageDir("/home/u/masks");
    EXPECT_EQ(files->maskLayerImagePath("grid.png", true), "file:/home/u/masks/grid.png");
    for (const char* bad : {"../secret.png", "..", "a/b.png", "a\\b.png", "/etc/passwd", "", "."})
        for (bool user : {true, false}) EXPECT_EQ(files->maskLayerImagePath(bad, user), "") << bad;
    EXPECT_EQ(files->getAssetsMaskLayerImageDir(), "mask/");
    files->setMaskLayerImageDir("");
}

TEST(BrushFileManager, SetTempDirCreatesTheFolder) {
    char pattern[] = "/tmp/sketch-fm-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable array and not a
    // literal.
    std::string root = mkdtemp(pattern);
    BrushFileManager::getInstance()->setTempDir(root + "\\temp_brush");
    EXPECT_EQ(BrushFileManager::getInstance()->getTempDir(), root + "/temp_brush/");
    EXPECT_EQ(access((root + "/temp_brush").c_str(), F_OK), 0);
    BrushFileManager::getInstance()->setTempDir("./");
}

// initSdk runs again for every new board and sets the same folders again, while the io thread
// may hold the text the downloader handed out for the temporary folder: setting a folder to
// what it already is must leave that text where it is. A changed folder is still taken.
TEST(BrushFileManager, SettingTheSameFolderAgainKeepsItsText) {
    BrushFileManager* files = BrushFileManager::getInstance();
    char pattern[] = "/tmp/sketch-fm-XXXXXX";
    // Short strings are usually kept inside the string object, where the address stays the same
    // even after a new assignment. A long name has its text on the heap, so a needless
    // reassignment can show.
    const std::string root = std::string(mkdtemp(pattern)) + "/a-folder-name-longer-than-any-short-string";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> set;
        // The getters must return references: a copy would have its own text, and the address
        // compared below would mean nothing.
        std::function<const std::string&()> get;
    } cases[] = {
        {"temp", [&](const std::string& d) { files->setTempDir(d); }, [&]() -> const std::string& { return files->getTempDir(); }},
        {"resources", [&](const std::string& d) { files->setResourceRoot(d); },
         [&]() -> const std::string& { return files->getResourceRoot(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(root);
        const char* handedOut = c.get().c_str();
        c.set(root);  // the next board
        EXPECT_EQ(c.get().c_str(), handedOut);
        EXPECT_EQ(c.get(), root + "/");
        c.set(root + "-other");
        EXPECT_EQ(c.get(), root + "-other/");
    }
    files->setTempDir("./");
    files->setResourceRoot("");
}
