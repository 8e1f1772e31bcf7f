/*
 * Runs the real downloader against a local picture server and checks what reaches an ImageShape.
 * Shapes are created, drawn and released through test::onRender, while the transfer goes on
 * elsewhere, so the test thread polls with a deadline for the result. One test follows a picture
 * until it is drawn; the other drops the shape during the transfer and reads the log to see that
 * the request was cancelled. A server that could not start reports port 0, which stops the test at
 * once.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ViewFixture.h"
#include "brush2/shape/ImageShape.h"
#include "downloader/BrushHttpDownloader.h"
#include "icore/BrushLog.h"

using namespace Brush2;
using namespace std::chrono_literals;

namespace {

// The downloader tests' picture server (python3, a free loopback port).
class PictureServer {
public:
    // Starts the script as a child process and reads the port it prints from a pipe. Without the
    // environment variable, or when a step fails, the port stays 0.
    PictureServer()
    {
        const char* script = std::getenv("SKETCH_PICTURE_SERVER");
        int out[2];
        if (!script || pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execlp("python3", "python3", script, static_cast<char*>(nullptr));
            // If python3 cannot be started, the child must end here; otherwise it would go on as a
            // second copy of the test program.
            _exit(127);
        }
        // The parent has to close its own write end, or the read below would not see the end of
        // the pipe when the child dies without printing a port.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        if (f && std::fscanf(f, "%d", &m_port) != 1) m_port = 0;
        if (f) std::fclose(f);
    }
    ~PictureServer()
    {
        // The guard matters: kill() with the initial -1 would signal every process the user may
        // signal. waitpid then reaps the child.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// The lines the image shapes log, from any thread.
class ImageLog : public AbsLogOut {
public:
    ImageLog() { BrushLog::setLogOut(this); }
    ~ImageLog() override { BrushLog::setLogOut(nullptr); }
    void print(int, const char* tag, const char* fmt, va_list args) override
    {
        if (std::string(tag) != "ImageShape") return;
        // Longer lines are cut to 1023 characters, so has() can look for text near the start of a
        // message.
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        std::lock_guard lock(m_mutex);
        m_lines.push_back(buf);
    }
    void setLogLevel(int) override {}
    bool has(const std::string& part)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct DownloadPage : test::ViewPage {
    explicit DownloadPage(int id) : test::ViewPage(id)
    {
        char pattern[] = "/tmp/zuv-dl-XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        downloader->set_download_dir(folder.c_str());
        test::onRender([&] { view->setDownloader(downloader); });
    }
    ~DownloadPage()
    {
        // Runs before the ViewPage base is torn down, so the view still exists. The downloader is
        // a singleton that outlives it, hence it is detached before the folder goes.
        test::onRender([&] { view->setDownloader(nullptr); });
        std::string cmd = "rm -rf '" + folder + "'";
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }
    std::string folder;
    BrushHttpDownloader* downloader = BrushHttpDownloader::getInstance();
};

}  // namespace

// A remote picture is fetched on the io thread and shown through a task posted back.
TEST(ImageDownload, RemotePictureArrivesAndIsDrawn)
{
    PictureServer server;
    ASSERT_GT(server.port(), 0);
    DownloadPage page(310);
    std::shared_ptr<ImageShape> image;
    test::onRender([&] {
        image = std::make_shared<ImageShape>(page.context());
        image->init(Point(0, 0), Point(100, 50), 1, 1, server.url("/pic/a.png"), false, false);
        page.scene()->addShape(image, false);
        image->rebuild();
        image->onDraw();  // asks the downloader
        // Pending turns false once the address has been handed over, not when the picture arrives.
        EXPECT_FALSE(image->getDownloadPending());
    });
    std::string path;
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         path.empty() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(50ms);
        // The path is read on the render thread, where the posted answer sets it, so no lock is
        // needed.
        test::onRender([&] { path = image->getImagePath(); });
    }
    ASSERT_FALSE(path.empty());
    // rfind with position 0 is a prefix test: the file must lie in this page's own folder.
    EXPECT_EQ(path.rfind(page.folder, 0), 0u);
    test::onRender([&] {
        // Discards earlier calls, so the quad found below comes from this drawing pass.
        page.log.take();
        image->onDraw();
        std::vector<std::string> calls = page.log.take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "quad.vertex(100,50,1,1)"), calls.end());
        page.scene()->removeShape(image);
        image.reset();
    });
}

// A shape that goes while its picture is on the way gets nothing: its request is cancelled
// and no late answer reaches it (run under ASan).
TEST(ImageDownload, ShapeDestroyedMidDownloadGetsNoUpdate)
{
    PictureServer server;
    ASSERT_GT(server.port(), 0);
    // Declared before the page and so destroyed after it: lines logged while the page closes still
    // find their sink.
    ImageLog log;
    DownloadPage page(311);
    std::shared_ptr<ImageShape> image;
    test::onRender([&] {
        image = std::make_shared<ImageShape>(page.context());
        image->init(Point(0, 0), Point(10, 10), 1, 1, server.url("/slowpic/b.png"), false, false);
        image->rebuild();
        image->onDraw();
    });
    std::this_thread::sleep_for(500ms);  // the transfer is running
    test::onRender([&] { image.reset(); });
    // The request is cancelled, then nothing comes past the server's answer after 2 s.
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !log.has("error_code = -100") && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(log.has("error_code = -100"));
    // With the 500 ms above this makes 3 s since the request, past the 2 s answer; the empty
    // render task then lets anything already posted run before the check.
    std::this_thread::sleep_for(2500ms);
    test::onRender([] {});
    EXPECT_FALSE(log.has("ImageShape::updateImage"));
}
