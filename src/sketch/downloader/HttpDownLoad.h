#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "downloader/BrushHttpDownloader.h"

namespace Brush2 {

// The temporary file of one transfer; emptied before every attempt so a stored file holds the
// body of exactly one successful attempt. Several clients may share one cache folder: the file is
// claimed by creating it, and only the file so claimed is ever opened, written or removed.
class FileImpl {
public:
    ~FileImpl() { close(); }
    // Creates the file, failing when the name exists in any form (a file, a link, a folder).
    bool claim(const std::string& path);
    // Opens the claimed file: never creates, never follows a link, never another file put there.
    bool open(const std::string& path);
    // Removes the claimed file when the name is still that file.
    void remove(const std::string& path);
    bool truncate();
    void close();
    bool flush();
    size_t write(const void* data, size_t size, size_t count);
    static size_t WriteFileCallback(char* data, size_t size, size_t count, void* user);

private:
    bool isClaimed(dev_t device, ino_t inode) const { return m_claimed && device == m_device && inode == m_inode; }

    FILE* m_file = nullptr;
    bool m_claimed = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// One transfer of one URL to one target path, with the listeners waiting for it. Listeners are
// called with no lock held, in the order they registered.
class HttpDownLoad {
public:
    // Numbers tried after the temporary name's base before the transfer gives up.
    static constexpr int kTempNames = 32;

    // The temporary file is tempBase, a number and ".png", claimed by createFile.
    HttpDownLoad(std::string url, std::string target, std::string tempBase, TransferLimits limits);

    unsigned long createTask(DownloadListener* listener, uint64_t& idCounter);
    // Tells the listener -100 "cancleTask" and forgets it. When notify() is calling it on another
    // thread, waits for that call instead, so the listener is never used once this returns.
    bool cancleTask(unsigned long id);
    // Claims the first free temporary name; false when none of kTempNames is free.
    bool createFile();
    // Fetches the body and stores it; the outcome is told to the listeners by notify().
    void download();
    // Tells the outcome to every listener, also to those that register while it runs.
    void notify();
    // Tells the listeners that the transfer will never run.
    void abandon(const char* message);

    const std::string& target() const { return m_target; }

private:
    friend class FileImpl;
    int doDownload();
    void tellAll(bool success, int code, const char* message);

    FileImpl m_file;
    std::string m_url;
    std::string m_target;
    std::string m_tempBase;
    std::string m_temp;  // empty until claimed
    TransferLimits m_limits;
    int64_t m_bodyBytes = 0;
    bool m_bodyTooLarge = false;
    bool m_writeFailed = false;
    struct Outcome {
        bool success = false;
        int code = -1;
        const char* message = "";
    } m_outcome;
    std::map<unsigned long, DownloadListener*> m_listeners;  // ids grow: registration order
    std::mutex m_mutex;
    std::condition_variable m_callDone;
    unsigned long m_calling = 0;  // the listener notify() is calling, 0 when none
    std::thread::id m_notifier;
};

}  // namespace Brush2
