#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/render/RenderThread.h"

using namespace Brush2;
using test::Boards;
using test::drain;
using test::Recorder;

namespace {

MotionEvent motion(EventType code, float x, float y, int pointId = 1)
{
    return MotionEvent(code, x, y, pointId, 0, 0.5f);
}

std::string unit(int business, int code, const std::string& contextId, int sceneId = 0)
{
    BrushProto::Event e;
    e.set_versioncode(3);
    e.set_businessid(business);
    e.set_eventtype(code);
    e.set_contextid(contextId);
    e.set_sceneid(sceneId);
    return e.SerializeAsString();
}

std::string motionUnit(int business, int code, const char* contextId, float x, float y)
{
    BrushProto::Event e;
    e.ParseFromString(unit(business, code, contextId));
    auto* m = e.MutableExtension(BrushProto::motionEvent);
    m->set_x(x);
    m->set_y(y);
    return e.SerializeAsString();
}

// A unit whose frame holds a value that is no finite number one level below the top: a child
// frame of a frame update (8001), or the frame a pointer event (2002) or a text (7001) carries.
std::string nestedFrameUnit(int code, float bad)
{
    BrushProto::Event e;
    e.ParseFromString(unit(1, code, "ctx-B"));
    BrushProto::ShapeFrame* f = nullptr;
    if (code == 8001) f = e.MutableExtension(BrushProto::shapeEvent)->add_shapes()->add_shapes();
    if (code == 2002) f = e.MutableExtension(BrushProto::motionEvent)->add_shape2();
    if (code == 7001) f = e.MutableExtension(BrushProto::textEvent)->mutable_shape();
    f->set_shapeid("s");
    f->set_endy(bad);
    return e.SerializeAsString();
}

bool deliver(const std::string& client, const std::string& bytes)
{
    return SceneManager::getInstance()->recvData(client, bytes.data(), static_cast<int>(bytes.size()));
}

// Delivers a unit while the render queue is full and the task it runs waits for the registry
// lock: 1 accepted, 0 refused, -1 the delivery never came back (both threads stopped).
int deliverToAFullRenderQueue(const std::string& client, const std::string& bytes)
{
    std::promise<void> releaseRender;
    std::shared_future<void> renderGo = releaseRender.get_future().share();
    std::promise<void> renderStarted;
    auto* render = RenderThread::get();
    render->post([&, renderGo] {
        renderStarted.set_value();
        renderGo.wait();
        SceneManager::getInstance()->registerClient(1, "late");
    });
    renderStarted.get_future().wait();
    while (!render->isQueueFull()) render->post([] {});
    auto receiving = std::async(std::launch::async, [&] { return deliver(client, bytes); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    releaseRender.set_value();
    if (receiving.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the delivery from " << client << " never came back";
        return -1;
    }
    return receiving.get() ? 1 : 0;
}

// How many units of a code from a context reached its page from the network.
int netUnitsSeen(const std::string& context, int code)
{
    int n = 0;
    for (const test::Seen& s : Recorder::get().of(context))
        if (s.code == code && s.source == EVENT_SOURCE_NET) ++n;
    return n;
}

}  // namespace

// A stroke drawn on a view twice as wide as board 2's arrives there in board 2's canvas units,
// numbered 1, 2, 3, and its first unit is exactly these bytes.
TEST(TwoBoards, LocalStrokeArrivesOnTheOtherBoardInCanvasUnits)
{
    Boards boards;
    boards.a->setClock([] { return int64_t{100}; });
    boards.a->updateViewSize(2000, 1000, 1);  // canvas stays 1000 x 500, drawn at scale 2
    for (auto e : {motion(MOTION_DOWN, 400, 200), motion(MOTION_MOVE, 600, 300), motion(MOTION_UP, 800, 400)})
        boards.a->sendMotionEvent(&e, -1);
    drain();

    auto seen =
        Recorder::get().of("uuid-A");  // board 2's manager for A (board 1's own sees the local ones too)
    std::vector<test::Seen> remote;
    for (auto& s : seen)
        if (s.source == EVENT_SOURCE_NET) remote.push_back(s);
    ASSERT_EQ(remote.size(), 3u);
    const float want[3][2] = {{200, 100}, {300, 150}, {400, 200}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(remote[i].code, 2001 + i);
        EXPECT_EQ(remote[i].contextId, "uuid-A");
        EXPECT_NEAR(remote[i].x, want[i][0], 1e-3);
        EXPECT_NEAR(remote[i].y, want[i][1], 1e-3);
        EXPECT_EQ(remote[i].serial, static_cast<unsigned>(i + 1));
    }
    auto sent = boards.channel->sentCode(MOTION_DOWN);
    ASSERT_EQ(sent.size(), 1u);
    const unsigned char golden[] = {0x08, 0x03,                                   // version 3
                                    0x10, 0x64,                                   // time 100
                                    0x18, 0x00,                                   // page id 0
                                    0x20, 0xd1, 0x0f,                             // 2001
                                    0x2a, 0x06, 'u',  'u',  'i',  'd', '-', 'A',  // context id
                                    0x30, 0x01,                                   // business id 1
                                    0x38, 0x00, 0x40, 0x00,                       // session id, session type
                                    0x48, 0x01,                                   // serial number 1
                                    0xaa, 0x01, 0x13,                             // motion body, 19 bytes
                                    0x08, 0x00,                                   // dt 0
                                    0x15, 0xcd, 0xcc, 0x4c, 0x3e,                 // x 0.2 of the slide
                                    0x1d, 0xcd, 0xcc, 0x4c, 0x3e,                 // y 0.2
                                    0x25, 0x00, 0x00, 0x00, 0x3f,                 // pressure 0.5
                                    0x28, 0x01};                                  // pointer 1
    EXPECT_EQ(sent[0].bytes, std::string(reinterpret_cast<const char*>(golden), sizeof golden));
}

// A picture placed on a board with a slide lands at the same fraction of the canvas on a board
// with the same slide.
TEST(TwoBoards, PictureRoundTripWithASlide)
{
    Boards boards(true, true, 1000, 750);
    boards.a->setSlideSize(0, 0, 1000, 500);  // fitted: (0, 125) to (1000, 625) of the canvas
    boards.b->setSlideSize(0, 0, 1000, 500);
    Shape2dEvent picture(EventType(7101), false);
    Shape2dInfo info(500, 375, 700, 500, "p", "/tmp/p.png", 0, false, false, false, tagImageAlignType(0));
    picture.addShape(info);
    boards.a->postShape2dEvent(&picture, -1);
    drain();
    std::vector<test::Seen> remote;
    for (auto& s : Recorder::get().of("uuid-A"))
        if (s.source == EVENT_SOURCE_NET && s.code == 7101) remote.push_back(s);
    ASSERT_EQ(remote.size(), 1u);
    ASSERT_EQ(remote[0].picture.size(), 2u);
    EXPECT_NEAR(remote[0].picture[0], 0.5f, 1e-4);
    EXPECT_NEAR(remote[0].picture[1], 0.5f, 1e-4);
}

// Broadcasts and relays of the registry, on a channel that only records.
TEST(SceneManagerRoutes, BroadcastAndRelay)
{
    Boards boards(false);
    auto* manager = SceneManager::getInstance();
    const std::string bytes = unit(1, 1027, "ctx-B");

    manager->sendExclude(1, "", bytes.data(), static_cast<int>(bytes.size()), EventType(1027));
    auto sent = boards.channel->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].clientUuid, "");  // nobody registered: one call for everyone

    // A unit addressed to this board (its own id, as the host hands it on) lists no participant.
    EXPECT_TRUE(deliver("uuid-A", unit(1, 1027, "ctx-B")));
    drain();
    EXPECT_FALSE(manager->isRegisterClient(1, "uuid-A"));
    boards.channel->clear();
    manager->sendExclude(1, "", bytes.data(), static_cast<int>(bytes.size()), EventType(1027));
    ASSERT_EQ(boards.channel->sent().size(), 1u);
    EXPECT_EQ(boards.channel->sent()[0].clientUuid, "");  // still for everyone

    for (const char* c : {"A", "B", "C"}) manager->registerClient(1, c);
    manager->registerClient(1, "B");
    manager->registerClient(1, "");
    manager->registerClient(1, "uuid-A");
    EXPECT_EQ(manager->getClients(1), (std::vector<std::string>{"A", "B", "C"}));

    struct Case {
        bool server;
        std::vector<std::string> clients;
        std::vector<std::string> relayedTo;
    } cases[] = {
        {true, {"A", "B", "C"}, {"A", "C"}},
        {true, {"B"}, {}},
        {false, {"A", "B", "C"}, {}},
    };
    for (const Case& c : cases) {
        for (const std::string& id : manager->getClients(1)) manager->unregisterClient(1, id);
        for (const std::string& id : c.clients) manager->registerClient(1, id);
        boards.a->setIsServer(c.server);
        boards.channel->clear();
        const std::string from = unit(1, 1027, "ctx-B");
        EXPECT_TRUE(deliver("B", from));
        drain();
        std::vector<std::string> to;
        for (const auto& s : boards.channel->sentCode(1027)) {
            to.push_back(s.clientUuid);
            EXPECT_EQ(s.bytes, from);  // passed on byte for byte
        }
        EXPECT_EQ(to, c.relayedTo) << "server " << c.server << ", " << c.clients.size() << " clients";
    }

    boards.channel->clear();
    for (const std::string& id : manager->getClients(1)) manager->unregisterClient(1, id);
    manager->registerClient(1, "A");
    manager->sendExclude(1, "A", bytes.data(), static_cast<int>(bytes.size()), EventType(1027));
    EXPECT_TRUE(boards.channel->sent().empty());
    EXPECT_EQ(manager->createBrushView("x", 1, false, 0, 0), nullptr);  // one view per business id
    EXPECT_EQ(manager->getBrushView(1), boards.a);
}

// Units that no peer may send, and senders that speak for someone else, are refused before
// they reach the view or are relayed. A sender's binding ends with its offline notice.
TEST(SceneManagerRoutes, Refusals)
{
    Boards boards(false);
    auto* manager = SceneManager::getInstance();
    boards.a->setIsServer(true);
    const float inf = INFINITY;
    struct Case {
        const char* what;
        std::string client;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"null-free garbage", "B", std::string("\xff\xff\xff", 3), false},
        {"unknown whiteboard", "B", unit(7, 1027, "ctx-B"), false},
        {"in the view's own name", "B", unit(1, 1027, "uuid-A"), false},
        {"in the view's own name cut by a NUL", "B", unit(1, 1027, std::string("uuid-A\0x", 8)), false},
        {"page screenshot to a peer's path", "B", unit(1, 1032, "ctx-B"), false},
        {"page information", "B", unit(1, 1030, "ctx-B"), false},
        {"page data query", "B", unit(1, 1022, "ctx-B"), false},
        {"property query", "B", unit(1, 1033, "ctx-B"), false},
        {"text marker setting", "B", unit(1, 4002, "ctx-B"), false},
        {"local image command", "B", unit(1, 6025, "ctx-B"), false},
        {"local mask-layer command", "B", unit(1, 6016, "ctx-B"), false},
        {"background image command", "B", unit(1, 6044, "ctx-B"), false},
        {"history begin without a request", "B", unit(1, 5003, "ctx-B"), false},
        {"history end without a replay", "B", unit(1, 5004, "ctx-B"), false},
        {"coordinates not finite", "B", motionUnit(1, 2001, "ctx-B", inf, 1), false},
        {"coordinates not a number", "B", motionUnit(1, 2002, "ctx-B", 1, NAN), false},
        {"a frame update's child frame not finite", "B", nestedFrameUnit(8001, inf), false},
        {"a pointer event's frame not a number", "B", nestedFrameUnit(2002, NAN), false},
        {"a text frame not finite", "B", nestedFrameUnit(7001, -inf), false},
        {"first unit binds B to ctx-B", "B", unit(1, 1027, "ctx-B"), true},
        {"B again as ctx-B", "B", unit(1, 1027, "ctx-B"), true},
        {"B as someone else", "B", unit(1, 1027, "ctx-C"), false},
        {"C as itself", "C", unit(1, 1027, "ctx-C"), true},
        {"B's offline notice as someone else", "B", unit(1, 5002, "ctx-C"), false},
        {"B still bound to ctx-B", "B", unit(1, 1027, "ctx-D"), false},
        {"B goes offline", "B", unit(1, 5002, "ctx-B"), true},
        {"B back under another context", "B", unit(1, 1027, "ctx-D"), true},
        {"B then bound to that one", "B", unit(1, 1027, "ctx-B"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(deliver(c.client, c.bytes), c.accepted) << c.what;
    EXPECT_FALSE(manager->recvData("B", nullptr, 0));
    drain();
    EXPECT_FALSE(manager->isRegisterClient(7, "B"));
    EXPECT_EQ(boards.a->getPageCount(), 1);  // 1027 reaches the fake page state only
}

// A view in the middle of an accepted replay takes its own earlier events back; 5004 only ends
// it from the sender that began it; a replay that goes quiet ends by itself.
TEST(SceneManagerRoutes, ReplayGate)
{
    Boards boards(false);
    int64_t now = 1000;
    boards.a->setClock([&] { return now; });
    boards.a->startNetworkSync(NET_SYNC_FULL);
    drain();
    EXPECT_TRUE(deliver("S", unit(1, 5003, "ctx-S")));
    EXPECT_FALSE(deliver("X", unit(1, 5003, "ctx-X")));  // one sender per replay
    EXPECT_TRUE(deliver("S", unit(1, 1027, "uuid-A")));  // our own event coming back
    EXPECT_FALSE(deliver("X", unit(1, 1027, "uuid-A")));
    EXPECT_FALSE(deliver("X", unit(1, 5004, "ctx-X")));
    drain();
    EXPECT_EQ(boards.a->getSyncState(), 1);
    now += BrushView::kReplayStallMs + 1;
    // Stalled: the replay is over; it is ended through a render queue that may be full, never
    // under the registry lock the render thread wants.
    EXPECT_EQ(deliverToAFullRenderQueue("S", unit(1, 1027, "uuid-A")), 0);
    drain();
    EXPECT_EQ(boards.a->getSyncState(), 2);
    EXPECT_FALSE(boards.a->isSyncingHistory());
    EXPECT_FALSE(deliver("S", unit(1, 5003, "ctx-S")));  // no request outstanding any more
}

// Two requests sent before the first answer came get two replays of the same history: the second
// is taken in and ignored whole, not applied a second time on top of the first.
TEST(SceneManagerRoutes, ASecondReplayForASecondRequestIsIgnored)
{
    Boards boards(false);
    boards.a->startNetworkSync(NET_SYNC_FULL);
    boards.a->startNetworkSync(NET_SYNC_FULL);
    drain();
    for (int replay = 0; replay < 2; ++replay) {
        EXPECT_TRUE(deliver("S", unit(1, 5003, "ctx-S"))) << replay;
        EXPECT_TRUE(deliver("S", unit(1, 1027, "ctx-S"))) << replay;
        EXPECT_TRUE(deliver("S", unit(1, 5004, "ctx-S"))) << replay;
    }
    drain();
    EXPECT_EQ(boards.a->getSyncState(), 2);
    EXPECT_EQ(netUnitsSeen("ctx-S", 1027), 1);
    EXPECT_FALSE(deliver("S", unit(1, 5003, "ctx-S")));  // both requests answered
}

// The host's own catch-up, bracketed by its local 5003 and 5004, holds this participant's earlier
// events (a rejoin under the same user id): they are taken while the bracket is open, and only then.
TEST(SceneManagerRoutes, TheHostsReplayTakesBackOurOwnEvents)
{
    Boards boards(false);
    auto mark = [&](int code) {
        ToolEvent e(EventType(code), 0, 0, 0, 0, nullptr, nullptr);
        boards.a->postToolEvent(&e, -1);
    };
    mark(NET_EVENT_HISTORY_BEGIN);  // delivered at once after it, as the host's replay does
    EXPECT_TRUE(deliver("S", unit(1, 1027, "uuid-A")));
    EXPECT_TRUE(deliver("X", unit(1, 1027, "uuid-A")));
    mark(NET_EVENT_HISTORY_END);
    EXPECT_FALSE(deliver("S", unit(1, 1027, "uuid-A")));
    drain();
    EXPECT_EQ(boards.a->getSyncState(), 2);
    EXPECT_EQ(netUnitsSeen("uuid-A", 1027), 2);
}

// The stall check of a replay taken in batches looks at the clock once a batch, not at each of
// the several checks every unit makes; a replay that went quiet still ends at the next look,
// received unit or not.
TEST(SceneManagerRoutes, AReplayTakenInBatchesReadsTheClockOnceABatch)
{
    Boards boards(false);
    std::atomic<int64_t> now{1000};
    std::atomic<int> renderReads{0};
    boards.a->setClock([&] {
        if (RenderThread::get()->isRenderThread()) ++renderReads;
        return now.load();
    });
    boards.a->startNetworkSync(NET_SYNC_FULL);
    drain();
    ASSERT_TRUE(deliver("S", unit(1, 5003, "ctx-S")));
    drain();
    // The render thread holds its queue while the units come, so they wait as full batches.
    constexpr int kUnits = 4 * static_cast<int>(BrushView::kNetBatchMax);
    std::promise<void> release;
    RenderThread::get()->post([go = release.get_future().share()] { go.wait(); });
    const int before = renderReads.load();
    for (int i = 0; i < kUnits; ++i) ASSERT_TRUE(deliver("S", unit(1, 1027, "ctx-S")));
    release.set_value();
    drain();
    EXPECT_EQ(boards.a->getSyncState(), 1);
    EXPECT_LE(renderReads.load() - before, 4);

    now += BrushView::kReplayStallMs;
    EXPECT_TRUE(boards.a->isSyncingHistory());  // not yet: the timeout is the same
    now += 1;
    EXPECT_FALSE(boards.a->isSyncingHistory());
    EXPECT_EQ(boards.a->getSyncState(), 2);
}

// Waiting for space in a full queue never happens under the view mutex or the registry lock,
// which the io and render threads take.
TEST(SceneManagerRoutes, FullQueuesDoNotStopTheThreads)
{
    Boards boards(false);
    // io queue: a task that will want the view mutex, then filler until the queue is full.
    std::promise<void> releaseIo;
    std::shared_future<void> ioGo = releaseIo.get_future().share();
    std::promise<void> ioStarted;
    auto* io = BrushThreadManager::getIoThread();
    io->post([&, ioGo] {
        ioStarted.set_value();
        ioGo.wait();
        std::lock_guard lock(boards.a->getMutex());
    });
    ioStarted.get_future().wait();
    for (int i = 0; i < 99; ++i) io->post([] {});
    auto saving = std::async(std::launch::async, [&] {
        ToolEvent e(EventType(1027), 2, 0, 0, 0, nullptr, nullptr);
        boards.a->saveHistory(&e, true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    releaseIo.set_value();
    EXPECT_EQ(saving.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    EXPECT_EQ(deliverToAFullRenderQueue("B", unit(1, 1027, "ctx-B")), 1);
}

// Units received while the render thread is busy are taken in bursts, yet in the order they came,
// each view's apart, and never ahead of a task the host posted between them.
TEST(SceneManagerRoutes, ReceivedUnitsKeepTheirOrderAmongOtherTasks)
{
    Boards boards(false);
    std::vector<std::string> taken;  // render thread only
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    auto* render = RenderThread::get();
    render->post([go] { go.wait(); });
    std::vector<std::string> sent;
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            const auto& view = i % 7 == 3 ? boards.b : boards.a;
            std::string name(view == boards.a ? "a" : "b");
            name += std::to_string(i);
            sent.push_back(name);
            auto* event = new MotionEvent(motion(MOTION_MOVE, static_cast<float>(i), 0));
            event->setBusinessId(view->getBusinessId());
            event->setContextId("ctx-peer");
            view->triggerEventFromNet("peer", event, [&taken, name](Event*) { taken.push_back(name); });
            if (i % 50 == 20) {
                std::string local("local");
                local += std::to_string(i);
                sent.push_back(local);
                render->post([&taken, local] { taken.push_back(local); });
            }
        }
    });
    host.join();
    release.set_value();
    drain();
    EXPECT_EQ(taken, sent);
}

// A flood held up by a busy render thread stops once a view holds its most units waiting, and goes
// on as they are taken.
TEST(SceneManagerRoutes, AFloodWaitsForTheRenderThread)
{
    Boards boards(false);
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    RenderThread::get()->post([go] { go.wait(); });
    const size_t most = BrushView::kNetBacklogMax;
    std::atomic<size_t> handed{0};
    std::thread host([&] {
        for (size_t i = 0; i < most + 10; ++i) {
            auto* event = new MotionEvent(motion(MOTION_MOVE, static_cast<float>(i % 500), 0));
            event->setBusinessId(1);
            event->setContextId("ctx-peer");
            boards.a->triggerEventFromNet("peer", event, {});
            ++handed;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handed.load() < most && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(handed.load(), most);
    release.set_value();
    host.join();
    EXPECT_EQ(handed.load(), most + 10);
}

// Units taken in one batch: a sender that goes offline in it is registered again by its next unit,
// and one whose last unit says it went offline stays unregistered.
TEST(SceneManagerRoutes, ASenderOfflineWithinABatchIsRegisteredByItsNextUnit)
{
    Boards boards(false);
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    RenderThread::get()->post([go] { go.wait(); });
    auto hand = [&](const char* client, Event* event) {
        event->setBusinessId(1);
        event->setContextId("ctx-peer");
        boards.a->triggerEventFromNet(client, event, {});
    };
    hand("x", new MotionEvent(motion(MOTION_MOVE, 10, 10)));
    hand("x", new Event(NET_EVENT_OFFLINE));
    hand("x", new MotionEvent(motion(MOTION_MOVE, 20, 10)));
    hand("y", new MotionEvent(motion(MOTION_MOVE, 10, 10)));
    hand("y", new Event(NET_EVENT_OFFLINE));
    release.set_value();
    drain();
    EXPECT_TRUE(SceneManager::getInstance()->isRegisterClient(1, "x"));
    EXPECT_FALSE(SceneManager::getInstance()->isRegisterClient(1, "y"));
}
