/*
 * Fakes both ends of the library for tests with two whiteboards in one process. State managers
 * made through the installed maker copy what they are handed into the process-wide Recorder, while
 * Channel records outgoing units and, when joined, feeds them back in for the other board. Boards
 * ties these together for one test, and onRender and drain let the test thread wait for the worker
 * threads before it looks at the results.
 */
#include "TwoBoards.h"

#include <future>

#include "brush2/io/BrushOperationThread.h"
#include "brush2/render/RenderThread.h"

namespace test {

namespace {

class FakeState : public Brush2::State {
public:
    Brush2::Event* getInStateEvent() override { return Recorder::get().inState.get(); }
};

class FakeManager : public Brush2::StateManager {
public:
    explicit FakeManager(std::string id) : m_id(std::move(id)) {}
    void handleEvent(Brush2::BrushContext*, Brush2::Event* e, Brush2::tagEventSource source) override
    {
        Seen s;
        s.manager = m_id;
        s.contextId = e->getContextId();
        s.code = e->getEventType();
        s.source = source;
        s.serial = e->getSerialNumber();
        if (auto* m = dynamic_cast<Brush2::MotionEvent*>(e)) {
            s.x = m->getX();
            s.y = m->getY();
        }
        if (auto* p = dynamic_cast<Brush2::Shape2dEvent*>(e); p && p->size() > 0)
            s.picture = {p->getShapes()[0].getStartX(), p->getShapes()[0].getStartY()};
        if (auto* t = dynamic_cast<Brush2::ToolEvent*>(e); t && t->getAdditional()) s.text = t->getAdditional();
        Recorder::get().add(s);
    }
    // Without an inState event there is no current state at all, rather than a state that answers
    // null.
    Brush2::State* getCurrentState() override { return Recorder::get().inState ? &m_state : nullptr; }
    void serialize(BrushProto::StateMachine&) override {}
    void deserialize(Brush2::BrushContext*, const BrushProto::StateMachine&) override {}

private:
    std::string m_id;
    FakeState m_state;
};

// Runs during static initialisation, so the maker is in place before a test creates its first
// view.
const bool installed = [] {
    Brush2::StateManager::setMaker([](const std::string& id) { return new FakeManager(id); });
    return true;
}();

}  // namespace

Recorder& Recorder::get()
{
    static Recorder r;
    return r;
}

void Recorder::add(Seen s)
{
    std::lock_guard lock(m_mutex);
    m_seen.push_back(std::move(s));
}

std::vector<Seen> Recorder::of(const std::string& manager)
{
    std::lock_guard lock(m_mutex);
    std::vector<Seen> out;
    for (const Seen& s : m_seen)
        if (s.manager == manager) out.push_back(s);
    return out;
}

// Also drops inState, so a test sets it after constructing Boards, whose constructor calls this.
void Recorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_seen.clear();
    inState.reset();
}

void Channel::send(const char* clientUuid, const char* data, int size, Brush2::EventType type)
{
    BrushProto::Event unit;
    unit.ParseFromArray(data, size);
    {
        // The lock ends with this block, before recvData: a delivery that led to another send on
        // this thread would otherwise block on the mutex it already holds.
        std::lock_guard lock(m_mutex);
        m_sent.push_back({unit.businessid(), clientUuid, std::string(data, size), type, unit.serialnumber()});
    }
    if (!m_join) return;
    // A unit from board 1 is rewritten to business id 2 and arrives as from "client-1"; an id
    // other than 1 is rewritten to 1.
    const int from = unit.businessid();
    unit.set_businessid(from == 1 ? 2 : 1);
    const std::string bytes = unit.SerializeAsString();
    Brush2::SceneManager::getInstance()->recvData("client-" + std::to_string(from), bytes.data(),
                                                  static_cast<int>(bytes.size()));
}

std::vector<Sent> Channel::sent()
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<Sent> Channel::sentCode(int code)
{
    std::vector<Sent> out;
    for (const Sent& s : sent())
        if (s.code == code) out.push_back(s);
    return out;
}

void Channel::clear()
{
    std::lock_guard lock(m_mutex);
    m_sent.clear();
}

void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    Brush2::RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

void drain()
{
    // Render work that posts to io is covered in the same round; if that io work posts back to
    // render, the next round waits for it.
    for (int round = 0; round < 3; ++round) {
        onRender([] {});
        std::promise<void> io;
        Brush2::BrushThreadManager::getIoThread()->post([&] { io.set_value(); });
        io.get_future().wait();
    }
}

std::shared_ptr<Brush2::BrushView> makeBoard(const std::string& uuid, int businessId, bool synergy, float w,
                                             float h)
{
    auto* manager = Brush2::SceneManager::getInstance();
    manager->createBrushView(uuid, businessId, synergy, w, h);
    return manager->getBrushView(businessId);
}

Boards::Boards(bool join, bool synergy, float w, float h) : channel(new Channel(join))
{
    (void)installed;
    // The recorder outlives each test, so leftovers of an earlier one go first. The channel is set
    // before the boards exist, so that it can record what they send from the start.
    Recorder::get().clear();
    Brush2::SceneManager::getInstance()->setNetChannel(channel);
    a = makeBoard("uuid-A", 1, synergy, w, h);
    b = makeBoard("uuid-B", 2, synergy, w, h);
}

bool crowdTheFirstPage(Brush2::BrushView& v, int drawers)
{
    using namespace Brush2;
    if (!v.gotoPage(Brush2::BrushView::kMaxPages, false, EVENT_SOURCE_NET) ||
        v.getPageCount() != Brush2::BrushView::kMaxPages)
        return false;
    for (int i = 0; i < drawers; ++i) {
        MotionEvent e(MOTION_DOWN, 0.1f, 0.1f, 1, 0, 0);
        e.setContextId(("peer-" + std::to_string(i)).c_str());
        // Scene id 0 is the first page, which the page switch above leaves in place.
        e.setSceneId(0);
        e.setBusinessId(1);
        v.doNetEvent("", &e);
    }
    return true;
}

Boards::~Boards()
{
    // Queued work finishes while the boards still exist. The channel stays installed until after
    // the second drain, because a dying view still sends its offline notice.
    drain();
    a.reset();
    b.reset();
    Brush2::SceneManager::getInstance()->destroyBrushView(1);
    Brush2::SceneManager::getInstance()->destroyBrushView(2);
    drain();
    Brush2::SceneManager::getInstance()->setNetChannel(nullptr);
    Recorder::get().clear();
}

}  // namespace test
