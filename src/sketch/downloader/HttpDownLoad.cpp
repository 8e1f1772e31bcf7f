#include "downloader/HttpDownLoad.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "brush2/io/BrushOperationThread.h"
#include "common/FileUtils.h"
#include "icore/BrushLog.h"

namespace Brush2 {
namespace {
constexpr const char* kTag = "HttpDownLoad";
// Our own failure codes beside libcurl's.
constexpr int kHttpStatusError = CURLE_HTTP_RETURNED_ERROR;
}  // namespace

bool FileImpl::claim(const std::string& path) {
    close();
    m_claimed = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        m_claimed = true;
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    ::close(fd);
    return m_claimed;
}

bool FileImpl::open(const std::string& path) {
    close();
    if (!m_claimed) return false;
    // Closed while the transfer waits for its turn, so a board of many pictures holds no
    // descriptor per picture; reopened only if the name still is the file claimed.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !isClaimed(info.st_dev, info.st_ino)) {
        ::close(fd);
        return false;
    }
    m_file = ::fdopen(fd, "r+b");
    if (!m_file) ::close(fd);
    return m_file != nullptr;
}

void FileImpl::remove(const std::string& path) {
    close();
    struct stat info {};
    if (m_claimed && ::lstat(path.c_str(), &info) == 0 && isClaimed(info.st_dev, info.st_ino))
        ::unlink(path.c_str());
    m_claimed = false;
}

bool FileImpl::truncate() {
    if (!m_file) return false;
    std::fflush(m_file);
    return ::ftruncate(fileno(m_file), 0) == 0 && std::fseek(m_file, 0, SEEK_SET) == 0;
}

void FileImpl::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool FileImpl::flush() { return m_file && std::fflush(m_file) == 0; }

size_t FileImpl::write(const void* data, size_t size, size_t count) {
    if (!m_file || !data) return 0;
    return std::fwrite(data, size, count, m_file) * size;
}

size_t FileImpl::WriteFileCallback(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<HttpDownLoad*>(user);
    const size_t bytes = size * count;
    transfer->m_bodyBytes += static_cast<int64_t>(bytes);
    if (transfer->m_bodyBytes > transfer->m_limits.maxBodyBytes) {
        transfer->m_bodyTooLarge = true;
        return 0;  // stops the transfer
    }
    size_t written = transfer->m_file.write(data, 1, bytes);
    if (written != bytes) transfer->m_writeFailed = true;
    return written;  // a short count ends the transfer with a write error
}

HttpDownLoad::HttpDownLoad(std::string url, std::string target, std::string tempBase, TransferLimits limits)
    : m_url(std::move(url)), m_target(std::move(target)), m_tempBase(std::move(tempBase)), m_limits(limits) {}

unsigned long HttpDownLoad::createTask(DownloadListener* listener, uint64_t& idCounter) {
    std::lock_guard lock(m_mutex);
    if (!listener) return 0;
    for (auto& [id, l] : m_listeners)
        if (l == listener) return id;
    unsigned long id = static_cast<unsigned long>(++idCounter);
    m_listeners[id] = listener;
    return id;
}

bool HttpDownLoad::cancleTask(unsigned long id) {
    std::unique_lock lock(m_mutex);
    auto it = m_listeners.find(id);
    if (it == m_listeners.end()) {
        if (id == 0 || m_calling != id) return false;
        // A listener cancelling itself from its own call has nothing to wait for.
        if (m_notifier != std::this_thread::get_id()) m_callDone.wait(lock, [&] { return m_calling != id; });
        return true;
    }
    DownloadListener* listener = it->second;
    m_listeners.erase(it);
    lock.unlock();
    if (listener->onFail) listener->onFail(-100, "cancleTask");
    return true;
}

bool HttpDownLoad::createFile() {
    // Another client of this cache folder may be fetching the same picture: a name it holds, or
    // left behind, is passed over, never shared.
    for (int n = 0; n < kTempNames; ++n) {
        const std::string name = m_tempBase + std::to_string(n) + ".png";
        if (m_file.claim(name)) {
            m_temp = name;
            return true;
        }
        if (errno != EEXIST) break;  // the folder itself refuses
    }
    BrushLog::e(kTag, "HttpDownLoad::createFile error, path = %s*.png", m_tempBase.c_str());
    return false;
}

namespace {
// Called by curl while a transfer runs or waits, about once a second at least: a worker being
// stopped (the library's end) ends its transfer, which may otherwise wait on a silent server for
// every attempt's time-out.
int stopWhenAsked(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return BrushOperationThread::stopAsked() ? 1 : 0;
}
}  // namespace

int HttpDownLoad::doDownload() {
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    m_bodyBytes = 0;
    m_bodyTooLarge = false;
    m_writeFailed = false;
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FileImpl::WriteFileCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Addresses come from peers: web protocols only, also after a redirect, and few redirects.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    // An error page must never become the stored picture.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_limits.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_limits.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_limits.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_limits.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &stopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    int result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK && (status < 200 || status > 299)) result = kHttpStatusError;
    if (result == CURLE_OK && !m_file.flush()) result = CURLE_WRITE_ERROR;
    return result;
}

void HttpDownLoad::download() {
    const std::string shownUrl = BrushHttpDownloader::loggableUrl(m_url);
    if (!m_file.open(m_temp)) {
        BrushLog::e(kTag, "HttpDownLoad::download open file error, path = %s", m_temp.c_str());
        m_outcome = {false, -1, "open file error"};
        return;
    }
    int result = -1;
    for (int attempt = 1; attempt <= m_limits.attempts && result != 0; ++attempt) {
        if (!m_file.truncate()) {
            result = CURLE_WRITE_ERROR;
            break;
        }
        result = doDownload();
        BrushLog::w(kTag, "HttpDownLoad::download tryCount = %d CURLcode = %d url = %s", attempt, result,
                    shownUrl.c_str());
        if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_FILESIZE_EXCEEDED || m_bodyTooLarge)
            break;  // another attempt gets the same answer
        if (BrushOperationThread::stopAsked()) break;
    }
    m_file.close();
    if (result != 0) {
        m_file.remove(m_temp);
        // Ended by the stop: told as the transfers still queued then are.
        if (BrushOperationThread::stopAsked())
            m_outcome = {false, -1, "download stopped"};
        else
            m_outcome = {false, result, ""};
        return;
    }
    BrushLog::w(kTag, "HttpDownLoad::download renameFile oldName = %s, newName = %s", m_temp.c_str(),
                m_target.c_str());
    if (utils::FileUtils::isExist(m_target.c_str())) {
        m_file.remove(m_temp);  // stored meanwhile by another client of the folder
    } else if (!utils::FileUtils::renameFile(m_temp.c_str(), m_target.c_str())) {
        BrushLog::e(kTag, "HttpDownLoad::download rename failed, path = %s", m_target.c_str());
        m_file.remove(m_temp);
        m_outcome = {false, -1, "rename error"};
        return;
    }
    m_outcome = {true, 0, ""};
}

void HttpDownLoad::notify() { tellAll(m_outcome.success, m_outcome.code, m_outcome.message); }

void HttpDownLoad::abandon(const char* message) {
    m_file.remove(m_temp);
    tellAll(false, -1, message);
}

void HttpDownLoad::tellAll(bool success, int code, const char* message) {
    std::unique_lock lock(m_mutex);
    m_notifier = std::this_thread::get_id();
    while (!m_listeners.empty()) {
        auto first = m_listeners.begin();
        m_calling = first->first;
        DownloadListener* listener = first->second;
        m_listeners.erase(first);
        lock.unlock();
        if (success && listener->onSuccess) listener->onSuccess(m_target.c_str());
        else if (!success && listener->onFail) listener->onFail(code, message);
        lock.lock();
        m_calling = 0;
        m_callDone.notify_all();
    }
    m_notifier = {};
}

}  // namespace Brush2
