#pragma once

#include <string>

namespace utils {

// File-system calls of the library; failures are boolean results, never logs or exceptions.
class FileUtils {
public:
    static bool isExist(const char* path);
    static bool isDirExist(std::string path);
    static bool renameFile(const char* from, const char* to);
    // True only when every byte reached the target; a read or write error gives false.
    static bool copyFile(std::string from, std::string to);
    static bool delFile(const char* path);
    static void delFile1(std::string path);
    static bool mkDir(const char* path);  // one level, 0700
    static bool getDir(std::string path, std::string& dir);
};

}  // namespace utils
