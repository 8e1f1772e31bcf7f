#include <gtest/gtest.h>

#include "brush2/io/BrushFileManager.h"

using Brush2::BrushFileManager;

TEST(BrushFileManager, FoldersAndMarkings) {
    BrushFileManager* files = BrushFileManager::getInstance();
    EXPECT_EQ(files->getTempDir(), "./");
    EXPECT_EQ(files->getMaskLayerImageDir(), "");
    struct Case {
        std::string in, out;
    } cases[] = {{"C:\\data\\tmp", "C:/data/tmp/"}, {"a/b/", "a/b/"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(BrushFileManager::normalizeDir(c.in), c.out);
    EXPECT_EQ(files->createSdcardFilePath("/Users/u/a.png"), "file:/Users/u/a.png");
    EXPECT_EQ(files->createSdcardFilePath(""), "file:");
    EXPECT_FALSE(files->isSdcardFile("file:"));
    EXPECT_TRUE(files->isSdcardFile("file:a"));
    EXPECT_FALSE(files->isSdcardFile("File:a"));
    EXPECT_FALSE(files->isSdcardFile("/file:a"));
    EXPECT_EQ(files->getAssetsMaskLayerImageDir(), "mask/");
}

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
    std::string root = mkdtemp(pattern);
    BrushFileManager::getInstance()->setTempDir(root + "\\temp_brush");
    EXPECT_EQ(BrushFileManager::getInstance()->getTempDir(), root + "/temp_brush/");
    EXPECT_EQ(access((root + "/temp_brush").c_str(), F_OK), 0);
    BrushFileManager::getInstance()->setTempDir("./");
}
