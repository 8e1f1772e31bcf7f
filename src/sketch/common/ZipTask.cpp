/*
 * Packs files into a zip archive and unpacks archives into a folder through minizip. The static
 * helpers create a task, fill in its settings and run it; exec then handles entries one by one and
 * stops at the first error. Packing deletes its incomplete archive on failure, while unpacking
 * leaves already written files in place. Zero means success in both directions, and other values
 * come from this code or from minizip. Entry names read from an archive are checked before they
 * become part of a path.
 */
#include "common/ZipTask.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "icore/BrushLog.h"

namespace utils {
namespace {
constexpr size_t kBufferSize = 16384;
constexpr unsigned kMaxEntryName = 255;

// An explicit name wins. Otherwise the part after the last backslash is taken, or after the last
// slash if there is no backslash: "/tmp/a.png" becomes "a.png".
std::string entryNameOf(const FileInfoPair& pair) {
    if (!pair.name.empty()) return pair.name;
    size_t cut = pair.path.rfind('\\');
    if (cut == std::string::npos) cut = pair.path.rfind('/');
    return cut == std::string::npos ? pair.path : pair.path.substr(cut + 1);
}

void fillZipTime(const std::string& path, zip_fileinfo& info, unsigned long long& size) {
    std::memset(&info, 0, sizeof(info));
    size = 0;
    struct stat st;
    // If stat fails, the date and size stay zero; the caller finds out when it opens the file.
    if (::stat(path.c_str(), &st) != 0) return;
    size = static_cast<unsigned long long>(st.st_size);
    std::tm local{};
    time_t mtime = st.st_mtime;
    localtime_r(&mtime, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // struct tm counts years from 1900, so 124 is stored as 2024.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

int addOneFile(zipFile zf, const FileInfoPair& pair, int level, char* buffer) {
    const std::string name = entryNameOf(pair);
    zip_fileinfo info;
    unsigned long long size;
    fillZipTime(pair.path, info, size);
    // The choice has to be made before the entry is opened, because its header is written first.
    // Sizes from 0xFFFFFFFF up do not fit the classic 32-bit field.
    const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
    FILE* in = std::fopen(pair.path.c_str(), "rb");
    if (!in) return -1;
    // Negative window bits select raw deflate without a zlib header, as the zip format requires.
    // Level 0 stores the data uncompressed.
    int code = zipOpenNewFileInZip4_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       level != 0 ? Z_DEFLATED : 0, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, zip64);
    if (code == ZIP_OK) {
        for (;;) {
            size_t n = std::fread(buffer, 1, kBufferSize, in);
            if (n == 0) {
                // A read of zero bytes means either end of file or an error, and only feof tells
                // them apart.
                if (!std::feof(in)) code = -1;
                break;
            }
            code = zipWriteInFileInZip(zf, buffer, static_cast<unsigned>(n));
            if (code != ZIP_OK) break;
        }
        // The entry is closed even after a failed write. The OR keeps any failure nonzero, though
        // two combined codes no longer match a single minizip constant.
        code |= zipCloseFileInZip(zf);
    }
    std::fclose(in);
    return code;
}

// Directory part folders and ".." are refused; backslashes count as separators too, since the
// archives may come from other platforms.
bool hasDotDotComponent(const std::string& name) {
    // Compares whole components: "a/../b" is refused, while "a..b" passes.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

void setFileTime(const std::string& path, const tm_unz& date) {
    std::tm t{};
    t.tm_sec = static_cast<int>(date.tm_sec);
    t.tm_min = static_cast<int>(date.tm_min);
    t.tm_hour = static_cast<int>(date.tm_hour);
    t.tm_mday = static_cast<int>(date.tm_mday);
    t.tm_mon = static_cast<int>(date.tm_mon);
    // Accepts a full year as well as one already counted from 1900: 2024 and 124 both give 124.
    t.tm_year = date.tm_year > 1900 ? static_cast<int>(date.tm_year) - 1900 : static_cast<int>(date.tm_year);
    // Lets mktime work out daylight saving for that date, since the archive does not record it.
    t.tm_isdst = -1;
    struct utimbuf times;
    times.actime = times.modtime = std::mktime(&t);
    ::utime(path.c_str(), &times);
}

int extractCurrent(unzFile uf, const std::string& outDir) {
    unz_file_info64 info;
    char name[kMaxEntryName + 1] = {0};
    int code = unzGetCurrentFileInfo64(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    if (code != UNZ_OK) return code;
    // This test must come before the string is built: the recorded length may exceed the buffer,
    // and the constructor would read past its end.
    if (info.size_filename > kMaxEntryName) {
        Brush2::BrushLog::e("BrushView", "ZipUtils::do_extract_currentfile refused entry, name of %lu bytes",
                            static_cast<unsigned long>(info.size_filename));
        return -108;
    }
    // Using the recorded length keeps embedded zero bytes in the string, so the name check can see
    // them.
    const std::string entry(name, info.size_filename);
    if (!isSafeEntryName(entry)) {
        Brush2::BrushLog::e("BrushView", "ZipUtils::do_extract_currentfile refused entry %s", entry.c_str());
        return -108;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) return UNZ_INTERNALERROR;
    // No folders are created here, so outDir and any subfolder named in the entry must already
    // exist or the open fails.
    const std::string outPath = outDir + "/" + entry;
    code = unzOpenCurrentFilePassword(uf, nullptr);
    if (code != UNZ_OK) return code;
    FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out) {
        Brush2::BrushLog::e("BrushView", "ZipUtils::do_extract_currentfile error = %s", std::strerror(errno));
        unzCloseCurrentFile(uf);
        return -108;
    }
    // Set only when the entry was read to its end, which separates a finished file from one cut
    // off by a read or write error.
    bool complete = false;
    for (;;) {
        int n = unzReadCurrentFile(uf, buffer.get(), kBufferSize);
        if (n < 0) {
            code = n;
            break;
        }
        if (n == 0) {
            complete = true;
            break;
        }
        if (std::fwrite(buffer.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            code = -1;
            break;
        }
    }
    // Buffered data may reach the disk only at fclose, so a full disk can first show up here.
    if (std::fclose(out) != 0 && complete) {
        complete = false;
        code = -1;
    }
    // Done after fclose, because a later flush would replace the restored modification time.
    if (complete) setFileTime(outPath, info.tmu_date);
    // After a full read, closing also verifies the checksum, so a complete file can still return
    // an error here.
    int closeCode = unzCloseCurrentFile(uf);
    return complete ? closeCode : code;
}
}  // namespace

// Refuses names that could lead out of the folder they are appended to: absolute paths, drive
// prefixes such as "C:x" and ".." components.
bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name.size() > kMaxEntryName) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() > 1 && name[1] == ':') return false;  // drive letter
    // Opening uses c_str(), which stops at the first zero byte, so the path opened would differ
    // from the name checked.
    if (name.find('\0') != std::string::npos) return false;
    return !hasDotDotComponent(name);
}

// The caller owns the returned task and must delete it.
ZipTask* ZipTask::newZipTask() { return new ZipTaskImpl(); }

int ZipTask::compressFiles(std::vector<FileInfoPair>& files, std::string& outFile, int level) {
    std::unique_ptr<ZipTask> task(newZipTask());
    task->setLevel(level);
    task->setOutFile(outFile);
    for (auto& f : files) task->addFile(f);
    return task->exec();
}

// Returns 0 on success, 1 if the output already exists, 2 without memory for the buffer and 3 if
// the archive cannot be created; other values come from adding or closing.
int ZipTaskImpl::exec() {
    if (FILE* existing = std::fopen(m_outFile.c_str(), "rb")) {
        std::fclose(existing);
        return 1;
    }
    zipFile zf = zipOpen64(m_outFile.c_str(), APPEND_STATUS_CREATE);
    if (!zf) {
        std::remove(m_outFile.c_str());
        return 3;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    int code = buffer ? 0 : 2;
    for (size_t i = 0; code == 0 && i < m_files.size(); ++i) code = addOneFile(zf, m_files[i], m_level, buffer.get());
    // Closing writes the central directory and frees the handle, so it runs after errors too. An
    // earlier error takes precedence over the closing code, and the file is removed only once it
    // is closed.
    int closeCode = zipClose(zf, nullptr);
    if (code == 0 && closeCode != ZIP_OK) code = closeCode;
    if (code != 0) std::remove(m_outFile.c_str());
    return code;
}

UnZipTask* UnZipTask::newUnZipTask() { return new UnZipTaskImpl(); }

int UnZipTask::uncompressFile(std::string& zipFile, std::string& outDir) {
    std::unique_ptr<UnZipTask> task(newUnZipTask());
    task->setZipFile(zipFile);
    task->setOutDir(outDir);
    return task->exec();
}

int UnZipTaskImpl::exec() {
    // Cleared so the log does not show a stale error; if opening fails without setting errno, the
    // ENOENT text is used.
    errno = 0;
    unzFile uf = unzOpen64(m_zipFile.c_str());
    if (!uf) {
        Brush2::BrushLog::e("UnZipTaskImpl", "UnZipTaskImpl::exec error = %s",
                            std::strerror(errno ? errno : ENOENT));
        return 4;
    }
    unz_global_info64 global;
    int code = unzGetGlobalInfo64(uf, &global);
    // An archive without entries counts as success and skips the search for a first file.
    if (code == UNZ_OK && global.number_entry > 0) {
        code = unzGoToFirstFile(uf);
        for (ZPOS64_T i = 0; code == UNZ_OK && i < global.number_entry; ++i) {
            code = extractCurrent(uf, m_outDir);
            if (code != UNZ_OK) break;
            // Not called after the last entry, where minizip would report the end of the list as a
            // nonzero code and the whole run would look failed.
            if (i + 1 < global.number_entry) code = unzGoToNextFile(uf);
        }
    }
    unzClose(uf);
    return code;
}

}  // namespace utils
