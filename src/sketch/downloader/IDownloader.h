#pragma once

#include <functional>

namespace Brush2 {

// What a requester is told about one download; it outlives every task registered with it.
struct DownloadListener {
    std::function<void(long, long, long)> onProgress;  // never called by this library
    std::function<void(int code, const char* message)> onFail;
    std::function<void(const char* path)> onSuccess;
};

struct UploadListener {
    std::function<void(long, long, long)> onProgress;
    std::function<void(int code, const char* message)> onFail;
    std::function<void(const char* path)> onSuccess;
};

// The downloader each whiteboard view holds for picture shapes. Slot order is part of the contract.
class IDownloader {
public:
    virtual ~IDownloader() = default;
    virtual unsigned long download(const char* ownerId, const char* url, const char* savePath, const char* fileName,
                                   DownloadListener* listener) = 0;
    virtual unsigned long upload(const char*, const char*, const char*, const char*, UploadListener* listener) = 0;
    virtual void cancel_download(unsigned long id) = 0;
    virtual void pause_download(unsigned long id) = 0;
    virtual void resume_download(unsigned long id) = 0;
    virtual void cancel_upload(unsigned long id) = 0;
    virtual void pause_upload(unsigned long id) = 0;
    virtual void resume_upload(unsigned long id) = 0;
    virtual const char* get_download_dir(const char*) = 0;
    virtual void set_download_dir(const char* dir) = 0;
};

}  // namespace Brush2
