/*
 * Runs captures from start to end without a real screenshot tool and checks what the bridge hands
 * on. The tests start a capture through a CaptureMacBridge and play the tool's part by posting the
 * end notification from a worker thread; a picture comes back through captureEnded.
 * CaptureMac::shareInstance() is shared by all the tests, so SetUp gives it a fresh starter and
 * clears the capture folder before each one.
 */
#include <CaptureMac.h>
#include <gtest/gtest.h>
#include <system/NotificationCenter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using zuv::platform::NotificationCenter;

namespace {

QImage picture(QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Ends a capture from a worker thread, as the screenshot tool may.
void endCapture(const QImage& image)
{
    std::unique_ptr<QThread> worker(QThread::create([image] {
        QVariantMap info;
        // A null image leaves the "image" key out, which is how a cancelled capture is told from a
        // finished one.
        if (!image.isNull()) info.insert(QStringLiteral("image"), image);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(CaptureMac::kNotifyCaptureEnd), info);
    }));
    worker->start();
    // wait() returns when post() has returned, so the thread object can be destroyed. What is
    // queued for the main thread is still pending then, and the tests run the event loop to
    // receive it.
    worker->wait();
}

struct Fixture : ::testing::Test {
    QTemporaryDir home;
    QWidget chat;
    QList<QRgb> got;

    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QDir(CaptureMac::captureFolder()).removeRecursively();
        CaptureMac::shareInstance()->setStarter([] {});
    }
    void listen(CaptureMacBridge& bridge)
    {
        // The picture is 8 by 6 and of one colour, so the pixel at (2, 2) is enough to tell which
        // picture came.
        QObject::connect(&bridge, &CaptureMacBridge::captureEnded,
                         [this](QPixmap& p) { got << p.toImage().pixel(2, 2); });
    }
};

TEST_F(Fixture, PictureArrivesAndTheFileIsGone)
{
    CaptureMacBridge bridge(&chat);
    listen(bridge);
    bridge.startCapture();
    endCapture(picture(Qt::green));
    endCapture(picture(Qt::blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 30000));
    EXPECT_EQ(got, (QList<QRgb>{QColor(Qt::green).rgb(), QColor(Qt::blue).rgb()}));
    const QString folder = CaptureMac::captureFolder();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    EXPECT_FALSE(QFile::exists(folder + "/capture"));
}

TEST_F(Fixture, CancelledOrFailedCapturesDeliverNothing)
{
    CaptureMacBridge bridge(&chat);
    listen(bridge);
    bridge.startCapture();
    endCapture(QImage());
    // A file where the folder should be: the write fails.
    QDir().mkpath(QFileInfo(CaptureMac::captureFolder()).path());
    QFile blocker(CaptureMac::captureFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    endCapture(picture(Qt::red));
    // There is no signal to wait for when nothing should arrive, so the event loop runs for a
    // fixed time in which a wrong delivery would show.
    QTest::qWait(100);
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(Fixture, OnlyTheLastBridgeHearsAndAGoneOneNothing)
{
    CaptureMacBridge first(&chat);
    listen(first);
    auto second = std::make_unique<CaptureMacBridge>(&chat);
    int secondGot = 0;
    QObject::connect(second.get(), &CaptureMacBridge::captureEnded, [&](QPixmap&) { ++secondGot; });
    first.startCapture();
    second->startCapture();
    endCapture(picture(Qt::green));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondGot == 1; }, 30000));
    EXPECT_TRUE(got.isEmpty());

    second->startCapture();
    endCapture(picture(Qt::green));
    second.reset();  // before the end reaches the main thread
    QTest::qWait(100);
    // The shared instance outlives the bridges, so a destroyed bridge must not stay registered as
    // its callback.
    EXPECT_EQ(CaptureMac::shareInstance()->callback(), nullptr);
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(Fixture, WithoutAToolTheCaptureEndsCancelled)
{
    CaptureMac::shareInstance()->setStarter(nullptr);
    CaptureMacBridge bridge(&chat);
    listen(bridge);
    bridge.startCapture();
    QTest::qWait(50);
    EXPECT_TRUE(got.isEmpty());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("capture-test");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
