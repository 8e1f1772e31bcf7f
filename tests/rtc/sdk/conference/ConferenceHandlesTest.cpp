// Publication and subscription handles against a recording conference client: forwarding,
// failures once ended, stop, mute notices and the subscription's mute wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "rtc/sdk/conference/ConferenceHandles.h"

namespace {

using namespace zuv::rtc::conference;
using zuv::rtc::base::Exception;
using zuv::rtc::base::TrackKind;

// Requests are written down as text and left unanswered: the failure callbacks and most success
// callbacks are dropped, so a request completes only when a test runs last_success itself.
class RecordingClient final : public ConferenceHandleClient {
public:
    std::vector<std::string> calls;
    std::vector<ConferenceStreamUpdateObserver*> handles;
    // Success callback of the latest Mute or Unmute. The next one overwrites it, so a test must
    // run it before asking again if it wants both.
    Done last_success;
    // Handed to the handles through EventQueue. A stopped handle's failures come by way of it, so
    // a test has to drain it before reading them.
    std::shared_ptr<zuv::platform::SerialQueue> queue =
        std::make_shared<zuv::platform::SerialQueue>("client");

    void Mute(const std::string& id, const std::string& stream, TrackKind, Done ok, Failed) override
    {
        calls.push_back("Mute " + id + " " + stream);
        last_success = std::move(ok);
    }
    void Unmute(const std::string& id, const std::string& stream, TrackKind, Done ok, Failed) override
    {
        calls.push_back("Unmute " + id + " " + stream);
        last_success = std::move(ok);
    }
    void GetConnectionStats(const std::string& id,
                            std::function<void(std::shared_ptr<zuv::rtc::base::ConnectionStats>)>,
                            Failed) override
    {
        calls.push_back("GetConnectionStats " + id);
    }
    void GetStats(const std::string& id,
                  std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)>, Failed) override
    {
        calls.push_back("GetStats " + id);
    }
    void UpdateSubscription(const std::string& id, const std::string& stream,
                            const SubscriptionUpdateOptions&, Done, Failed) override
    {
        calls.push_back("UpdateSubscription " + id + " " + stream);
    }
    void UnPublish(const std::string& id, Done, Failed) override { calls.push_back("UnPublish " + id); }
    void UnSubscribe(const std::string& id, Done, Failed) override { calls.push_back("UnSubscribe " + id); }
    void AddStreamUpdateObserver(ConferenceStreamUpdateObserver& o) override { handles.push_back(&o); }
    void RemoveStreamUpdateObserver(ConferenceStreamUpdateObserver& o) override
    {
        handles.erase(std::remove(handles.begin(), handles.end(), &o), handles.end());
    }
    std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const override { return queue; }
};

// One recorder for both kinds of observer: the base is the parameter, and all notices share one
// list, so their relative order can be compared too.
template <typename Base>
struct Events : Base {
    std::vector<std::string> list;
    void OnEnded() override { list.push_back("ended"); }
    void OnMute(const std::string& id, TrackKind) override { list.push_back("mute " + id); }
    void OnUnmute(const std::string& id, TrackKind) override { list.push_back("unmute " + id); }
    void OnError(std::unique_ptr<Exception> e) override
    {
        list.push_back("error " + std::to_string(e->Type()) + " " + e->Message());
    }
};

struct Failures {
    std::mutex mutex;
    std::vector<std::string> list;
    // The callback keeps a pointer to this object, so a Failures must outlive any request it was
    // given to. The lock is there because it may run on the queue's thread.
    ConferenceHandleClient::Failed get()
    {
        return [this](std::unique_ptr<Exception> e) {
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back(std::to_string(e->Type()) + " " + e->Message());
        };
    }
};

TEST(ConferenceHandles, RequestsGoToTheClientUntilStoppedAndThenFailWithTheirCodes)
{
    auto client = std::make_shared<RecordingClient>();
    ConferencePublication publication(client, "pub", "local", false);
    auto subscription = std::make_shared<ConferenceSubscription>(client, "sub", "remote", false);
    EXPECT_EQ(client->handles.size(), 2u);

    publication.Mute("local", TrackKind::kAudio, nullptr, nullptr);
    subscription->Unmute("remote", TrackKind::kVideo, nullptr, nullptr);
    subscription->ApplyOptions({}, nullptr, nullptr);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"Mute pub local", "Unmute sub remote",
                                                       "UpdateSubscription sub remote"}));

    Events<PublicationObserver> pub_events;
    Events<SubscriptionObserver> sub_events;
    publication.AddObserver(pub_events);
    // Added twice and stopped twice, the publication must still report one "ended": a repeated
    // observer counts once and a second Stop is silent.
    publication.AddObserver(pub_events);
    subscription->AddObserver(sub_events);
    publication.Stop();
    publication.Stop();
    subscription->Stop();
    EXPECT_EQ(pub_events.list, std::vector<std::string>{"ended"});
    EXPECT_EQ(sub_events.list, std::vector<std::string>{"ended"});

    // Emptied so that the check below sees only calls made after Stop.
    client->calls.clear();
    Failures failures;
    // After Stop the handles answer by themselves. The publication gives 3001 for Mute and
    // GetConnectionStats but 3003 for GetStats, while the subscription gives 3003 throughout, so
    // the seven expected entries also pin down which code belongs to which call.
    publication.Mute("local", TrackKind::kAudio, nullptr, failures.get());
    publication.GetConnectionStats(nullptr, failures.get());
    publication.GetStats(nullptr, failures.get());
    subscription->Mute("remote", TrackKind::kAudio, nullptr, failures.get());
    subscription->Unmute("remote", TrackKind::kAudio, nullptr, failures.get());
    subscription->GetConnectionStats(nullptr, failures.get());
    subscription->ApplyOptions({}, nullptr, failures.get());
    subscription->Mute("remote", TrackKind::kAudio, nullptr, nullptr);  // no callback: dropped
    // An empty task run synchronously on the serial queue returns after the tasks posted before
    // it, so the list is complete and can be read without its lock.
    client->queue->postSync([] {});
    EXPECT_TRUE(client->calls.empty());
    EXPECT_EQ(failures.list,
              (std::vector<std::string>{"3001 Session ended.", "3001 Session ended.", "3003 Session ended.",
                                        "3003 Session ended.", "3003 Session ended.", "3003 Session ended.",
                                        "3003 Session ended."}));
}

TEST(ConferenceHandles, MuteNoticesReachTheHandleOfTheirStream)
{
    // A subscription hears notices about the remote stream it receives; a publication about its id.
    struct Case {
        // With a single connection the id is not compared: the notice "other", which names neither
        // handle, reaches both.
        bool single_pc;
        std::string notice_id;
        bool heard_by_subscription;
        bool heard_by_publication;
    } cases[] = {
        {false, "remote", true, false},
        {false, "pub", false, true},
        {false, "other", false, false},
        {true, "other", true, true},
    };
    for (const auto& c : cases) {
        auto client = std::make_shared<RecordingClient>();
        ConferencePublication publication(client, "pub", "local", c.single_pc);
        auto subscription = std::make_shared<ConferenceSubscription>(client, "sub", "remote", c.single_pc);
        Events<PublicationObserver> pub_events;
        Events<SubscriptionObserver> sub_events;
        publication.AddObserver(pub_events);
        subscription->AddObserver(sub_events);
        // Notices go straight to the registered handles, each getting the same one, so the filter
        // under check is the handle's own.
        for (auto* handle : client->handles)
            handle->OnStreamMuteOrUnmute(c.notice_id, TrackKind::kAudio, true);
        EXPECT_EQ(sub_events.list.size(), c.heard_by_subscription ? 1u : 0u) << c.notice_id;
        EXPECT_EQ(pub_events.list.size(), c.heard_by_publication ? 1u : 0u) << c.notice_id;
    }
}

TEST(ConferenceHandles, RemovalStopsOnlyTheHandleOfThatSession)
{
    auto client = std::make_shared<RecordingClient>();
    auto subscription = std::make_shared<ConferenceSubscription>(client, "sub", "remote", false);
    Events<SubscriptionObserver> events;
    subscription->AddObserver(events);
    // A foreign session id leaves the subscription running, with no request sent.
    subscription->OnStreamRemoved("other");
    EXPECT_TRUE(client->calls.empty());
    // A stream error is passed on with code 3001 and does not end the handle: the removal that
    // follows still sends UnSubscribe and reports "ended" after the error.
    subscription->OnStreamError("broken");
    subscription->OnStreamRemoved("sub");
    EXPECT_EQ(client->calls, std::vector<std::string>{"UnSubscribe sub"});
    EXPECT_EQ(events.list, (std::vector<std::string>{"error 3001 broken", "ended"}));
}

TEST(ConferenceHandles, SubscriptionMuteSuccessAfterStopIsSwallowed)
{
    auto client = std::make_shared<RecordingClient>();
    auto subscription = std::make_shared<ConferenceSubscription>(client, "sub", "remote", false);
    Events<SubscriptionObserver> events;
    subscription->AddObserver(events);
    int succeeded = 0;
    subscription->Mute(
        "remote", TrackKind::kVideo, [&] { ++succeeded; }, nullptr);
    // The client's success, given by hand. The subscription's wrapper both runs the caller's
    // callback and tells observers "mute remote".
    client->last_success();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(events.list, std::vector<std::string>{"mute remote"});

    subscription->Unmute(
        "remote", TrackKind::kVideo, [&] { ++succeeded; }, nullptr);
    // Stop comes between the request and its success. The late success must then change nothing:
    // succeeded stays 1 and no "unmute remote" follows "ended".
    subscription->Stop();
    client->last_success();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(events.list, (std::vector<std::string>{"mute remote", "ended"}));
}

TEST(ConferenceHandles, HandleWithoutClientFailsSilently)
{
    // A null client stands for one that is gone. There is no client queue to deliver a failure on,
    // so Mute drops it even though a failure callback was given.
    std::shared_ptr<RecordingClient> gone;
    ConferencePublication publication(gone, "pub", "local", false);
    Failures failures;
    publication.Mute("local", TrackKind::kAudio, nullptr, failures.get());
    publication.Stop();
    EXPECT_TRUE(failures.list.empty());

    auto client = std::make_shared<RecordingClient>();
    {
        ConferencePublication scoped(client, "p", "s", false);
        // The inner scope shows the registration following the handle's lifetime: one entry while
        // it lives, none after its destructor, with no Stop called.
        EXPECT_EQ(client->handles.size(), 1u);
    }
    EXPECT_TRUE(client->handles.empty());
}

}  // namespace
