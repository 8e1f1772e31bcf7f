#include "common/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>

namespace utils {

bool FileUtils::isExist(const char* path) {
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool FileUtils::isDirExist(std::string path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool FileUtils::renameFile(const char* from, const char* to) {
    return from && to && std::rename(from, to) == 0;
}

bool FileUtils::copyFile(std::string from, std::string to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char block[1024];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(block, 1, sizeof(block), in);
        if (n > 0 && std::fwrite(block, 1, n, out) != n) {
            ok = false;
            break;
        }
        if (n < sizeof(block)) {
            ok = std::ferror(in) == 0;
            break;
        }
    }
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;  // buffered bytes that could not be written
    return ok;
}

bool FileUtils::delFile(const char* path) { return path && std::remove(path) == 0; }

void FileUtils::delFile1(std::string path) {
    if (isExist(path.c_str())) std::remove(path.c_str());
}

bool FileUtils::mkDir(const char* path) { return path && ::mkdir(path, 0700) == 0; }

bool FileUtils::getDir(std::string path, std::string& dir) {
    if (path.empty()) return false;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) dir = path.substr(0, slash);
    return true;
}

}  // namespace utils
