/*
 * Runs archives through ZipTask and UnZipTask and checks the results on disk. Some archives come
 * from ZipTask itself and are read back with minizip or UnZipTask; handMadeZip writes others
 * directly, to get entry names that ZipTask would not choose. Return codes are compared as exact
 * numbers, so callers can depend on them. Each test works in a new folder under /tmp that stays
 * behind.
 */
#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <string>

#include "common/ZipTask.h"

using utils::FileInfoPair;
using utils::UnZipTask;
using utils::ZipTask;

namespace {
std::string tempFolder() {
    char pattern[] = "/tmp/sketch-zip-XXXXXX";
    return mkdtemp(pattern);
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Compression method and name of the only entry of an archive.
std::pair<int, std::string> firstEntry(const std::string& zipPath) {
    unzFile uf = unzOpen64(zipPath.c_str());
    // The method -1 matches no expected case, so an archive that does not open fails the
    // comparison.
    if (!uf) return {-1, ""};
    unz_file_info64 info;
    char name[256] = {0};
    unzGoToFirstFile(uf);
    unzGetCurrentFileInfo64(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    unzClose(uf);
    return {static_cast<int>(info.compression_method), name};
}

// An archive written straight through the zip layer, with entry names of our choosing.
void handMadeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // ASSERT macros return without a value, so this helper has to be void. A failure ends the
    // helper, not the test that called it.
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // The two closing zeros are method and level, so the data is stored as it is. The name
        // goes in without a check, which the tests for refused entries need.
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    // Closing writes the central directory, and without it the archive could not be listed or
    // extracted.
    zipClose(zf, nullptr);
}
}  // namespace

TEST(ZipTask, LevelsChooseStoredOrDeflated) {
    const std::string root = tempFolder();
    writeFile(root + "/snap.bin", std::string(20000, 'z'));
    struct Case {
        int level;  // 99: never set
        int method;
    } cases[] = {{0, 0}, {9, Z_DEFLATED}, {99, Z_DEFLATED}};
    for (const auto& c : cases) {
        std::string out = root + "/l" + std::to_string(c.level) + ".zip";
        std::unique_ptr<ZipTask> task(ZipTask::newZipTask());
        // Skipping the call for 99 shows that a task with no level set still deflates.
        if (c.level != 99) task->setLevel(c.level);
        task->setOutFile(out);
        // With the second field empty, the entry takes the last part of the source path, here
        // "snap.bin".
        FileInfoPair pair{root + "/snap.bin", ""};
        task->addFile(pair);
        ASSERT_EQ(task->exec(), 0);
        auto [method, name] = firstEntry(out);
        EXPECT_EQ(method, c.method) << c.level;
        EXPECT_EQ(name, "snap.bin");
    }
}

TEST(ZipTask, RoundTripKeepsBytesAndModificationTime) {
    const std::string root = tempFolder();
    const std::string source = root + "/data.bin";
    std::string bytes;
    // 7 is odd, so the low byte of i * 7 runs through all 256 values, zero included. The length of
    // 70000 also passes 65536.
    for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7));
    writeFile(source, bytes);
    struct utimbuf t{1600000000, 1600000000};
    utime(source.c_str(), &t);
    std::vector<FileInfoPair> files{{source, "snapshot.zuvi"}, {"C:\\x\\win.txt", ""}};
    // On Linux a backslash is an ordinary character in a file name, so this creates one oddly
    // named file in the working directory. It has to exist before compressFiles runs and is
    // removed by hand, as it lies outside the test folder.
    writeFile("C:\\x\\win.txt", "w");  // a name with backslashes is cut at the last one
    std::string out = root + "/a.zip";
    ASSERT_EQ(ZipTask::compressFiles(files, out, 9), 0);
    std::remove("C:\\x\\win.txt");
    std::string dir = root + "/out";
    mkdir(dir.c_str(), 0700);
    ASSERT_EQ(UnZipTask::uncompressFile(out, dir), 0);
    EXPECT_EQ(readFile(dir + "/snapshot.zuvi"), bytes);
    EXPECT_EQ(readFile(dir + "/win.txt"), "w");
    struct stat st;
    ASSERT_EQ(stat((dir + "/snapshot.zuvi").c_str(), &st), 0);
    EXPECT_NEAR(static_cast<double>(st.st_mtime), 1600000000.0, 2.0);  // zip times have 2 s steps
}

TEST(ZipTask, FailuresLeaveNoArchive) {
    const std::string root = tempFolder();
    std::string existing = root + "/exists.zip";
    writeFile(existing, "keep");
    std::vector<FileInfoPair> files{{root + "/missing", ""}};
    // Both the source is missing and the target exists. The result 1 shows that the target is
    // checked first, before anything could overwrite it.
    EXPECT_EQ(ZipTask::compressFiles(files, existing, 9), 1);
    EXPECT_EQ(readFile(existing), "keep");
    std::string fresh = root + "/new.zip";
    // With a free target name the missing source gives -1, and no partly written archive stays on
    // disk.
    EXPECT_EQ(ZipTask::compressFiles(files, fresh, 9), -1);
    EXPECT_FALSE(exists(fresh));
    std::string noFolder = root + "/none/x.zip";
    // The result 3 stands for an output file that cannot be created, here because its folder does
    // not exist.
    EXPECT_EQ(ZipTask::compressFiles(files, noFolder, 9), 3);
}

TEST(UnZipTask, AlteredStoredEntryFailsChecksumAndLeavesItsFile) {
    const std::string root = tempFolder();
    writeFile(root + "/plain.txt", "the quick brown fox");
    std::vector<FileInfoPair> files{{root + "/plain.txt", ""}};
    std::string out = root + "/s.zip";
    // Level 0 stores the text unpacked, so the word can be found and altered inside the archive
    // file.
    ASSERT_EQ(ZipTask::compressFiles(files, out, 0), 0);
    std::string archive = readFile(out);
    size_t at = archive.find("quick");
    ASSERT_NE(at, std::string::npos);
    // Swapping one byte for another keeps every offset and length valid, so only the stored
    // checksum disagrees.
    archive[at] = 'Q';
    writeFile(out, archive);
    std::string dir = root + "/x";
    mkdir(dir.c_str(), 0700);
    // This is minizip's UNZ_CRCERROR. The extracted file stays with the altered text, so callers
    // must go by the result and not by the file being there.
    EXPECT_EQ(UnZipTask::uncompressFile(out, dir), -105);
    EXPECT_EQ(readFile(dir + "/plain.txt"), "the Quick brown fox");
}

TEST(UnZipTask, MissingArchiveAndMissingFolderPart) {
    const std::string root = tempFolder();
    std::string missing = root + "/nothing.zip", dir = root;
    EXPECT_EQ(UnZipTask::uncompressFile(missing, dir), 4);
    std::string zip = root + "/f.zip";
    handMadeZip(zip, {{"sub/a.txt", "a"}});
    // Extraction does not create the folder "sub" for the entry. Once the folder exists, the same
    // archive succeeds.
    EXPECT_EQ(UnZipTask::uncompressFile(zip, dir), -108);
    mkdir((root + "/sub").c_str(), 0700);
    EXPECT_EQ(UnZipTask::uncompressFile(zip, dir), 0);
    EXPECT_EQ(readFile(root + "/sub/a.txt"), "a");
}

TEST(UnZipTask, EntriesThatLeaveTheFolderAreRefused) {
    const std::string root = tempFolder();
    const std::string dir = root + "/out";
    mkdir(dir.c_str(), 0700);
    const std::string absolute = root + "/absolute.txt";
    // The names climb out directly, climb out after entering a folder, climb with a backslash, or
    // start at the root. The last is 300 characters long, and its escapee is the name that cutting
    // it to 255 would produce.
    struct Case {
        std::string name;
        std::string escapee;  // where a careless extraction would write
    } cases[] = {{"../x", root + "/x"},
                 {"sub/../../y", root + "/y"},
                 {"..\\z", root + "/z"},
                 {absolute, absolute},
                 {std::string(300, 'n'), dir + "/" + std::string(255, 'n')}};
    for (const auto& c : cases) {
        std::string zip = root + "/bad.zip";
        std::remove(zip.c_str());
        // The acceptable entry comes first, which shows that names are judged one by one during
        // extraction and not all in advance.
        handMadeZip(zip, {{"ok.txt", "ok"}, {c.name, "evil"}});
        std::string out = dir;
        EXPECT_EQ(UnZipTask::uncompressFile(zip, out), -108) << c.name.substr(0, 20);
        EXPECT_FALSE(exists(c.escapee)) << c.name.substr(0, 20);
        EXPECT_EQ(readFile(dir + "/ok.txt"), "ok");  // entries before it stay extracted
    }
    EXPECT_TRUE(utils::isSafeEntryName("a/b.txt"));
    // Two dots are refused only when they make up a whole path part; "..a" is an ordinary name.
    EXPECT_TRUE(utils::isSafeEntryName("..a"));
    EXPECT_FALSE(utils::isSafeEntryName(""));
}
