#include <gtest/gtest.h>

#include <curl/curl.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "downloader/BrushHttpDownloader.h"
#include "downloader/HttpDownLoad.h"

using Brush2::BrushHttpDownloader;
using Brush2::DownloadListener;
using namespace std::chrono_literals;

namespace {
// The picture server of these tests, a python3 process on a free loopback port.
class PictureServer {
public:
    explicit PictureServer(const std::string& cert = "", const std::string& key = "") {
        const char* script = std::getenv("SKETCH_PICTURE_SERVER");
        if (!script) return;
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            if (cert.empty()) execlp("python3", "python3", script, static_cast<char*>(nullptr));
            else execlp("python3", "python3", script, cert.c_str(), key.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        if (f && std::fscanf(f, "%d", &m_port) != 1) m_port = 0;
        if (f) std::fclose(f);
    }
    ~PictureServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

size_t appendTo(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

std::string fetch(const std::string& url) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The names in a folder that hold "-temp".
std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).find("-temp") != std::string::npos) out.push_back(entry->d_name);
        closedir(dir);
    }
    return out;
}

// One requester: what it was told, and on which thread.
struct Waiter {
    DownloadListener listener;
    std::mutex mutex;
    std::condition_variable cv;
    int successes = 0, failures = 0, lastCode = 0;
    std::string path, message;
    std::thread::id thread;

    Waiter() {
        listener.onSuccess = [this](const char* p) {
            std::lock_guard l(mutex);
            ++successes;
            path = p;
            thread = std::this_thread::get_id();
            cv.notify_all();
        };
        listener.onFail = [this](int code, const char* m) {
            std::lock_guard l(mutex);
            ++failures;
            lastCode = code;
            message = m;
            thread = std::this_thread::get_id();
            cv.notify_all();
        };
    }
    bool waitTold(std::chrono::seconds limit = 60s) {
        std::unique_lock l(mutex);
        return cv.wait_for(l, limit, [&] { return successes + failures > 0; });
    }
};

class Downloader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new PictureServer; }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override {
        ASSERT_GT(server->port(), 0) << "picture server did not start";
        char pattern[] = "/tmp/sketch-dl-XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        downloader->setTransferLimits(Brush2::TransferLimits{});
    }
    unsigned long get(Waiter& w, const std::string& path, const char* owner = "view") {
        return downloader->download(owner, server->url(path).c_str(), folder.c_str(), "", &w.listener);
    }
    std::string target(const std::string& path) const {
        return folder + BrushHttpDownloader::cacheFileName(server->url(path));
    }
    int hits(const std::string& path) { return std::stoi(fetch(server->url("/hits" + path))); }

    static PictureServer* server;
    BrushHttpDownloader* downloader = BrushHttpDownloader::getInstance();
    std::string folder;
};
PictureServer* Downloader::server = nullptr;
}  // namespace

TEST(DownloaderNames, CacheNameIsTheSha256OfTheUrl) {
    EXPECT_EQ(BrushHttpDownloader::cacheFileName("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.png");
    EXPECT_NE(BrushHttpDownloader::cacheFileName("http://a/x"), BrushHttpDownloader::cacheFileName("http://a/y"));
    EXPECT_EQ(BrushHttpDownloader::loggableUrl("https://h/p.png?token=secret#frag"), "https://h/p.png");
    EXPECT_EQ(BrushHttpDownloader::loggableUrl("https://h/p.png#x?y"), "https://h/p.png");
}

TEST_F(Downloader, StoresTheBodyThenAnswersFromTheCacheWithoutNetwork) {
    Waiter first;
    EXPECT_GT(get(first, "/pic/a"), 0u);
    ASSERT_TRUE(first.waitTold());
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(first.path, target("/pic/a"));
    EXPECT_EQ(readFile(first.path), "PNGDATA/pic/a");
    EXPECT_NE(first.thread, std::this_thread::get_id());

    Waiter second;
    EXPECT_EQ(get(second, "/pic/a"), 0u);
    EXPECT_EQ(second.successes, 1);  // at once, on this thread
    EXPECT_EQ(second.thread, std::this_thread::get_id());
    EXPECT_EQ(hits("/pic/a"), 1);
}

TEST_F(Downloader, ThreeAttemptsBeforeGivingUp) {
    Waiter w;
    get(w, "/flaky/x");
    ASSERT_TRUE(w.waitTold());
    EXPECT_EQ(w.successes, 1);
    EXPECT_EQ(hits("/flaky/x"), 3);
    EXPECT_EQ(readFile(target("/flaky/x")), "FLAKY/flaky/x");  // only the successful body
}

TEST_F(Downloader, ErrorPagesAndFileRedirectsAreNeverStored) {
    struct Case {
        const char* path;
        int code;
    } cases[] = {{"/notfound", CURLE_HTTP_RETURNED_ERROR}, {"/tofile", CURLE_UNSUPPORTED_PROTOCOL}};
    for (const auto& c : cases) {
        Waiter w;
        get(w, c.path);
        ASSERT_TRUE(w.waitTold());
        EXPECT_EQ(w.failures, 1) << c.path;
        EXPECT_EQ(w.lastCode, c.code) << c.path;
        EXPECT_FALSE(exists(target(c.path))) << c.path;
    }
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
    EXPECT_EQ(hits("/notfound"), 3);
    Waiter plain;  // an http redirect is followed
    get(plain, "/toplain");
    ASSERT_TRUE(plain.waitTold());
    EXPECT_EQ(readFile(target("/toplain")), "PNGDATA/pic/redirected");
}

TEST_F(Downloader, OneTransferForSeveralRequestersAndCancel) {
    Waiter a, b, cancelled;
    unsigned long idA = get(a, "/slowpic/s", "a:b/../x");
    unsigned long idB = get(b, "/slowpic/s");
    unsigned long idC = get(cancelled, "/slowpic/s");
    EXPECT_EQ(get(a, "/slowpic/s"), idA);  // the same listener keeps its id
    EXPECT_NE(idA, idB);
    EXPECT_NE(idB, idC);
    // The temporary file is named from the owner id inside the folder, whatever the id holds.
    const std::string sha = BrushHttpDownloader::cacheFileName(server->url("/slowpic/s"));
    EXPECT_TRUE(exists(folder + "a-b----x-" + sha.substr(0, sha.size() - 4) + "-temp0.png"));
    downloader->cancel_download(idC);
    EXPECT_EQ(cancelled.failures, 1);
    EXPECT_EQ(cancelled.lastCode, -100);
    EXPECT_EQ(cancelled.message, "cancleTask");
    ASSERT_TRUE(a.waitTold());
    ASSERT_TRUE(b.waitTold());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(a.successes, 1);
    EXPECT_EQ(b.successes, 1);
    EXPECT_EQ(cancelled.successes, 0);
    EXPECT_EQ(hits("/slowpic/s"), 1);
}

TEST_F(Downloader, NullArgumentsNullListenerAndFolders) {
    Waiter w;
    EXPECT_EQ(downloader->download("v", nullptr, folder.c_str(), "", &w.listener), 0u);
    EXPECT_EQ(w.lastCode, -1);
    EXPECT_EQ(w.message, "url == nullptr || savePath == nullptr");
    EXPECT_EQ(downloader->download("v", server->url("/pic/n").c_str(), folder.c_str(), "", nullptr), 0u);
    for (int i = 0; i < 600 && !exists(target("/pic/n")); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readFile(target("/pic/n")), "PNGDATA/pic/n");

    EXPECT_EQ(std::string(downloader->get_download_dir(nullptr)), Brush2::BrushFileManager::getInstance()->getTempDir());
    downloader->set_download_dir(folder.c_str());
    EXPECT_EQ(std::string(downloader->get_download_dir(nullptr)), folder);
    downloader->set_download_dir("");
}

TEST_F(Downloader, BodiesAboveTheCapFail) {
    Brush2::TransferLimits limits;
    limits.maxBodyBytes = 1000;
    downloader->setTransferLimits(limits);
    Waiter w;
    get(w, "/sized/5000");
    ASSERT_TRUE(w.waitTold());
    EXPECT_EQ(w.failures, 1);
    EXPECT_FALSE(exists(target("/sized/5000")));
    EXPECT_EQ(hits("/sized/5000"), 1);  // no point asking again
}

TEST_F(Downloader, ASlowButMovingBodySurvivesPastFiveSeconds) {
    Waiter w;
    auto start = std::chrono::steady_clock::now();
    get(w, "/trickle");
    ASSERT_TRUE(w.waitTold(120s));
    EXPECT_GT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(w.successes, 1) << w.lastCode;
    EXPECT_EQ(readFile(target("/trickle")).size(), 14u * 2048);
}

// A server whose certificate no trusted authority signed is refused: verification stays on.
TEST_F(Downloader, HttpsWithAnUntrustedCertificateIsRefused) {
    const std::string cert = folder + "cert.pem", key = folder + "key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
    PictureServer tls(cert, key);
    ASSERT_GT(tls.port(), 0);
    Waiter w;
    downloader->download("v", tls.url("/pic/t", "https").c_str(), folder.c_str(), "", &w.listener);
    ASSERT_TRUE(w.waitTold());
    EXPECT_EQ(w.failures, 1);
    EXPECT_EQ(w.lastCode, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_FALSE(exists(folder + BrushHttpDownloader::cacheFileName(tls.url("/pic/t", "https"))));
}

TEST_F(Downloader, ALeftoverTemporaryFileMakesTheNextNameBeUsed) {
    const std::string sha = BrushHttpDownloader::cacheFileName(server->url("/slowpic/left"));
    const std::string base = folder + "view-" + sha.substr(0, sha.size() - 4) + "-temp";
    { std::ofstream(base + "0.png") << "left by a failed transfer"; }
    Waiter w;
    get(w, "/slowpic/left");
    EXPECT_TRUE(exists(base + "1.png"));
    ASSERT_TRUE(w.waitTold());
    EXPECT_EQ(w.successes, 1);
    EXPECT_EQ(readFile(base + "0.png"), "left by a failed transfer");
    EXPECT_EQ(readFile(target("/slowpic/left")), "SLOW/slowpic/left");
}

// Two clients of one user share the cache folder, and each claims a temporary name by creating
// it: a name that is there in any form when the transfer claims it is never opened or written.
// A dangling link stands for a name taken after a look for it: the look finds no file there.
TEST_F(Downloader, ATakenTemporaryNameIsNeverWrittenInto) {
    const std::string sha = BrushHttpDownloader::cacheFileName(server->url("/pic/taken"));
    const std::string base = folder + "view-" + sha.substr(0, sha.size() - 4) + "-temp";
    ASSERT_EQ(symlink((folder + "elsewhere.png").c_str(), (base + "0.png").c_str()), 0);
    Waiter w;
    get(w, "/pic/taken");
    ASSERT_TRUE(w.waitTold());
    EXPECT_EQ(w.successes, 1);
    EXPECT_FALSE(exists(folder + "elsewhere.png")) << "written through a name another client took";
    struct stat link {};
    EXPECT_EQ(lstat((base + "0.png").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    struct stat stored {};
    ASSERT_EQ(lstat(target("/pic/taken").c_str(), &stored), 0);
    EXPECT_TRUE(S_ISREG(stored.st_mode));
    EXPECT_EQ(readFile(target("/pic/taken")), "PNGDATA/pic/taken");

    // Every name taken: the transfer fails before it fetches, and no file is touched.
    const std::string sha2 = BrushHttpDownloader::cacheFileName(server->url("/pic/crowded"));
    const std::string base2 = folder + "view-" + sha2.substr(0, sha2.size() - 4) + "-temp";
    for (int n = 0; n < Brush2::HttpDownLoad::kTempNames; ++n)
        std::ofstream(base2 + std::to_string(n) + ".png") << "held " << n;
    Waiter crowded;
    get(crowded, "/pic/crowded");
    ASSERT_TRUE(crowded.waitTold());
    EXPECT_EQ(crowded.failures, 1);
    EXPECT_EQ(crowded.message, "open file error");
    EXPECT_FALSE(exists(target("/pic/crowded")));
    EXPECT_EQ(hits("/pic/crowded"), 0);
    for (int n = 0; n < Brush2::HttpDownLoad::kTempNames; ++n)
        EXPECT_EQ(readFile(base2 + std::to_string(n) + ".png"), "held " + std::to_string(n));
    EXPECT_FALSE(exists(base2 + std::to_string(Brush2::HttpDownLoad::kTempNames) + ".png"));
}

// Listeners are told with no downloader lock held. The image shape's listener posts to the
// render thread, which may at that moment be cancelling another picture; a listener that waits
// for such a thread must not hang it. A listener cancelled before its turn is never told, and
// one cancelled while it is being told holds up the cancel until it has returned, so the
// requester may free it once cancel_download returns. Requesters are told in the order they came.
TEST_F(Downloader, ListenersAreToldOutsideTheLocksInOrderAndNeverAfterTheirCancel) {
    Waiter first, second, third, other;
    std::mutex orderMutex;
    std::vector<int> order;
    // Shared with the canceller, which outlives the test when it hangs.
    auto cancelReturned = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> thirdInside{false}, thirdLeft{false};
    unsigned long secondId = 0, thirdId = 0, otherId = 0;
    first.listener.onSuccess = [&](const char*) {
        { std::lock_guard l(orderMutex); order.push_back(1); }
        // Stands for the render thread: it cancels an unrelated picture and a later requester.
        std::thread canceller([d = downloader, otherId, secondId, cancelReturned] {
            d->cancel_download(otherId);
            d->cancel_download(secondId);
            *cancelReturned = true;
        });
        for (const auto deadline = std::chrono::steady_clock::now() + 60s;
             !*cancelReturned && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        if (*cancelReturned) canceller.join();
        else canceller.detach();  // the old fault: it hangs on the registry lock
        std::lock_guard l(first.mutex);
        ++first.successes;
        first.cv.notify_all();
    };
    second.listener.onSuccess = [&](const char*) {
        std::lock_guard l(orderMutex);
        order.push_back(*cancelReturned ? -2 : 2);
    };
    third.listener.onSuccess = [&](const char*) {
        { std::lock_guard l(orderMutex); order.push_back(3); }
        thirdInside = true;
        std::this_thread::sleep_for(300ms);
        thirdLeft = true;
    };
    get(first, "/slowpic/order");
    secondId = get(second, "/slowpic/order");
    thirdId = get(third, "/slowpic/order");
    otherId = get(other, "/pic/other");  // waits behind on the http worker
    ASSERT_TRUE(first.waitTold(120s));
    EXPECT_TRUE(*cancelReturned) << "a cancel made while a listener was told hung";
    EXPECT_EQ(other.lastCode, -100);
    EXPECT_EQ(second.lastCode, -100);
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !thirdInside && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(thirdInside);
    downloader->cancel_download(thirdId);
    EXPECT_TRUE(thirdLeft) << "cancel returned while its listener was still being told";
    EXPECT_EQ(third.failures, 0);
    std::lock_guard l(orderMutex);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// A transfer still queued when the workers stop (the library's terminal) is told as failed and
// leaves the registry, so the next request of its picture fetches it instead of waiting forever.
TEST_F(Downloader, ATransferQueuedWhenTheWorkersStopIsToldAndForgotten) {
    Waiter running, queued;
    get(running, "/slowpic/busy");
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         hits("/slowpic/busy") == 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    get(queued, "/pic/queued");
    Brush2::BrushThreadManager::exit();
    // The running one is ended by the stop too.
    EXPECT_EQ(running.failures, 1);
    EXPECT_EQ(running.message, "download stopped");
    EXPECT_EQ(queued.failures, 1);
    EXPECT_EQ(queued.message, "download stopped");
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{});  // neither leaves its file
    Waiter again;
    get(again, "/pic/queued");
    ASSERT_TRUE(again.waitTold());
    EXPECT_EQ(again.successes, 1);
    EXPECT_EQ(readFile(target("/pic/queued")), "PNGDATA/pic/queued");
}

// A transfer waiting on a server that never answers ends when the workers stop (the library's
// end, as the program quits): its listener is told at once, not after every attempt's time-out
// (here far beyond the test's own), and the stop returns.
TEST_F(Downloader, ATransferOnASilentServerEndsWhenTheWorkersStop) {
    Brush2::TransferLimits patient;
    patient.lowSpeedSeconds = patient.totalTimeoutSeconds = 3600;
    downloader->setTransferLimits(patient);
    Waiter silent;
    get(silent, "/silent/quit");
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         hits("/silent/quit") == 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(hits("/silent/quit"), 1);
    std::thread stopper([] { Brush2::BrushThreadManager::exit(); });
    const bool told = silent.waitTold(60s);
    if (!told) stopper.detach();  // it would wait for the hour: the test ends without it
    else stopper.join();
    ASSERT_TRUE(told) << "the transfer held the stop";
    EXPECT_EQ(silent.failures, 1);
    EXPECT_EQ(silent.lastCode, -1);  // as a transfer still queued then is told
    EXPECT_EQ(silent.message, "download stopped");
    EXPECT_FALSE(exists(target("/silent/quit")));
}

// More pictures asked at once than the http worker queues (a board full of pictures): the
// request that waits for queue space must not hold what the worker needs to drain it.
TEST_F(Downloader, MorePicturesThanTheWorkerQueuesAreAllFetched) {
    constexpr int kPictures = Brush2::BrushOperationThread::kQueueCapacity + 10;
    std::vector<Waiter> waiters(kPictures + 1);
    std::atomic<bool> asked{false};
    std::thread requester([&] {
        get(waiters[0], "/slowpic/gate");  // holds the worker while the queue fills
        for (int i = 1; i <= kPictures; ++i) get(waiters[i], "/pic/many" + std::to_string(i));
        asked = true;
    });
    for (int i = 0; i < 300 && !asked; ++i) std::this_thread::sleep_for(100ms);
    if (!asked) {
        ADD_FAILURE() << "requests hung on a full http queue";
        std::fflush(stdout);
        delete server;  // not left running past the exit below
        std::_Exit(1);  // the downloader is deadlocked: nothing after this can run or exit
    }
    requester.join();
    for (int i = 0; i <= kPictures; ++i) {
        ASSERT_TRUE(waiters[i].waitTold()) << i;
        EXPECT_EQ(waiters[i].successes, 1) << i;
    }
}

// The io worker asks for a board's pictures while the http worker is held (pictures this
// participant cannot reach hold it for minutes each): asking never waits for the http queue, so
// the io worker stays free for the render thread, and every picture is fetched later, in order.
TEST_F(Downloader, TheIoWorkerNeverWaitsForAHeldHttpWorker) {
    constexpr int kPictures = Brush2::BrushOperationThread::kQueueCapacity + 10;
    std::mutex gateMutex;
    std::condition_variable gateCv;
    bool open = false;
    auto release = [&] {
        std::lock_guard l(gateMutex);
        open = true;
        gateCv.notify_all();
    };
    Brush2::BrushThreadManager::getHttpThread()->post([&] {
        std::unique_lock l(gateMutex);
        gateCv.wait(l, [&] { return open; });
    });
    std::vector<Waiter> waiters(kPictures);
    std::mutex orderMutex;
    std::vector<int> order;
    for (int i = 0; i < kPictures; ++i) {
        auto told = waiters[i].listener.onSuccess;
        waiters[i].listener.onSuccess = [&, i, told](const char* p) {
            {
                std::lock_guard l(orderMutex);
                order.push_back(i);
            }
            told(p);
        };
    }
    Brush2::BrushOperationThread* io = Brush2::BrushThreadManager::getIoThread();
    for (int i = 0; i < kPictures; ++i) io->post([&, i] { get(waiters[i], "/pic/held" + std::to_string(i)); });
    std::promise<void> marker;
    io->post([&] { marker.set_value(); });
    std::future<void> markerRan = marker.get_future();
    const bool ioFree = markerRan.wait_for(30s) == std::future_status::ready;
    release();  // also unwinds a stuck io worker, so a failure does not hang the suite
    if (!ioFree) markerRan.wait();
    EXPECT_TRUE(ioFree) << "the io worker waits for room in the held http worker's queue";
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_TRUE(waiters[i].waitTold()) << i;
        EXPECT_EQ(waiters[i].successes, 1) << i;
    }
    std::vector<int> asked(kPictures);
    for (int i = 0; i < kPictures; ++i) asked[i] = i;
    std::lock_guard l(orderMutex);
    EXPECT_EQ(order, asked);
}
