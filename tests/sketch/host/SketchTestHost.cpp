// A small whiteboard host for the two-participant road: it links libSketchSdk and Qt after QuaZip,
// as ZUVMeeting does (its updater unpacks with QuaZip), joins a peer through the demonstration
// transport on 127.0.0.1 (or, as a peer, is handed packets) and takes commands on stdin:
// "stroke X Y", "strokes N", "rect X1 Y1 X2 Y2", "select", "path X Y X Y ...", "frame ID", "page",
// "pages", "shapes", "lines", "sync", "packet BASE64", "save PATH", "savezip PATH", "openzip PATH",
// "recv", "quit". It answers on stdout, one line each.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sdk/BrushEvent.h"
#include "sdk/BrushV2NetDemo.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SketchSdk.h"

namespace {

std::atomic<int> g_received{0};

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class Events : public BrushV2EventDelegate {
public:
    void onRecvNetData() override { g_received.fetch_add(1); }
};

// The ids of every shape the whiteboard reported, local and remote, and the last frame of each.
class Shapes : public BrushV2ShapeDelegate {
public:
    void onShapeChanged(const BrushV2ShapeInfo& info, bool) override
    {
        std::lock_guard lock(mutex);
        if (info.shapeId.isEmpty()) return;
        ids.insert(info.shapeId.toStdString());
        if (info.operationType != 4) frames[info.shapeId.toStdString()] = {info.rect, info.degrees};
    }
    // "left top width height degrees" in view pixels, unturned, or "-" for a shape never reported.
    std::string frame(const std::string& id)
    {
        std::lock_guard lock(mutex);
        auto it = frames.find(id);
        if (it == frames.end()) return "-";
        const QRectF& r = it->second.first;
        std::ostringstream out;
        out << r.left() << " " << r.top() << " " << r.width() << " " << r.height() << " " << it->second.second;
        return out.str();
    }
    std::string list()
    {
        std::lock_guard lock(mutex);
        std::string out;
        for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
        return out;
    }
    std::mutex mutex;
    std::set<std::string> ids;
    std::map<std::string, std::pair<QRectF, float>> frames;
};

void stroke(BrushV2View& view, float x, float y)
{
    view.postToolEvent(BrushToolEvent(1002, 0, 0, 0, 0, ""));
    const struct {
        uint64_t type;
        float dx;
    } samples[] = {{2001, 0}, {2002, 10}, {2002, 20}, {2002, 30}, {2003, 40}};
    for (const auto& s : samples) {
        BrushMotionEvent e(s.type);
        e.x = x + s.dx;
        e.y = y + s.dx / 2;
        e.pressure = 1;
        view.postMotionEvent(e);
    }
}

// A pointer gesture through the points: a press at the first, moves, a release at the last.
void gesture(BrushV2View& view, const std::vector<std::pair<float, float>>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        BrushMotionEvent e(i == 0 ? 2001 : i + 1 == points.size() ? 2003 : 2002);
        e.x = points[i].first;
        e.y = points[i].second;
        e.pressure = 1;
        view.postMotionEvent(e);
    }
}

// Returns once the board has taken everything posted before: a query answers behind them.
bool settle(BrushV2View& view)
{
    auto answer = std::make_shared<std::promise<void>>();
    view.postToolEvent(BrushToolEvent(1022, 0, 0, 0, 0, ""), {},
                       [answer](const BrushResultValue&) { answer->set_value(); });
    return answer->get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        say("usage: sketch_test_host server|client|peer RESOURCE_ROOT [PORT|BUSINESS_ID]");
        return 2;
    }
    const std::string role = argv[1];
    auto config = std::make_shared<SdkConfig>();
    config->rootResDir = argv[2];
    SketchSdk* sdk = SketchSdk::get();
    sdk->initSdk(config);

    const bool server = role == "server", peer = role == "peer";
    // A peer has no transport: a meeting's packets are handed to it ("packet"), for its business id.
    const int business = peer && argc > 3 ? std::atoi(argv[3]) : 7;
    std::shared_ptr<BrushV2View> view =
        sdk->newBrushView(server ? "host-A" : (peer ? "host-P" : "host-B"), business, true, 1800, 1000);
    if (!view) return 3;
    auto events = std::make_shared<Events>();
    view->setBrushEventDelegate(events);
    auto shapes = std::make_shared<Shapes>();
    view->setBrushV2ShapeDelegate(shapes);
    QWidget parent;
    parent.resize(900, 500);
    BrushV2Window* window = sdk->newBrushWindow(QRect(0, 0, 900, 500));
    window->setParent(&parent);
    parent.show();
    if (!sdk->bindWindow(view, window)) return 4;
    view->postToolEvent(BrushToolEvent(6040, 1, 0, 0, 0, ""));

    std::shared_ptr<BrushV2NetDemo> demo = BrushV2NetDemo::shareInstance();
    if (server) {
        view->setIsServer(true);
        demo->startServer(0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (demo->listenPort() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        say("PORT " + std::to_string(demo->listenPort()));
    } else if (peer) {
        say("READY");
    } else {
        if (argc < 4) return 2;
        demo->connectServer("127.0.0.1", std::atoi(argv[3]), [](bool) { say("CONNECTED"); });
    }

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "stroke") {
            float x = 0, y = 0;
            in >> x >> y;
            stroke(*view, x, y);
            say("OK");
        } else if (command == "strokes") {
            // Many short strokes posted at once in two rows along the top of the page, as a long class leaves
            // them; answers once the board has taken all of them, with its count of lines.
            int n = 0;
            in >> n;
            for (int i = 0; i < n; ++i)
                stroke(*view, 20.0f + float(i % 40) * 44.0f, 20.0f + float((i / 40) % 2) * 22.0f);
            auto answer = std::make_shared<std::promise<std::string>>();
            view->postToolEvent(BrushToolEvent(1022, 0, 0, 0, 0, ""), {},
                                [answer](const BrushResultValue& r) { answer->set_value(r.str); });
            auto got = answer->get_future();
            const bool done = got.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
            const QJsonArray lines =
                QJsonDocument::fromJson(QByteArray::fromStdString(done ? got.get() : std::string()))
                    .object().value("data").toArray();
            say("STROKES " + std::to_string(done ? int(lines.size()) : -1));
        } else if (command == "rect") {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            in >> x1 >> y1 >> x2 >> y2;
            view->postToolEvent(BrushToolEvent(1004, 0, 0, 0, 0, ""));
            gesture(*view, {{x1, y1}, {x2, y2}, {x2, y2}});
            say(settle(*view) ? "OK" : "BUSY");
        } else if (command == "select") {
            view->postToolEvent(BrushToolEvent(1001, 0, 0, 0, 0, ""));
            say(settle(*view) ? "OK" : "BUSY");
        } else if (command == "path") {
            std::vector<std::pair<float, float>> points;
            float x = 0, y = 0;
            while (in >> x >> y) points.emplace_back(x, y);
            gesture(*view, points);
            say(settle(*view) ? "OK" : "BUSY");
        } else if (command == "frame") {
            std::string id;
            in >> id;
            say("FRAME " + shapes->frame(id));
        } else if (command == "packet") {
            // One packet as the meeting carries it, in Base64, from no named sender.
            std::string base64;
            in >> base64;
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
            sdk->recvData("", bytes.constData(), int(bytes.size()));
            say("OK");
        } else if (command == "sync") {
            view->startNetworkSync(0);
            say("OK");
        } else if (command == "save") {
            std::string path;
            in >> path;
            BrushResultValue r = view->sendEventObtainReslut(BrushToolEvent(6001, 0, 0, 0, 0, path));
            say("SAVED " + std::to_string(r.intData1));
        } else if (command == "page") {
            view->postToolEvent(BrushToolEvent(1027, 0, 0, 0, 0, ""));
            say("OK");
        } else if (command == "pages") {
            BrushResultValue r = view->sendEventObtainReslut(BrushEvent(1030));
            say("PAGES " + std::to_string(r.intData2));
        } else if (command == "savezip") {
            // The library's snapshot writer, whose files the meeting's late joiners load.
            std::string path;
            in >> path;
            auto answer = std::make_shared<std::promise<int>>();
            view->postToolEvent(BrushToolEvent(6036, 0, 0, 0, 0, path), {},
                                [answer](const BrushResultValue& r) { answer->set_value(r.intData1); });
            auto got = answer->get_future();
            const bool done = got.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            say("ZIPPED " + std::to_string(done ? got.get() : -1));
        } else if (command == "openzip") {
            std::string path;
            in >> path;
            auto answer = std::make_shared<std::promise<int>>();
            view->postToolEvent(BrushToolEvent(6037, 0, 0, 0, 0, path), {},
                                [answer](const BrushResultValue& r) { answer->set_value(r.intData1); });
            auto got = answer->get_future();
            const bool done = got.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            say("OPENED " + std::to_string(done ? got.get() : -1));
        } else if (command == "lines") {
            // The library's own read-back: the points of the page's free lines as JSON.
            auto answer = std::make_shared<std::promise<std::string>>();
            view->postToolEvent(BrushToolEvent(1022, 0, 0, 0, 0, ""), {},
                                [answer](const BrushResultValue& r) { answer->set_value(r.str); });
            auto got = answer->get_future();
            const bool done = got.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            say("LINES " + (done ? got.get() : std::string("-")));
        } else if (command == "shapes") {
            say("SHAPES " + shapes->list());
        } else if (command == "recv") {
            say("RECV " + std::to_string(g_received.load()));
        } else if (command == "quit") {
            app.quit();
        }
    });
    const int rc = app.exec();
    demo->stop();
    sdk->unbindWindow(window);
    sdk->deleteBrushWindow(window);
    window->destory();
    sdk->deleteBrushView(view);
    sdk->terminal();
    return rc;
}
