#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <set>
#include <tuple>

#include "BrushEvent.pb.h"

namespace {

// One host process driven line by line.
class Host {
public:
    explicit Host(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(ZUV_TESTBIN "/sketch_test_host", args);
    }
    ~Host()
    {
        if (m_process.state() != QProcess::NotRunning) {
            send("quit");
            if (!m_process.waitForFinished(10000)) m_process.kill();
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    void send(const std::string& line) { m_process.write((line + "\n").c_str()); }
    // The next line starting with prefix (the rest of it), or nothing within the time.
    std::optional<std::string> expect(const std::string& prefix, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            while (m_process.canReadLine()) {
                const std::string line = m_process.readLine().trimmed().toStdString();
                if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
            }
            if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning) break;
        }
        return std::nullopt;
    }
    int received()
    {
        send("recv");
        auto n = expect("RECV ");
        return n ? std::stoi(*n) : -1;
    }
    int finish()
    {
        send("quit");
        m_process.waitForFinished(20000);
        return m_process.exitCode();
    }

private:
    QProcess m_process;
};

using Sample = std::tuple<int, float, float>;

std::set<Sample> strokesOf(const std::string& path, const std::string& context)
{
    BrushProto::EventHistory history;
    std::ifstream in(path, std::ios::binary);
    std::set<Sample> out;
    if (!in || !history.ParseFromIstream(&in)) return out;
    for (const BrushProto::Event& e : history.events())
        if (e.contextid() == context && e.eventtype() >= 2001 && e.eventtype() <= 2003 &&
            e.HasExtension(BrushProto::motionEvent)) {
            const BrushProto::MotionEvent& m = e.GetExtension(BrushProto::motionEvent);
            out.insert({e.eventtype(), m.x(), m.y()});
        }
    return out;
}

TEST(RoadTest, TwoHostsShareStrokesOverTheDemoTransport)
{
    QTemporaryDir dir;
    const QString root = ZUV_SOURCE_DIR "/resources/sketchsdk_runtime";
    Host a({"server", root});
    ASSERT_TRUE(a.started());
    auto port = a.expect("PORT ");
    ASSERT_TRUE(port && std::stoi(*port) > 0);
    // A draws before B exists: B gets it through the history it asks for.
    a.send("stroke 100 100");
    ASSERT_TRUE(a.expect("OK"));

    Host b({"client", root, QString::fromStdString(*port)});
    ASSERT_TRUE(b.started());
    ASSERT_TRUE(b.expect("CONNECTED"));
    b.send("sync");
    ASSERT_TRUE(b.expect("OK"));
    QElapsedTimer timer;
    timer.start();
    while (b.received() <= 0 && timer.elapsed() < 20000) QThread::msleep(100);
    ASSERT_GT(b.received(), 0);
    const int afterHistory = b.received();

    a.send("stroke 300 200");
    ASSERT_TRUE(a.expect("OK"));
    timer.restart();
    while (b.received() <= afterHistory && timer.elapsed() < 20000) QThread::msleep(100);
    EXPECT_GT(b.received(), afterHistory);

    const std::string pathA = dir.filePath("a.history").toStdString();
    const std::string pathB = dir.filePath("b.history").toStdString();
    a.send("save " + pathA);
    EXPECT_EQ(a.expect("SAVED "), std::optional<std::string>("1"));
    const std::set<Sample> drawn = strokesOf(pathA, "host-A");
    EXPECT_FALSE(drawn.empty());
    // A unit counted as received is taken by B's board later, on its render thread: B's history is
    // read again until it holds A's strokes, not once after a fixed pause a loaded machine outlasts.
    std::set<Sample> seen;
    timer.restart();
    for (;;) {
        b.send("save " + pathB);
        EXPECT_EQ(b.expect("SAVED "), std::optional<std::string>("1"));
        seen = strokesOf(pathB, "host-A");
        if (seen == drawn || timer.elapsed() >= 20000) break;
        QThread::msleep(100);
    }
    EXPECT_EQ(seen, drawn);
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(a.finish(), 0);
}

// A snapshot the library writes opens on another board in another process, which then holds the
// same lines, read back through the library's page data query.
TEST(RoadTest, SnapshotWrittenByOneHostOpensOnAnother)
{
    QTemporaryDir dir;
    const QString root = ZUV_SOURCE_DIR "/resources/sketchsdk_runtime";
    const std::string zip = dir.filePath("board.zip").toStdString();
    Host a({"server", root});
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(a.expect("PORT "));
    a.send("stroke 300 200");
    ASSERT_TRUE(a.expect("OK"));
    a.send("savezip " + zip);
    ASSERT_EQ(a.expect("ZIPPED "), std::optional<std::string>("1"));
    a.send("lines");
    const std::optional<std::string> written = a.expect("LINES ");
    ASSERT_TRUE(written && written->find("[[") != std::string::npos) << written.value_or("(none)");

    Host b({"server", root});
    ASSERT_TRUE(b.started());
    ASSERT_TRUE(b.expect("PORT "));
    b.send("openzip " + zip);
    EXPECT_EQ(b.expect("OPENED "), std::optional<std::string>("1"));
    b.send("lines");
    EXPECT_EQ(b.expect("LINES "), written);
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(a.finish(), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
