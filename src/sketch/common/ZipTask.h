#pragma once

#include <string>
#include <vector>

namespace utils {

// One file to archive: its path on disk and its entry name (empty: the path's last part).
struct FileInfoPair {
    std::string path;
    std::string name;
};

// Writes a list of files into a new zip archive. Results: 0 written, 1 the target exists,
// 2 no buffer, 3 archive not created, -1 a source unreadable, other negatives the zip layer's.
class ZipTask {
public:
    virtual ~ZipTask() = default;
    virtual void setLevel(int level) = 0;
    virtual void setOutFile(std::string& path) = 0;
    virtual void addFile(FileInfoPair& file) = 0;
    virtual int exec() = 0;

    static ZipTask* newZipTask();
    static int compressFiles(std::vector<FileInfoPair>& files, std::string& outFile, int level);
};

// Extracts every entry of an archive into one existing folder. Results: 0 done, 4 archive not
// opened, -104 no buffer, -108 an output file not created (also a refused entry name), -1 a
// write failed, other negatives the unzip layer's (-105 a checksum mismatch).
class UnZipTask {
public:
    virtual ~UnZipTask() = default;
    virtual void setOutDir(std::string dir) = 0;
    virtual void setZipFile(std::string path) = 0;
    virtual int exec() = 0;

    static UnZipTask* newUnZipTask();
    static int uncompressFile(std::string& zipFile, std::string& outDir);
};

class ZipTaskImpl : public ZipTask {
public:
    void setLevel(int level) override { m_level = level; }
    void setOutFile(std::string& path) override { m_outFile = path; }
    void addFile(FileInfoPair& file) override { m_files.push_back(file); }
    int exec() override;

private:
    int m_level = -1;
    std::string m_outFile;
    std::vector<FileInfoPair> m_files;
};

class UnZipTaskImpl : public UnZipTask {
public:
    void setOutDir(std::string dir) override { m_outDir = std::move(dir); }
    void setZipFile(std::string path) override { m_zipFile = std::move(path); }
    int exec() override;

private:
    std::string m_outDir;
    std::string m_zipFile;
};

// True for an entry name that stays inside the output folder: not empty, not absolute, no
// ".." component and at most 255 bytes.
bool isSafeEntryName(const std::string& name);

}  // namespace utils
