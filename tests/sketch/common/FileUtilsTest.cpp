/*
 * Exercises the FileUtils helpers on real files under /tmp. The tests that touch the disk each
 * take a fresh folder from tempFolder, so they share no paths and can run in any order. Bytes are
 * written and read back with plain streams instead of FileUtils, which keeps the checks
 * independent of the code they check. The folders are not removed afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/FileUtils.h"

using utils::FileUtils;

namespace {
std::string tempFolder() {
    char pattern[] = "/tmp/sketch-files-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array. The returned pointer refers to that local array, and building the std::string copies
    // it before the array is gone.
    return mkdtemp(pattern);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the bytes can be read back straight after the call.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(FileUtils, GetDir) {
    struct Case {
        std::string path;
        bool ok;
        std::string dir;
    } cases[] = {{"/tmp/p/a.zip", true, "/tmp/p"}, {"a.zip", true, "unchanged"}, {"", false, "unchanged"},
                 {"/a.zip", true, ""}};
    for (const auto& c : cases) {
        // The marker text tells two successes apart: "a.zip" leaves dir as it was, while "/a.zip"
        // overwrites it with an empty string.
        std::string dir = "unchanged";
        EXPECT_EQ(FileUtils::getDir(c.path, dir), c.ok) << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
    }
}

TEST(FileUtils, MkDirMakesOneOwnerOnlyLevel) {
    const std::string root = tempFolder();
    const std::string sub = root + "/a";
    EXPECT_TRUE(FileUtils::mkDir(sub.c_str()));
    struct stat st;
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(FileUtils::mkDir(sub.c_str()));  // exists
    EXPECT_FALSE(FileUtils::mkDir((root + "/x/y").c_str()));
    EXPECT_FALSE(FileUtils::mkDir(nullptr));
    EXPECT_TRUE(FileUtils::isDirExist(sub));
}

TEST(FileUtils, ExistRenameDelete) {
    const std::string root = tempFolder();
    const std::string a = root + "/a", b = root + "/b";
    EXPECT_FALSE(FileUtils::isExist(nullptr));
    EXPECT_FALSE(FileUtils::isExist(a.c_str()));
    FileUtils::delFile1(a);  // missing: no error
    writeFile(a, "x");
    EXPECT_TRUE(FileUtils::renameFile(a.c_str(), b.c_str()));
    EXPECT_FALSE(FileUtils::renameFile(a.c_str(), b.c_str()));
    EXPECT_TRUE(FileUtils::delFile(b.c_str()));
    EXPECT_FALSE(FileUtils::delFile(b.c_str()));
}

TEST(FileUtils, CopyFileReportsWhatTheCopyDid) {
    const std::string root = tempFolder();
    const std::string from = root + "/from", to = root + "/to";
    std::string bytes(5000, 'q');
    // A zero byte in the middle catches a copy that treats the data as a C string and stops at
    // 1234.
    bytes[1234] = 0;
    writeFile(from, bytes);
    EXPECT_TRUE(FileUtils::copyFile(from, to));
    EXPECT_EQ(readFile(to), bytes);
    writeFile(to, "kept");
    EXPECT_FALSE(FileUtils::copyFile(root + "/missing", to));
    // Opening the target for writing would already empty it, so the missing source has to be
    // noticed first.
    EXPECT_EQ(readFile(to), "kept");
    // A full disk: both files open, the bytes never land.
    EXPECT_FALSE(FileUtils::copyFile(from, "/dev/full"));
    // A folder opens for reading but every read fails.
    EXPECT_FALSE(FileUtils::copyFile(root, to));
}
