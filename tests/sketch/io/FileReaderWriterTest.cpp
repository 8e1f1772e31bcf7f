/*
 * Runs the file reader and writer on real files in fresh temporary folders. A reader or writer
 * holds one open file at a time, reports failure by its return value plus a code in the error
 * object, and can be opened again after close.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "brush2/io/FileReaderWriter.h"

using namespace Brush2;

namespace {
std::string tempFolder() {
    char pattern[] = "/tmp/sketch-rw-XXXXXX";
    // The pattern is a local array, so the name is copied into the returned string before the
    // array goes away.
    return mkdtemp(pattern);
}
// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anyone reads it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Relative paths are joined to the root with exactly one slash. Absolute paths skip the root, and
// so does anything after "file:", even a relative name such as x.png.
TEST(FileReader, ResolvesPaths) {
    struct Case {
        std::string root, path, opened;
    } cases[] = {{"/res", "shaders/a.bin", "/res/shaders/a.bin"},
                 {"/res/", "shaders/a.bin", "/res/shaders/a.bin"},
                 {"", "shaders/a.bin", "shaders/a.bin"},
                 {"/res", "file:/tmp/x.png", "/tmp/x.png"},
                 {"/res", "file:x.png", "x.png"},
                 {"/res", "/tmp/x.png", "/tmp/x.png"}};
    for (const auto& c : cases) EXPECT_EQ(iOSFileReaderImpl(c.root).resolve(c.path.c_str()), c.opened) << c.path;
}

TEST(FileReader, ReadSeekAndErrors) {
    const std::string root = tempFolder();
    writeFile(root + "/a.bin", "0123456789");
    iOSFileReaderImpl reader(root);
    asset::Error err;
    char buf[16] = {0};
    EXPECT_EQ(reader.read(buf, 4, &err), 0);  // nothing open
    EXPECT_EQ(err.get(), -6);
    EXPECT_EQ(reader.seek(0, asset::Whence::End), 0);
    // The error object is reused, so it is reset where an old code could be mistaken for a new
    // one.
    err.reset();
    EXPECT_FALSE(reader.open(nullptr, &err));
    EXPECT_EQ(err.get(), -2);
    EXPECT_FALSE(reader.open("missing.bin", &err));
    EXPECT_EQ(err.get(), -3);
    ASSERT_TRUE(reader.open("a.bin", &err));
    // A refused second open leaves the first file open, and the seeks and reads below carry on
    // with it.
    EXPECT_FALSE(reader.open("a.bin", &err));
    EXPECT_EQ(err.get(), -1);
    EXPECT_STREQ(err.getMessage(), "FileReader: File is already open.");
    EXPECT_EQ(reader.seek(0, asset::Whence::End), 10);
    EXPECT_EQ(reader.seek(0, asset::Whence::Begin), 0);
    err.reset();
    EXPECT_EQ(reader.read(buf, 10, &err), 10);
    EXPECT_EQ(err.get(), 0);
    // Six of the ten bytes are skipped, so a request for 10 returns the 4 that remain and sets -4.
    // A short read thus delivers data and an error together.
    reader.seek(6, asset::Whence::Begin);
    EXPECT_EQ(reader.read(buf, 10, &err), 4);
    EXPECT_EQ(err.get(), -4);
    reader.close();
    ASSERT_TRUE(reader.open(("file:" + root + "/a.bin").c_str(), &err));
}

TEST(FileWriter, AppendOrTruncate) {
    const std::string root = tempFolder();
    const std::string path = root + "/w.bin";
    writeFile(path, "old");
    iOSFileWriterImpl writer;
    asset::Error err;
    EXPECT_EQ(writer.write("x", 1, &err), 0);
    EXPECT_EQ(err.get(), -6);
    // True appends and false truncates. Opening with false is enough to empty the file, even if
    // nothing is written.
    ASSERT_TRUE(writer.open(path.c_str(), true, &err));
    EXPECT_FALSE(writer.open(path.c_str(), true, &err));
    EXPECT_STREQ(err.getMessage(), "FileReader: File is already open.");
    EXPECT_EQ(writer.write("new", 3, &err), 3);
    writer.close();
    EXPECT_EQ(readFile(path), "oldnew");
    ASSERT_TRUE(writer.open(path.c_str(), false, &err));
    writer.close();
    EXPECT_EQ(readFile(path), "");
    err.reset();
    EXPECT_FALSE(writer.open((root + "/no/such").c_str(), false, &err));
    // For the writer -2 also covers a path that cannot be opened; the reader gave -3 for a missing
    // file.
    EXPECT_EQ(err.get(), -2);
    EXPECT_FALSE(writer.open(nullptr, false, &err));
}
