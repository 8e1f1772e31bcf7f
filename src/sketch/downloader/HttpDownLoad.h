#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "downloader/BrushHttpDownloader.h"

namespace Brush2 {

// The temporary file of one transfer; emptied before every attempt so a stored file holds the
// body of exactly one successful attempt.
class FileImpl {
public:
    ~FileImpl() { close(); }
    bool open(const std::string& path);
    bool truncate();
    void close();
    bool flush();
    size_t write(const void* data, size_t size, size_t count);
    static size_t WriteFileCallback(char* data, size_t size, size_t count, void* user);

private:
    FILE* m_file = nullptr;
};

// One transfer of one URL to one target path, with the listeners waiting for it.
class HttpDownLoad {
public:
    HttpDownLoad(std::string url, std::string target, std::string temp, TransferLimits limits);

    unsigned long createTask(DownloadListener* listener, uint64_t& idCounter);
    bool cancleTask(unsigned long id);
    bool createFile();
    // Fetches the body and stores it; the outcome is told to the listeners by notify().
    void download();
    void notify();

    const std::string& target() const { return m_target; }

private:
    friend class FileImpl;
    int doDownload();
    void notifyFail(int code, const char* message);
    void notifySuccess(const std::string& path);

    FileImpl m_file;
    std::string m_url;
    std::string m_target;
    std::string m_temp;
    TransferLimits m_limits;
    int64_t m_bodyBytes = 0;
    bool m_bodyTooLarge = false;
    bool m_writeFailed = false;
    struct Outcome {
        bool success = false;
        int code = -1;
        const char* message = "";
    } m_outcome;
    std::unordered_map<unsigned long, DownloadListener*> m_listeners;
    std::recursive_mutex m_mutex;
};

}  // namespace Brush2
