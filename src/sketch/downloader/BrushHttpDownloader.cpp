#include "downloader/BrushHttpDownloader.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "common/FileUtils.h"
#include "downloader/HttpDownLoad.h"

namespace Brush2 {

class BrushHttpDownloader::Private {
public:
    std::string downloadDir;
    std::unordered_map<std::string, std::shared_ptr<HttpDownLoad>> registry;  // null: finished
    std::vector<std::shared_ptr<HttpDownLoad>> telling;  // out of the registry, listeners being told
    std::mutex mutex;
    uint64_t idCounter = 0;
    TransferLimits limits;

    void runTransfer(const std::string& target);
    void abandonTransfer(const std::string& target);
    void tell(const std::string& target, const std::function<void(HttpDownLoad&)>& how);
};

namespace {
// Carried by the posted transfer: a task the http worker drops unrun (the workers stopped)
// still tells its listeners and frees the URL for a later request.
struct TransferTicket {
    TransferTicket(BrushHttpDownloader::Private* o, std::string t) : owner(o), target(std::move(t)) {}
    TransferTicket(const TransferTicket&) = delete;
    TransferTicket& operator=(const TransferTicket&) = delete;
    BrushHttpDownloader::Private* owner;
    std::string target;
    bool ran = false;
    ~TransferTicket() {
        if (!ran) owner->abandonTransfer(target);
    }
};
}  // namespace

BrushHttpDownloader* BrushHttpDownloader::getInstance() {
    static BrushHttpDownloader* instance = new BrushHttpDownloader();  // lives for the process
    return instance;
}

BrushHttpDownloader::BrushHttpDownloader() : d(new Private) { curl_global_init(CURL_GLOBAL_ALL); }

BrushHttpDownloader::~BrushHttpDownloader() {
    delete d;
    curl_global_cleanup();
}

std::string BrushHttpDownloader::cacheFileName(const std::string& url) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string name;
    for (unsigned i = 0; i < length; ++i) {
        name += hex[digest[i] >> 4];
        name += hex[digest[i] & 0xF];
    }
    return name + ".png";
}

std::string BrushHttpDownloader::loggableUrl(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

namespace {
// The owner id becomes part of a file name: keep letters, digits, "-" and "_".
std::string fileNameSafe(const char* ownerId) {
    std::string key = ownerId ? ownerId : "";
    for (char& c : key) {
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!keep) c = '-';
    }
    return key;
}
}  // namespace

unsigned long BrushHttpDownloader::download(const char* ownerId, const char* url, const char* savePath,
                                            const char*, DownloadListener* listener) {
    if (!url || !savePath) {
        if (listener && listener->onFail) listener->onFail(-1, "url == nullptr || savePath == nullptr");
        return 0;
    }
    const std::string name = cacheFileName(url);
    const std::string target = std::string(savePath) + name;
    if (utils::FileUtils::isExist(target.c_str())) {
        if (listener && listener->onSuccess) listener->onSuccess(target.c_str());
        return 0;
    }
    std::unique_lock lock(d->mutex);
    auto found = d->registry.find(target);
    if (found != d->registry.end() && found->second) return found->second->createTask(listener, d->idCounter);

    const std::string base = std::string(savePath) + fileNameSafe(ownerId) + "-" + name.substr(0, name.size() - 4) + "-temp";
    auto transfer = std::make_shared<HttpDownLoad>(url, target, base, d->limits);
    unsigned long id = transfer->createTask(listener, d->idCounter);
    transfer->createFile();  // without a file the transfer fails on its worker, told as usual
    d->registry[target] = std::move(transfer);
    auto ticket = std::make_shared<TransferTicket>(d, target);
    lock.unlock();  // an unrun task tells its listeners at once, which takes the lock
    // Never waits for the http queue: the io worker asking for a board's pictures would stop with
    // it, and the render thread behind the io worker.
    BrushThreadManager::getHttpThread()->postWithoutWaiting([ticket] {
        ticket->ran = true;
        ticket->owner->runTransfer(ticket->target);
    });
    return id;
}

void BrushHttpDownloader::Private::runTransfer(const std::string& target) {
    std::shared_ptr<HttpDownLoad> transfer;
    {
        std::lock_guard lock(mutex);
        auto it = registry.find(target);
        if (it != registry.end()) transfer = it->second;
    }
    if (!transfer) return;
    transfer->download();
    tell(target, [](HttpDownLoad& t) { t.notify(); });
}

void BrushHttpDownloader::Private::abandonTransfer(const std::string& target) {
    tell(target, [](HttpDownLoad& t) { t.abandon("download stopped"); });
}

void BrushHttpDownloader::Private::tell(const std::string& target, const std::function<void(HttpDownLoad&)>& how) {
    std::shared_ptr<HttpDownLoad> transfer;
    {
        // Out of the registry no one attaches any more; listeners that attached while the body
        // was fetched are told with the rest. A later request starts afresh or finds the file.
        std::lock_guard lock(mutex);
        auto it = registry.find(target);
        if (it == registry.end() || !it->second) return;
        transfer = std::move(it->second);
        telling.push_back(transfer);
    }
    how(*transfer);  // no lock held: a listener may wait for a thread that cancels a download
    std::lock_guard lock(mutex);
    std::erase(telling, transfer);
}

void BrushHttpDownloader::cancel_download(unsigned long id) {
    std::vector<std::shared_ptr<HttpDownLoad>> transfers;
    {
        std::lock_guard lock(d->mutex);
        for (auto& [target, transfer] : d->registry)
            if (transfer) transfers.push_back(transfer);
        transfers.insert(transfers.end(), d->telling.begin(), d->telling.end());
    }
    // Outside the lock: the cancel may wait for the listener's call in flight.
    for (auto& transfer : transfers)
        if (transfer->cancleTask(id)) break;
}

const char* BrushHttpDownloader::get_download_dir(const char*) {
    std::lock_guard lock(d->mutex);
    if (d->downloadDir.empty()) return BrushFileManager::getInstance()->getTempDir().c_str();
    return d->downloadDir.c_str();
}

void BrushHttpDownloader::set_download_dir(const char* dir) {
    std::lock_guard lock(d->mutex);
    d->downloadDir = dir ? dir : "";
}

void BrushHttpDownloader::setTransferLimits(const TransferLimits& limits) {
    std::lock_guard lock(d->mutex);
    d->limits = limits;
}

}  // namespace Brush2
