#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <atomic>
#include <future>
#include <thread>
#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/shape/ImageShape.h"

using namespace Brush2;

namespace {

struct TempFiles {
    TempFiles()
    {
        char pattern[] = "/tmp/zuv-image-XXXXXX";
        dir = mkdtemp(pattern);
        picture = dir + "/a.png";
        FILE* f = std::fopen(picture.c_str(), "w");
        std::fputs("png", f);
        std::fclose(f);
        fifo = dir + "/pipe";
        mkfifo(fifo.c_str(), 0600);
    }
    ~TempFiles()
    {
        unlink(picture.c_str());
        unlink(fifo.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, picture, fifo;
};

// Counts the requests; answers none.
struct CountingDownloader : IDownloader {
    unsigned long download(const char*, const char*, const char*, const char*, DownloadListener*) override
    {
        return ++downloads;
    }
    unsigned long upload(const char*, const char*, const char*, const char*, UploadListener*) override
    {
        ++uploads;
        return 0;
    }
    void cancel_download(unsigned long) override {}
    void pause_download(unsigned long) override {}
    void resume_download(unsigned long) override {}
    void cancel_upload(unsigned long) override {}
    void pause_upload(unsigned long) override {}
    void resume_upload(unsigned long) override {}
    const char* get_download_dir(const char*) override { return "/tmp/"; }
    void set_download_dir(const char*) override {}
    std::atomic<int> downloads{0}, uploads{0};
};

// Keeps the upload's listener, for the test to report the transfer as the downloader would.
struct ReportingDownloader : CountingDownloader {
    unsigned long upload(const char*, const char*, const char*, const char*, UploadListener* l) override
    {
        listener = l;
        return 1;
    }
    std::atomic<UploadListener*> listener{nullptr};
};

void drainIo()
{
    std::promise<void> ran;
    BrushThreadManager::getIoThread()->post([&] { ran.set_value(); });
    ran.get_future().wait();
}

int replacements(BrushView& view)
{
    const BrushProto::EventHistory history = view.getEventHistory();
    int n = 0;
    for (const BrushProto::Event& e : history.events()) n += e.eventtype() == TOOL_IMAGE_REPLACE;
    return n;
}

}  // namespace

// A finished upload is reported on the transfer's thread; the replacement it makes (kept in the
// history and sent to the peers) is made on the render thread, which owns the page and history.
TEST(Image, AnUploadIsReportedThroughTheRenderThread)
{
    TempFiles files;
    test::ViewPage view(330);
    view.view->getGlobalProperty()->saveEventHistory = true;
    ReportingDownloader downloader;
    std::shared_ptr<ImageShape> local;
    test::onRender([&] {
        view.view->setDownloader(&downloader);
        local = std::make_shared<ImageShape>(view.context());
        local->init(Point(0, 0), Point(10, 10), 1, 1, "file://" + files.picture, true, true);
    });
    drainIo();
    ASSERT_NE(downloader.listener.load(), nullptr);
    std::promise<void> release, entered;
    RenderThread::get()->post([&] {
        entered.set_value();
        release.get_future().wait();
    });
    entered.get_future().wait();
    std::thread([&] { downloader.listener.load()->onSuccess("https://example.invalid/up.png"); }).join();
    drainIo();
    EXPECT_EQ(replacements(*view.view), 0);  // not on the transfer's thread
    release.set_value();
    test::onRender([] {});
    drainIo();
    EXPECT_EQ(replacements(*view.view), 1);
    test::onRender([&] {
        local.reset();
        view.view->setDownloader(nullptr);
    });
}

// An upload still running when its board ends is reported later, on the transfer's thread: the
// report must reach neither the ended view (run under ASan) nor the board that took its id.
TEST(Image, AnUploadReportedAfterItsViewEndedReachesNothingOfIt)
{
    TempFiles files;
    ReportingDownloader downloader;
    for (bool succeeded : {true, false}) {
        downloader.listener = nullptr;
        auto view = std::make_unique<test::ViewPage>(340);
        std::shared_ptr<ImageShape> local;
        test::onRender([&] {
            view->view->setDownloader(&downloader);
            local = std::make_shared<ImageShape>(view->context());
            local->init(Point(0, 0), Point(10, 10), 1, 1, "file://" + files.picture, true, true);
        });
        drainIo();
        ASSERT_NE(downloader.listener.load(), nullptr);
        test::onRender([&] { local.reset(); });
        view.reset();
        // The next meeting's board takes the same business id and keeps its history.
        test::ViewPage next(340);
        next.view->getGlobalProperty()->saveEventHistory = true;
        std::thread([&] {
            if (succeeded)
                downloader.listener.load()->onSuccess("https://example.invalid/up.png");
            else
                downloader.listener.load()->onFail(1, "gone");
        }).join();
        test::onRender([] {});
        drainIo();
        EXPECT_EQ(replacements(*next.view), 0);
    }
}

// A picture's io task that runs after its page was deleted (the shape still held, as by a
// copy or an undo step) must not walk the deleted page to find the downloader (run under ASan).
TEST(Image, IoTaskAfterItsPageWasDeletedReadsNothingOfThePage)
{
    TempFiles files;
    test::ViewPage view(320);
    CountingDownloader downloader;
    std::shared_ptr<ImageShape> remote, local;
    test::onRender([&] {
        view.view->setDownloader(&downloader);
        ASSERT_TRUE(view.view->addPage(2, EVENT_SOURCE_LOCAL));
        BrushContext* second = view.view->getPage(2)->getLocalContext();
        remote = std::make_shared<ImageShape>(second);
        remote->init(Point(0, 0), Point(10, 10), 1, 1, "http://127.0.0.1:9/a.png", false, false);
        local = std::make_shared<ImageShape>(second);
        // The io thread is held until the page is gone.
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        BrushThreadManager::getIoThread()->post([held] { held.wait(); });
        remote->rebuild();
        remote->onDraw();  // queues the download
        local->init(Point(0, 0), Point(10, 10), 1, 1, "file://" + files.picture, true, true);  // the upload
        ASSERT_TRUE(view.view->delPage(2, EVENT_SOURCE_LOCAL));
        release.set_value();
    });
    test::onRender([] {});
    std::promise<void> ran;
    BrushThreadManager::getIoThread()->post([&] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_EQ(downloader.downloads.load(), 1);
    EXPECT_EQ(downloader.uploads.load(), 1);
    test::onRender([&] {
        remote.reset();
        local.reset();
        view.view->setDownloader(nullptr);
    });
}

TEST(Image, AddressesDecideWhatIsOpened)
{
    TempFiles files;
    struct Case {
        std::string url;
        bool localFiles;
        std::string imagePath;
        bool pending;
    } cases[] = {
        {"file://" + files.picture, true, "file:" + files.picture, false},
        {"file://" + files.picture, false, "", false},  // someone else's picture: never opened
        {"FILE://" + files.picture, true, "", true},    // upper case: a remote address
        {"", true, "", true},
        {"file://", true, "", false},
        {"file://" + files.fifo, true, "", false},  // not a regular file: refused without blocking
        {"file://" + files.dir + "/missing.png", true, "", false},
        {"https://example.invalid/p.png", false, "", true},
    };
    for (const Case& c : cases) {
        test::Page page;
        ImageShape image(page.context());
        image.init(Point(0, 0), Point(100, 50), 1, 1, c.url, false, c.localFiles);
        EXPECT_EQ(image.getUrl(), c.url);
        EXPECT_EQ(image.getImagePath(), c.imagePath) << c.url;
        EXPECT_EQ(image.getDownloadPending(), c.pending) << c.url;
    }
}

TEST(Image, ReadBackNeverOpensLocalFilesOfAPeer)
{
    TempFiles files;
    test::Page page;
    ImageShape image(page.context());
    image.init(Point(0, 0), Point(100, 50), 1, 1, "file://" + files.picture, false, true);
    BrushProto::Shape rec;
    image.serialize(rec);
    EXPECT_EQ(rec.GetExtension(BrushProto::imageShape).url(), "file://" + files.picture);
    ImageShape back(page.context());
    EXPECT_TRUE(back.deserialize(rec));  // a received page: no project is being opened
    EXPECT_EQ(back.getUrl(), "file://" + files.picture);
    EXPECT_EQ(back.getImagePath(), "");
    ImageShape plain(page.context());
    BrushProto::Shape bare;
    bare.set_shapetype(1003);
    EXPECT_TRUE(plain.deserialize(bare));
    EXPECT_EQ(plain.getUrl(), "");
    EXPECT_TRUE(image.getEnableEraser());
}

TEST(Image, DrawingPassDropsAnAddressWithoutADownloader)
{
    test::Page page;
    ImageShape image(page.context());
    image.init(Point(0, 0), Point(10, 10), 1, 1, "https://example.invalid/x.png", false, false);
    image.rebuild();
    image.onDraw();
    EXPECT_FALSE(image.getDownloadPending());
}

// A square turned 45 or 135 degrees has its diagonal corners one above the other: rebuilt from
// those corners alone, the one-unit minimum side stretched it on every reader.
TEST(Image, ReadBackKeepsATurnedPicture)
{
    test::Page page;
    for (float degrees : {30.0f, 45.0f, 135.0f}) {
        ImageShape image(page.context());
        image.init(Point(0, 0), Point(100, 100), 1, 1, "https://example.invalid/p.png", false, false);
        image.rotate(degrees);
        BrushProto::Shape rec;
        image.serialize(rec);
        ImageShape back(page.context());
        ASSERT_TRUE(back.deserialize(rec));
        const float* a = image.getMatrix()->getMatrix();
        const float* b = back.getMatrix()->getMatrix();
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-3) << degrees << " degrees, value " << i;
    }
}

// The address a peer's upload reports (1044), or an update gives, arrives after the picture was
// first drawn: the next drawing pass asks for it.
TEST(Image, AnAddressGivenAfterTheFirstPassIsAskedForInTheNext)
{
    test::Page page;
    ImageShape image(page.context());
    image.init(Point(0, 0), Point(10, 10), 1, 1, "", false, false);
    image.rebuild();
    image.onDraw();
    ASSERT_FALSE(image.getDownloadPending());
    image.setImageURL("https://example.invalid/x.png", false);
    EXPECT_TRUE(image.getDownloadPending());
    image.onDraw();
    EXPECT_FALSE(image.getDownloadPending());  // asked (this page has no downloader to answer)
}
