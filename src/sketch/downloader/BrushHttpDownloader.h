#pragma once

#include <cstdint>
#include <string>

#include "downloader/IDownloader.h"

namespace Brush2 {

// Limits of one transfer attempt. A slow but moving transfer is kept; one that stalls below
// lowSpeedBytes per second for lowSpeedSeconds is dropped.
struct TransferLimits {
    long connectTimeoutSeconds = 5;
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 10;
    long totalTimeoutSeconds = 300;
    long maxRedirects = 5;
    int64_t maxBodyBytes = 64ll * 1024 * 1024;
    int attempts = 3;
};

// Process-wide picture downloader: each URL's body is stored once in a folder, under the
// SHA-256 of the URL, fetched over http or https only, on the http worker thread, with several
// requesters sharing one transfer. Listeners are called with no downloader lock held, and never
// after cancel_download of their id has returned.
class BrushHttpDownloader : public IDownloader {
public:
    static BrushHttpDownloader* getInstance();

    unsigned long download(const char* ownerId, const char* url, const char* savePath, const char* fileName,
                           DownloadListener* listener) override;
    unsigned long upload(const char*, const char*, const char*, const char*, UploadListener*) override { return 0; }
    void cancel_download(unsigned long id) override;
    void pause_download(unsigned long) override {}
    void resume_download(unsigned long) override {}
    void cancel_upload(unsigned long) override {}
    void pause_upload(unsigned long) override {}
    void resume_upload(unsigned long) override {}
    const char* get_download_dir(const char*) override;
    void set_download_dir(const char* dir) override;

    void setTransferLimits(const TransferLimits& limits);

    // Stored file name of a URL: the hex SHA-256 of its bytes and ".png".
    static std::string cacheFileName(const std::string& url);
    // The URL as it may appear in a log line: without query and fragment, which carry tokens.
    static std::string loggableUrl(const std::string& url);

    class Private;

private:
    BrushHttpDownloader();
    ~BrushHttpDownloader() override;
    Private* d;
};

}  // namespace Brush2
