#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrushEvent.pb.h"
#include "brush2/BrushView.h"
#include "brush2/SceneManager.h"
#include "brush2/state/StateManager.h"

namespace test {

// What a fake state machine was handed.
struct Seen {
    std::string manager;  // the context id the manager was made for
    std::string contextId;
    int code = 0;
    float x = 0, y = 0;
    int source = 0;
    unsigned serial = 0;
    std::vector<float> picture;  // start x, start y of the first picture
    std::string text;            // the first text of a command
};

// Records every event that reaches any fake state manager of the process.
class Recorder {
public:
    static Recorder& get();
    void add(Seen s);
    std::vector<Seen> of(const std::string& manager);
    void clear();
    // The in-state event the fake managers answer with (null: none).
    std::shared_ptr<Brush2::Event> inState;

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// One unit the channel was asked to send.
struct Sent {
    int fromBusiness = 0;
    std::string clientUuid;
    std::string bytes;
    int code = 0;
    unsigned serial = 0;
};

// The host side of the test: records what the library sends and, when joined, re-addresses each
// unit to the other whiteboard (1 <-> 2) and delivers it through recvData as sent by
// "client-<business id of the sender>".
class Channel : public Brush2::IBrushNetChannel {
public:
    explicit Channel(bool join) : m_join(join) {}
    // A board that joins late: from now on units are delivered.
    void setJoin(bool join) { m_join = join; }
    void send(const char* clientUuid, const char* data, int size, Brush2::EventType type) override;
    std::vector<Sent> sent();
    std::vector<Sent> sentCode(int code);
    void clear();

private:
    std::atomic<bool> m_join;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

// Waits until the render and io threads have run everything queued so far, twice over, so that
// work they hand each other is done too.
void drain();

std::shared_ptr<Brush2::BrushView> makeBoard(const std::string& uuid, int businessId, bool synergy, float w,
                                             float h);

// A fixture with boards 1 ("uuid-A") and 2 ("uuid-B") and a channel installed.
struct Boards {
    explicit Boards(bool join = true, bool synergy = true, float w = 1000, float h = 500);
    ~Boards();
    Channel* channel;
    std::shared_ptr<Brush2::BrushView> a, b;
};

// On the render thread: a peer goes to the last page a view may have, then "peer-0"... each put a
// pen down on the first page. False when the pages were not made.
bool crowdTheFirstPage(Brush2::BrushView& v, int drawers);

// Runs fn on the render thread and waits for it.
void onRender(const std::function<void()>& fn);

}  // namespace test
