// The usage-analytics client and its meeting facade against a recording sink, and the upload of
// the spool to the local meeting service. One process-wide client: the tests run in order.
#include "analytics/AnalyticsSdk.h"
#include "analytics/SensorsData.h"
#include "analytics/SensorsDataInMeeting.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include "../support/CommaDecimalLocale.h"
#include <map>
#include <QFileInfo>
#include <QDir>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// One mutex guards the events and counters, and one condition variable serves both directions:
// each hook wakes a test waiting in waitFor, and setBlockFlush wakes a hook held in onFlush.
class RecordingSink : public sensors_analytics::Sink {
public:
    void onTrack(const std::string& event, const QJsonObject& properties) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(event, properties);
        m_changed.notify_all();
    }
    void onFlush(size_t) override
    {
        // The flush is counted before the hold, so a test can wait for m_flushes to rise and know
        // that the flushing thread is held here. The wait gives up the mutex, so onTrack can still
        // record events meanwhile.
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_flushes;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_blockFlush; });
    }
    void onShutdown() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_shutdowns;
        m_changed.notify_all();
    }
    // The predicate runs with m_mutex held, so it must read the fields directly: calling events()
    // or reset() from it would lock the same mutex twice. On a timeout the result is the
    // predicate's last value, which lets a test also check that something did not happen.
    template <typename Pred>
    bool waitFor(Pred pred, int ms = 20000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(*this); });
    }
    void setBlockFlush(bool block)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blockFlush = block;
        m_changed.notify_all();
    }
    // Clears what was recorded but leaves m_blockFlush as it is, so a flush that is held stays
    // held.
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
        m_flushes = 0;
        m_shutdowns = 0;
    }
    // Hands out a copy made under the lock, so a test can walk through it while the client goes on
    // recording.
    std::vector<std::pair<std::string, QJsonObject>> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    // These are open to the predicates passed to waitFor, which read them while the lock is held.
    std::vector<std::pair<std::string, QJsonObject>> m_events;
    int m_flushes = 0;
    int m_shutdowns = 0;
    bool m_blockFlush = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Shared by the tests of this process. The exit test puts another sink in its place, but only
// inside its child process.
std::shared_ptr<RecordingSink> g_sink = std::make_shared<RecordingSink>();

std::string staging()
{
    return zuv::test::scratchDir("analytics-staging");
}

// The shutdown comes before the reset, so that what the ending session still hands to the sink,
// such as its final flush, is wiped and not counted for the new session.
void restart(const std::string& server = {})
{
    SensorsData::Shutdown();
    g_sink->reset();
    SensorsData::Init(server, "user-1", staging());
}

TEST(SensorsData, EventsOfOneNameInOneCycleAreAllKept)
{
    // This is the one place where g_sink is installed in the main process, so the other tests that
    // wait on it depend on this test having run first.
    sensors_analytics::Sdk::SetSink(g_sink);
    // Added while stopped: the first cycle of the data thread takes both at once.
    std::vector<EventProperty> first{{"n", "1", EVENT_VALUE_NUMBER}};
    std::vector<EventProperty> second{{"n", "2", EVENT_VALUE_NUMBER}};
    SensorsData::AddEvent("click", first);
    SensorsData::AddEvent("click", second);
    SensorsData::Init("", "user-1", staging());
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_events.size() >= 2; }));
    const auto events = g_sink->events();
    // The wait accepts two or more events; the exact count here also catches an event delivered
    // twice.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second.value("n").toInteger(), 1);
    EXPECT_EQ(events[1].second.value("n").toInteger(), 2);
}

TEST(SensorsData, PropertyConversions)
{
    restart();
    // The same text 5123 goes in under two keys. "$time" is taken as milliseconds since the epoch,
    // so 5 s and 123 ms come out as 00:00:05.123 on the first day of 1970, while "count" stays the
    // plain number 5123.
    std::vector<EventProperty> props{
        {"$time", "5123", EVENT_VALUE_NUMBER},
        {"count", "5123", EVENT_VALUE_NUMBER},
        {"on", "7", EVENT_VALUE_BOOL},
        {"empty", "", EVENT_VALUE_STRING_LIST},
        {"one", "x", EVENT_VALUE_STRING_LIST},
        {"quoted", "\"a,b\",c", EVENT_VALUE_STRING_LIST},
        {"bad", "1,x,3", EVENT_VALUE_NUMBER_LIST},
        {"nums", "1,-2,3", EVENT_VALUE_NUMBER_LIST},
        {"name", "text", EVENT_VALUE_STRING},
    };
    SensorsData::AddEvent("convert", props);
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
    const QJsonObject p = g_sink->events().front().second;
    EXPECT_EQ(p.value("$time").toString(), "1970-01-01T00:00:05.123Z");
    EXPECT_EQ(p.value("count").toInteger(), 5123);
    EXPECT_EQ(p.value("on").toBool(), true);
    // A list without elements is left out of the event instead of being sent as an empty array.
    EXPECT_FALSE(p.contains("empty"));
    EXPECT_EQ(p.value("one").toArray(), QJsonArray({"x"}));
    EXPECT_EQ(p.value("quoted").toArray(), QJsonArray({"a,b", "c"}));
    // One element that is no number drops the whole list, not just that element. The properties
    // after it, "nums" and "name", are still converted.
    EXPECT_FALSE(p.contains("bad"));
    EXPECT_EQ(p.value("nums").toArray(), QJsonArray({1, -2, 3}));
    EXPECT_EQ(p.value("name").toString(), "text");
    {
        // The program runs under the user's locale; a number's decimal point is read as a point.
        const zuv::test::CommaDecimalLocale comma;
        // If no locale with a decimal comma took effect, the two checks below would pass without
        // testing anything.
        ASSERT_TRUE(comma.active());
        std::vector<EventProperty> ratio{{"ratio", "1.5", EVENT_VALUE_NUMBER}, {"tiny", "2.5e-3", EVENT_VALUE_NUMBER}};
        // Without this reset the wait would be satisfied at once by the "convert" event, and
        // front() would return that one.
        g_sink->reset();
        SensorsData::AddEvent("ratio", ratio);
        ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
        const QJsonObject r = g_sink->events().front().second;
        EXPECT_EQ(r.value("ratio").toDouble(), 1.5);
        EXPECT_EQ(r.value("tiny").toDouble(), 2.5e-3);
    }

    // NaN is refused as a number, and unlike the bad list above this failure also costs the
    // properties that follow it. The list given separately as "items" still arrives.
    std::vector<EventProperty> listProps{{"n", "NaN", EVENT_VALUE_NUMBER}, {"s", "kept?", EVENT_VALUE_STRING}};
    std::vector<std::string> list{"a", "b"};
    g_sink->reset();
    SensorsData::AddEventListValue("list", listProps, "items", list);
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
    const QJsonObject l = g_sink->events().front().second;
    EXPECT_FALSE(l.contains("n"));
    EXPECT_FALSE(l.contains("s")); // the first failure ends the conversion
    EXPECT_EQ(l.value("items").toArray(), QJsonArray({"a", "b"}));
}

TEST(SensorsData, StrVectorSplitting)
{
    using V = std::vector<std::string>;
    // Empty text gives no elements at all, not one empty element; a quoted empty element, as in
    // the fifth case, does count as one.
    EXPECT_EQ(stringToStrVector(""), V{});
    EXPECT_EQ(stringToStrVector("a,\"b,c\",d"), (V{"a", "b,c", "d"}));
    EXPECT_EQ(stringToStrVector("\",x"), (V{"", "x"})); // a lone quote is an empty element
    EXPECT_EQ(stringToStrVector("a,\"b,c"), (V{"a", "\"b,c"})); // an unclosed quote absorbs the rest
    EXPECT_EQ(stringToStrVector("a,\"\""), (V{"a", ""}));
    // An element that is no number throws, so a caller never gets a shortened list such as {1}.
    EXPECT_THROW(stringToIntVector("1,x"), std::exception);
}

TEST(SensorsData, FlushesAfterMoreThanTheAutoFlushCount)
{
    restart();
    SensorsData::Flush(); // counting starts at the last flush
    // Takes away the flush just asked for, so that m_flushes counts only what the events below set
    // off.
    g_sink->reset();
    std::vector<EventProperty> none;
    for (int i = 0; i < 100; ++i) {
        std::string name = "e";
        name += std::to_string(i); // (GCC 12 warns falsely on operator+ here)
        SensorsData::AddEvent(name, none);
    }
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_events.size() == 100; }));
    // A flush set off one event too early would come shortly after the hundredth event. The pause
    // and the 50 ms wait below give it time to show, and the wait is expected to run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_sink->waitFor([](RecordingSink& s) { return s.m_flushes > 0; }, 50), false);
    // The 101st event since the last flush is the first to go over the limit, so exactly one flush
    // follows.
    SensorsData::AddEvent("e100", none);
    EXPECT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_flushes == 1; }));

    // The automatic flush has started the count again, so this single event is far from the limit
    // and the second flush must come from AsyncFlush.
    SensorsData::AddEvent("one-more", none);
    SensorsData::AsyncFlush();
    EXPECT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_flushes == 2; }));
}

TEST(SensorsData, ShutdownIsBoundedWhenTheFinalFlushHangs)
{
    restart();
    // The limit is in milliseconds and belongs to the whole process, which is why each test that
    // shortens it sets 3000 again at its end.
    SensorsData::setShutdownTimeout(200);
    g_sink->setBlockFlush(true);
    SensorsData::Shutdown(); // the data thread is stuck in its final flush
    EXPECT_FALSE(SensorsData::isRunning());
    // The client already counts as stopped, yet the sink has not been told, because the data
    // thread reaches onShutdown only after it leaves onFlush. Once the hold is lifted the call
    // arrives.
    EXPECT_EQ(g_sink->m_shutdowns, 0);
    g_sink->setBlockFlush(false);
    EXPECT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_shutdowns == 1; }));
    SensorsData::setShutdownTimeout(3000);
    // Before any start, flush requests only log.
    SensorsData::AsyncFlush();
}

// Quit while an upload hangs: the shutdown gives up waiting and the process ends with the data
// thread still in its flush. The analytics state must outlive the exit's clean-up, or the thread
// meets it freed (here its sink, in pages of its own, goes with it).
namespace {
// These flags are globals of a type without a destructor, so the exit handler and the thread left
// behind can still use them while the process is being torn down.
std::atomic<bool> g_flushing{false};
std::atomic<bool> g_flushReleased{false};
std::atomic<bool> g_threadEnded{false};

// While it spins, onFlush touches only the globals and nothing of the sink object. What the thread
// uses after its release is what the exit test puts to the proof.
struct PagedSink : sensors_analytics::Sink {
    std::vector<char> pages = std::vector<char>(4 << 20);
    void onTrack(const std::string&, const QJsonObject&) override {}
    void onFlush(size_t) override
    {
        g_flushing = true;
        while (!g_flushReleased) std::this_thread::yield();
    }
    void onShutdown() override { g_threadEnded = true; }
};

// Runs at exit after the state made later is gone: lets the flush go on and waits for its end.
void releaseTheFlushAtExit()
{
    g_flushReleased = true;
    // The limit lets the process end even if the thread never reports its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_threadEnded && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}
}  // namespace

TEST(SensorsData, ADataThreadLeftInItsFlushAtQuitDoesNotCrashTheExit)
{
    // In this style the child runs the test program afresh up to the death test. A plain fork
    // would carry over only the calling thread, while the client's state could still speak of
    // others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so the release is registered before the
    // client is set up and runs after the clean-up of what the client registers later. Status 3
    // means that the thread had already ended and the case was not reached; a crash during the
    // exit ends the child by a signal and fails the match as well.
    EXPECT_EXIT(
        {
            std::atexit(releaseTheFlushAtExit);
            sensors_analytics::Sdk::SetSink(std::make_shared<PagedSink>());
            SensorsData::setShutdownTimeout(50);
            SensorsData::Init("", "user-1", staging());
            SensorsData::AsyncFlush();
            while (!g_flushing) std::this_thread::yield();
            SensorsData::Shutdown();  // gives up: the thread stays in its flush
            std::exit(g_threadEnded ? 3 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// A sign-in right after a timed-out shutdown: the data thread left behind in its final flush must
// not shut down the layer the new sign-in has just set up, or the new session records nothing.
TEST(SensorsData, AThreadLeftBehindByATimedOutShutdownLeavesTheNextSessionRecording)
{
    restart();
    SensorsData::setShutdownTimeout(100);
    g_sink->setBlockFlush(true);
    SensorsData::Shutdown(); // times out: the old thread hangs in its final flush
    // The shutdown may time out before the old thread has reached its flush, so this makes sure
    // that it is held there before the new session starts.
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_flushes >= 1; }));
    // The promise allows a wait with a limit; joining the thread directly would hang the test if
    // Init did wait for the old upload.
    std::promise<void> initDone;
    std::future<void> initReturned = initDone.get_future();
    std::thread signIn([&initDone] {
        SensorsData::Init("", "user-2", staging());
        initDone.set_value();
    });
    // The sign-in does not wait for the old thread's upload, which ends only now.
    EXPECT_EQ(initReturned.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Lifted before the join, since an Init that waits for the old thread could otherwise never
    // return. From here the old thread runs on to its own shutdown while the new session is up.
    g_sink->setBlockFlush(false);
    signIn.join();

    std::vector<EventProperty> none;
    SensorsData::AddEvent("after-sign-in", none);
    EXPECT_TRUE(g_sink->waitFor([](RecordingSink& s) {
        for (const auto& e : s.m_events)
            if (e.first == "after-sign-in") return true;
        return false;
    }, 5000)) << "the new session's layer was shut down by the old thread";
    // The old thread must not pass its shutdown on to the sink, which the new session is now
    // using.
    EXPECT_EQ(g_sink->m_shutdowns, 0);
    SensorsData::setShutdownTimeout(3000);
}

// An analytics server on loopback that takes requests and answers each with 503 only once
// released: an upload that hangs in the network.
class HeldEndpoint {
public:
    HeldEndpoint()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is zero, so the kernel picks a free one and getsockname reads it
        // back. If a call fails, m_port stays 0, no thread starts and listening() returns false.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The release has to come first: serve() may be waiting for m_released, a wait that does not
    // look at m_stop, and the join would then never return. The listener is closed only after the
    // join, so the thread never polls a closed descriptor.
    ~HeldEndpoint()
    {
        release();
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listener);
    }
    bool listening() const { return m_port != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/analytics"; }
    bool waitForRequest()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_requests > 0; });
    }
    // A release is for good: requests that come later are answered without being held.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // Connections are served one at a time, so while one is held the others wait in the listen
    // queue.
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            // The 50 ms limit brings the loop back to look at m_stop even when nobody connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            char buffer[4096];
            ::recv(peer, buffer, sizeof buffer, 0);  // the request has come
            // Counted under the lock and before the hold, so waitForRequest returns while the
            // client is still without its answer.
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_requests;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            // The 503 refuses the upload, so its records have to stay in the spool. The size sent
            // leaves out the terminating zero of the array.
            const char answer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(peer, answer, sizeof answer - 1, MSG_NOSIGNAL);
            ::close(peer);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_requests = 0;
    bool m_released = false;
};

// A sign-in while the data thread's upload waits for a server that does not answer: the sign-in
// returns at once, and what that upload could not send goes with the next session's.
TEST(SensorsData, ASignInDoesNotWaitForAnUploadTheServerHolds)
{
    HeldEndpoint server;
    ASSERT_TRUE(server.listening());
    restart(server.url());
    SensorsData::setShutdownTimeout(100);
    std::vector<EventProperty> none;
    SensorsData::AddEvent("before-sign-in", none);
    // The event must have been taken in before the flush is asked for, or the upload could start
    // without it.
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
    SensorsData::AsyncFlush();
    ASSERT_TRUE(server.waitForRequest());

    // The process id keeps what this run uploads apart from what other runs left at the service.
    const std::string key = "held-" + std::to_string(::getpid());
    const std::string next = zuv::test::ServiceInfo::shared().restBase(0) + "/httptest/analytics/" + key;
    std::promise<void> done;
    std::future<void> signedIn = done.get_future();
    // The same staging folder, as every sign-in of the application hands over.
    const std::string folder = QFileInfo(QString::fromStdString(sensors_analytics::Sdk::SpoolFile())).path().toStdString();
    // With the shutdown limited to 100 ms, both calls should be done well within the five seconds
    // allowed below, although the server still holds the request.
    std::thread signIn([&done, &next, &folder] {
        SensorsData::Shutdown();
        SensorsData::Init(next, "user-2", folder);
        done.set_value();
    });
    EXPECT_EQ(signedIn.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the sign-in waited for the held upload";
    // The release comes before the join, so that the thread can end even when the check above has
    // failed.
    server.release();
    signIn.join();

    // The event was recorded in the first session, whose server refused it. Finding it at the
    // second address shows that the spool in the shared folder was carried over.
    EXPECT_TRUE(SensorsData::Flush());
    const std::string received = zuv::test::ServiceInfo::shared().controlGet("/httptest/analytics/" + key);
    EXPECT_NE(received.find("before-sign-in"), std::string::npos) << received;
    SensorsData::Shutdown();
    SensorsData::setShutdownTimeout(3000);
}

TEST(SensorsDataInMeeting, MeetingPropertyAndShortForms)
{
    restart();
    std::vector<EventProperty> none;
    SensorsDataInMeeting::addEvent("no-meeting");
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_events.size() == 1; }));
    EXPECT_TRUE(g_sink->events()[0].second.isEmpty());

    SensorsDataInMeeting::setMeetingId("m-42", false);
    SensorsDataInMeeting::addEvent("with-meeting");
    // A pair with an empty key is skipped without harm to the other one, so "pair" ends up with k2
    // and the meeting's id only.
    SensorsDataInMeeting::addEventValue2("pair", "", "skipped", "k2", "v2");
    SensorsDataInMeeting::addEventValue("value", "", "n", -3);
    // Nothing was reset since "no-meeting", so the count is that one event plus the three just
    // added.
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_events.size() == 4; }));
    std::map<std::string, QJsonObject> byName;
    for (const auto& [name, props] : g_sink->events())
        byName[name] = props;
    // Whole objects are compared, so a stray property, such as the value "skipped", would fail the
    // test too.
    EXPECT_EQ(byName["with-meeting"], QJsonObject({{"conference_id", "m-42"}}));
    EXPECT_EQ(byName["pair"], QJsonObject({{"conference_id", "m-42"}, {"k2", "v2"}}));
    EXPECT_EQ(byName["value"], QJsonObject({{"conference_id", "m-42"}, {"n", -3}}));

    // Passing true changes the key to "mid", and the later call with false does not change it
    // back. The checks for "conference_id" therefore have to come before this line.
    SensorsDataInMeeting::setMeetingId("m-43", true);
    SensorsDataInMeeting::setMeetingId("m-44", false);
    EXPECT_EQ(SensorsDataInMeeting::meeting_id_key, "mid");
    // The id is shared by the whole process; clearing it keeps the meeting out of events added
    // later.
    SensorsDataInMeeting::setMeetingId("", false);
}

TEST(SensorsData, SpoolIsPostedToTheConfiguredAddress)
{
    const std::string key = "spool-" + std::to_string(::getpid());
    const std::string url = zuv::test::ServiceInfo::shared().restBase(0) + "/httptest/analytics/" + key;
    restart(url);
    std::vector<EventProperty> props{{"k", "v", EVENT_VALUE_STRING}};
    SensorsData::AddEvent("uploaded-event", props);
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
    EXPECT_TRUE(SensorsData::Flush());
    const std::string received = zuv::test::ServiceInfo::shared().controlGet("/httptest/analytics/" + key);
    EXPECT_NE(received.find("uploaded-event"), std::string::npos) << received;
    // The user given to Init in restart() travels with the uploaded records.
    EXPECT_NE(received.find("user-1"), std::string::npos);
    SensorsData::Shutdown();
}

TEST(SensorsData, TheServerTheProgramsSettingsNameTakesTheSpool)
{
    // The address the program ships with, turned to this service's ports.
    QSettings settings(QStringLiteral(ZUV_SOURCE_DIR "/resources/AppSettings.ini"), QSettings::IniFormat);
    QString url = settings.value(QStringLiteral("APP/SENSOR_DATA_SERVER")).toString();
    // If the settings named another address, the replacement below would find nothing to replace
    // and the test would send its events there.
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:18441/"))) << url.toStdString();
    // Only the scheme, host and port are exchanged; the path stays as the settings give it, which
    // is the part being tested.
    url.replace(QStringLiteral("https://127.0.0.1:18441"),
                QString::fromStdString(zuv::test::ServiceInfo::shared().restBase(0)));
    restart(url.toStdString());
    // This address is not set apart by a key of the run's own, so the event's name carries the
    // process id instead.
    const std::string name = "shipped-address-" + std::to_string(::getpid());
    std::vector<EventProperty> props{{"k", "v", EVENT_VALUE_STRING}};
    SensorsData::AddEvent(name, props);
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return !s.m_events.empty(); }));
    EXPECT_TRUE(SensorsData::Flush());
    EXPECT_NE(zuv::test::ServiceInfo::shared().controlGet("/meeting/analytics").find(name), std::string::npos);
    SensorsData::Shutdown();
}

TEST(AnalyticsSdk, RecordsTrackedDuringAnUploadStayEvenWhenTheFullSpoolDropsItsOldest)
{
    using sensors_analytics::Sdk;
    SensorsData::Shutdown();
    g_sink->reset();
    const std::string key = "trim-" + std::to_string(::getpid());
    const std::string folder = zuv::test::scratchDir("analytics-trim");
    // The facade is stopped and Sdk is driven directly, so uploads happen only when the test asks
    // for them. The 3 is the number of records the spool holds.
    ASSERT_TRUE(Sdk::Init(folder, zuv::test::ServiceInfo::shared().restBase(0) + "/httptest/analytics/" + key,
                          "user-1", false, 3));
    const auto track = [](const char* name) { Sdk::Track(name, sensors_analytics::PropertiesNode()); };
    for (const char* name : {"old-1", "old-2", "old-3"})
        track(name);

    g_sink->setBlockFlush(true); // the upload has read the spool and not yet sent it
    bool uploaded = false;
    // Flush needs a thread of its own, because the sink holds it inside onFlush while the test
    // goes on tracking. The result is read only after the join.
    std::thread flusher([&uploaded] { uploaded = Sdk::Flush(); });
    ASSERT_TRUE(g_sink->waitFor([](RecordingSink& s) { return s.m_flushes == 1; }));
    // Afterwards the spool holds old-3, new-1 and new-2, while the upload still carries old-1,
    // old-2 and old-3. Dropping three records from the front once it succeeds would lose both new
    // ones; only old-3 may go.
    track("new-1"); // the spool is full: old-1 and old-2 make room
    track("new-2");
    g_sink->setBlockFlush(false);
    flusher.join();
    ASSERT_TRUE(uploaded);

    const std::string sent = zuv::test::ServiceInfo::shared().controlGet("/httptest/analytics/" + key);
    EXPECT_NE(sent.find("old-3"), std::string::npos) << sent;
    QFile spool(QString::fromStdString(Sdk::SpoolFile()));
    ASSERT_TRUE(spool.open(QIODevice::ReadOnly));
    const QByteArray left = spool.readAll();
    EXPECT_FALSE(left.contains("old-3")) << left.toStdString();
    EXPECT_TRUE(left.contains("new-1")) << left.toStdString();
    EXPECT_TRUE(left.contains("new-2")) << left.toStdString();
    Sdk::Shutdown();
}

// The first interface by index that is not loopback and has a hardware address, as the kernel
// lists them; "nil" only on a machine without one.
std::string expectedMachineId()
{
    // Ordered by interface index, so begin() is the lowest one, whatever order the directory
    // listing has.
    std::map<int, std::string> byIndex;
    for (const QFileInfo& entry : QDir("/sys/class/net").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A file that cannot be read gives empty text: the flags then count as 0 and the address
        // fails the length check below, so the entry is passed over.
        auto read = [&](const char* name) {
            QFile f(entry.absoluteFilePath() + "/" + name);
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
        };
        const bool loopback = read("flags").toUInt(nullptr, 16) & 0x8; // IFF_LOOPBACK
        const QString address = read("address").toUpper();
        // Six pairs of hex digits and five colons make 17 characters; longer, shorter or all-zero
        // addresses do not count.
        if (!loopback && address.size() == 17 && address != "00:00:00:00:00:00")
            byIndex.emplace(read("ifindex").toInt(), address.toStdString());
    }
    return byIndex.empty() ? "nil" : byIndex.begin()->second;
}

TEST(SensorsData, MachineIdIsTheFirstHardwareAddress)
{
    const std::string id = SensorsData::GetMacineGuid();
    EXPECT_EQ(id, expectedMachineId());
    EXPECT_EQ(SensorsData::GetMacineGuid(), id);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is made before the first test and outlives the last, as Qt's
    // networking and events rely on one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest finishes one suite before it starts the next, so by default the SensorsData tests
    // all run first, even those written below the other suites.
    return RUN_ALL_TESTS();
}
