#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <set>
#include <tuple>
#include <vector>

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

// A shape's last frame as a host reports it: view pixels, unturned, and its turn.
struct Frame {
    float left = 0, top = 0, width = 0, height = 0, degrees = 0;
    float cx() const { return left + width / 2; }
    float cy() const { return top + height / 2; }
};
std::optional<Frame> frameOf(Host& host, const std::string& id)
{
    host.send("frame " + id);
    const std::optional<std::string> line = host.expect("FRAME ");
    Frame f;
    std::istringstream in(line.value_or("-"));
    if (!(in >> f.left >> f.top >> f.width >> f.height >> f.degrees)) return std::nullopt;
    return f;
}
std::string describe(const std::optional<Frame>& f)
{
    if (!f) return "(none)";
    std::ostringstream out;
    out << f->left << ", " << f->top << " " << f->width << " x " << f->height << " turned " << f->degrees;
    return out.str();
}

// The host's "path" command: a press at the first point, moves, a release at the last.
std::string path(const std::vector<std::pair<float, float>>& points)
{
    std::ostringstream out;
    out << "path";
    for (const auto& [x, y] : points) out << " " << x << " " << y;
    return out.str();
}

// A rectangle drawn on one host, turned by its rotation handle and dragged there arrives on the
// other host with its own size and angle, where it was let go.
TEST(RoadTest, ATurnedShapeDraggedOnOneHostArrivesUndistortedOnTheOther)
{
    const QString root = ZUV_SOURCE_DIR "/resources/sketchsdk_runtime";
    Host a({"server", root});
    ASSERT_TRUE(a.started());
    auto port = a.expect("PORT ");
    ASSERT_TRUE(port && std::stoi(*port) > 0);
    Host b({"client", root, QString::fromStdString(*port)});
    ASSERT_TRUE(b.started());
    ASSERT_TRUE(b.expect("CONNECTED"));
    b.send("sync");
    ASSERT_TRUE(b.expect("OK"));

    a.send("rect 200 150 300 210");
    ASSERT_TRUE(a.expect("OK"));
    a.send("shapes");
    const std::string id = a.expect("SHAPES ").value_or("");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(id.find(','), std::string::npos) << id;
    a.send("select");
    ASSERT_TRUE(a.expect("OK"));
    const std::optional<Frame> drawn = frameOf(a, id);
    ASSERT_TRUE(drawn);
    const float cx = drawn->cx(), cy = drawn->cy();
    a.send(path({{cx, cy}, {cx, cy}}));  // a click selects it
    ASSERT_TRUE(a.expect("OK"));
    // The rotation handle stands 42 view pixels above the middle of the top edge; it is turned 60
    // degrees clockwise around the centre in steps of 20.
    const float hy = drawn->top - 42 - cy;
    std::vector<std::pair<float, float>> turn{{cx, cy + hy}};
    for (int k = 1; k <= 3; ++k) {
        const double r = 20.0 * k * 3.14159265358979 / 180;
        turn.emplace_back(cx - std::sin(r) * hy, cy + std::cos(r) * hy);
    }
    turn.push_back(turn.back());
    a.send(path(turn));
    ASSERT_TRUE(a.expect("OK"));
    a.send(path({{cx, cy}, {cx + 40, cy + 20}, {cx + 80, cy + 40}, {cx + 80, cy + 40}}));
    ASSERT_TRUE(a.expect("OK"));
    const std::optional<Frame> sent = frameOf(a, id);
    ASSERT_TRUE(sent);
    EXPECT_NEAR(sent->degrees, 60, 0.5) << describe(sent);
    EXPECT_NEAR(sent->width, drawn->width, 0.5) << describe(sent);
    EXPECT_NEAR(sent->height, drawn->height, 0.5) << describe(sent);
    EXPECT_NEAR(sent->cx(), cx + 80, 0.5) << describe(sent);

    // The other board reports the shape once it takes the drag's release, on its render thread:
    // read again until it stands where the drag left it.
    std::optional<Frame> arrived;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        arrived = frameOf(b, id);
        if ((arrived && std::fabs(arrived->cx() - sent->cx()) < 0.5 && std::fabs(arrived->cy() - sent->cy()) < 0.5) ||
            timer.elapsed() >= 20000)
            break;
        QThread::msleep(100);
    }
    ASSERT_TRUE(arrived) << "the other board never reported the shape";
    EXPECT_NEAR(arrived->cx(), sent->cx(), 0.5) << describe(arrived);
    EXPECT_NEAR(arrived->cy(), sent->cy(), 0.5) << describe(arrived);
    EXPECT_NEAR(arrived->width, sent->width, 0.5) << describe(arrived) << " sent " << describe(sent);
    EXPECT_NEAR(arrived->height, sent->height, 0.5) << describe(arrived) << " sent " << describe(sent);
    EXPECT_NEAR(arrived->degrees, sent->degrees, 0.05) << describe(arrived);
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
