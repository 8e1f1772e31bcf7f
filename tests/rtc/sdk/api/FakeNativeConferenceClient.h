/*
 * Stands in for the conference core in client tests. Each request is stored with its name, its
 * texts and both callbacks, and returns unanswered; the test takes the oldest one and decides
 * whether it succeeds or fails. Answers and notifications run on the fake's own serial queue while
 * the test waits, so results can be checked on the next line. Observers and stored requests have
 * separate mutexes, so a request made from inside a notification can still be recorded.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dispatch/SerialQueue.h"
#include "rtc/sdk/api/NativeConferenceClient.h"

namespace zuv::rtc::api::test {

// A core that answers on its own queue and, like the real one, calls its observers with its
// observer mutex held. A re-entrant add or remove from a notification would deadlock there;
// the fake notices (timed lock) and records it instead of hanging.
class FakeNativeConferenceClient : public NativeConferenceClient {
public:
    // One recorded request. A default-made Call has an empty name and empty callbacks, and calling
    // an empty std::function throws.
    struct Call {
        std::string name;
        std::vector<std::string> texts;
        std::function<void(const std::string&)> succeed;  // completes with an answer text
        Failure fail;
    };

    // Posts an empty task and waits for it, so tasks queued earlier have finished while the
    // members they use still exist.
    ~FakeNativeConferenceClient() override
    {
        queue_.postSync([] {});
    }

    void AddObserver(conference::ConferenceClientObserver& observer) override
    {
        // This check has to come before the timed lock: trying to lock a std::timed_mutex that the
        // same thread already holds is undefined behaviour, so the lock alone could not detect the
        // case.
        if (holder_.load() == std::this_thread::get_id()) {  // would deadlock the real core
            deadlocked = true;
            return;
        }
        // Catches the deadlock across two threads: a notification that waits for this thread would
        // hold the mutex for ever. After two seconds the attempt is given up, the flag is set and
        // the observer is not added.
        std::unique_lock lock(observer_mutex_, std::chrono::seconds(2));
        if (!lock.owns_lock()) {
            deadlocked = true;
            return;
        }
        // Only the address is kept, so the observer must be removed before it is destroyed. Adding
        // it twice would notify it twice.
        observers_.push_back(&observer);
    }
    void RemoveObserver(conference::ConferenceClientObserver& observer) override
    {
        if (holder_.load() == std::this_thread::get_id()) {  // would deadlock the real core
            deadlocked = true;
            return;
        }
        std::unique_lock lock(observer_mutex_, std::chrono::seconds(2));
        if (!lock.owns_lock()) {
            deadlocked = true;
            return;
        }
        // Removes every entry with this address; an observer that was not added changes nothing.
        std::erase(observers_, &observer);
    }
    // Queued work is left alone; only the flag is set, so a test can see that the client passed
    // the request on.
    void ClearEventQueueTask() override { cleared = true; }

    // Takes the mutex without a time limit, so it must not be called from inside a notification.
    std::size_t observerCount()
    {
        std::lock_guard lock(observer_mutex_);
        return observers_.size();
    }
    // Calls every observer on the fake's queue under the observer mutex, and waits.
    void notify(const std::function<void(conference::ConferenceClientObserver&)>& call)
    {
        // Capturing by reference is enough because the caller stays here until the task has run.
        queue_.postSync([&] {
            std::unique_lock lock(observer_mutex_);
            // Set after the lock is taken and cleared before it is released, so a thread id in
            // holder_ means that this thread owns observer_mutex_ at that moment.
            holder_ = std::this_thread::get_id();
            // Walks a copy of the list made under the lock.
            for (auto* o : std::vector(observers_)) call(*o);
            holder_ = std::thread::id();
        });
    }
    // Runs a task on the core's queue without the observer mutex, unlike notify.
    void onQueue(std::function<void()> task) { queue_.postSync(std::move(task)); }

    // The oldest request not yet taken.
    Call take()
    {
        std::lock_guard lock(calls_mutex_);
        // With nothing recorded the result has an empty name, so a test that compares the name
        // fails at once and does not hang.
        if (calls_.empty()) return {};
        Call c = std::move(calls_.front());
        calls_.pop_front();
        return c;
    }
    std::size_t pending()
    {
        std::lock_guard lock(calls_mutex_);
        return calls_.size();
    }
    // Runs the failure callback on the queue and returns after it, so the test can read what the
    // callback wrote without further waiting. The call is only borrowed and stays usable
    // afterwards.
    void failOnQueue(const Call& call, std::int32_t type, const std::string& message)
    {
        queue_.postSync([&] { call.fail(std::make_unique<base::Exception>(type, message)); });
    }
    // The answer text matters only to requests whose success callback takes a text; the others
    // drop it.
    void succeedOnQueue(const Call& call, const std::string& answer = {})
    {
        queue_.postSync([&] { call.succeed(answer); });
    }

    // Texts are the token, then the participant. Success hands over a fresh, empty ConferenceInfo
    // whatever the answer text is.
    void Join(const std::string& token, const std::string& participant, InfoDone ok, Failure fail) override
    {
        record(
            "Join", {token, participant},
            [ok](const std::string&) { ok(std::make_shared<conference::ConferenceInfo>()); }, fail);
    }
    void Leave(Done ok, Failure fail) override { record("Leave", {}, done(ok), fail); }
    void CloseConference(Done ok, Failure fail) override { record("CloseConference", {}, done(ok), fail); }
    // Records only whether an options object was given: "options" for one, "default" for a null
    // pointer. Success delivers a null publication.
    void Publish(std::shared_ptr<base::LocalStream>, std::shared_ptr<base::PublishOptions> options,
                 PublicationDone ok, Failure fail) override
    {
        record(
            "Publish", {options ? "options" : "default"}, [ok](const std::string&) { ok(nullptr); }, fail);
    }
    // The list form has its own name, so a test can tell which overload the client chose. The
    // streams and options are not recorded.
    void Publish(const std::vector<std::shared_ptr<base::LocalStream>>&,
                 const std::vector<base::PublishOptions>&, PublicationDone ok, Failure fail) override
    {
        record(
            "PublishList", {}, [ok](const std::string&) { ok(nullptr); }, fail);
    }
    void Subscribe(std::shared_ptr<base::RemoteStream>, std::shared_ptr<base::SubscribeOptions> options,
                   SubscriptionDone ok, Failure fail) override
    {
        record(
            "Subscribe", {options ? "options" : "default"}, [ok](const std::string&) { ok(nullptr); }, fail);
    }
    // Success delivers a null subscription, as in the single-stream form.
    void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>&,
                   const std::vector<base::SubscribeOptions>&, SubscriptionDone ok, Failure fail) override
    {
        record(
            "SubscribeList", {}, [ok](const std::string&) { ok(nullptr); }, fail);
    }
    // Sizes are stored as decimal text, so 1279 by 719 is seen as "1279" and "719".
    void UpdateSubscribeInfo(const std::string& session, const std::string& stream, std::uint64_t w,
                             std::uint64_t h, TextDone ok, Failure fail) override
    {
        record("UpdateSubscribeInfo", {session, stream, std::to_string(w), std::to_string(h)}, ok, fail);
    }
    // Only the session id is recorded. The success callback already takes a text and is stored as
    // it is, so it receives the test's answer unchanged.
    void AddPublishStream(const std::string& s, const std::vector<std::shared_ptr<base::LocalStream>>&,
                          const std::vector<base::PublishOptions>&, TextDone ok, Failure fail) override
    {
        record("AddPublishStream", {s}, ok, fail);
    }
    void RemovePublishStream(const std::string& s, const std::vector<std::string>&, TextDone ok,
                             Failure fail) override
    {
        record("RemovePublishStream", {s}, ok, fail);
    }
    void AddSubscribeStream(const std::string& s, const std::vector<std::shared_ptr<base::RemoteStream>>&,
                            const std::vector<base::SubscribeOptions>&, TextDone ok, Failure fail) override
    {
        record("AddSubscribeStream", {s}, ok, fail);
    }
    void RemoveSubscribeStream(const std::string& s, const std::vector<std::string>&, TextDone ok,
                               Failure fail) override
    {
        record("RemoveSubscribeStream", {s}, ok, fail);
    }
    // A missing recipient is recorded as "<all>", which keeps it apart from an empty recipient.
    // The bool is not recorded.
    void Send(const std::string& m, const std::optional<std::string>& to, bool, Done ok,
              Failure fail) override
    {
        record("Send", {m, to.value_or("<all>")}, done(ok), fail);
    }
    void SendFreeLayout(const std::string& j, Done ok, Failure fail) override
    {
        record("SendFreeLayout", {j}, done(ok), fail);
    }
    void GetFreeLayouts(const std::string& v, TextDone ok, Failure fail) override
    {
        record("GetFreeLayouts", {v}, ok, fail);
    }
    void GetBlackboardSnap(const std::string& s, const std::string& l, TextDone ok, Failure fail) override
    {
        record("GetBlackboardSnap", {s, l}, ok, fail);
    }
    void LiveControl(const std::string& j, Done ok, Failure fail) override
    {
        record("LiveControl", {j}, done(ok), fail);
    }
    void UpdateParticipant(const std::string& j, Done ok, Failure fail) override
    {
        record("UpdateParticipant", {j}, done(ok), fail);
    }
    void GetConferenceInfo(const std::string& p, InfoDone ok, Failure fail) override
    {
        record(
            "GetConferenceInfo", {p},
            [ok](const std::string&) { ok(std::make_shared<conference::ConferenceInfo>()); }, fail);
    }
    void DropPartitipant(const std::string& j, Done ok, Failure fail) override
    {
        record("DropPartitipant", {j}, done(ok), fail);
    }
    void UpdateConference(const std::string& j, Done ok, Failure fail) override
    {
        record("UpdateConference", {j}, done(ok), fail);
    }
    void StreamControl(const std::string& j, Done ok, Failure fail) override
    {
        record("StreamControl", {j}, done(ok), fail);
    }
    void ParticipantControl(const std::string& j, Done ok, Failure fail) override
    {
        record("ParticipantControl", {j}, done(ok), fail);
    }
    void Record(const std::string& j, TextDone ok, Failure fail) override { record("Record", {j}, ok, fail); }
    void UnRecord(const std::string& j, Done ok, Failure fail) override
    {
        record("UnRecord", {j}, done(ok), fail);
    }
    // Success delivers an empty resource result; the answer text is ignored.
    void SyncResources(const std::string& c, ResourcesDone ok, Failure fail) override
    {
        record(
            "SyncResources", {c}, [ok](const std::string&) { ok({}); }, fail);
    }
    void SendCommonCommand(const std::string& n, const std::string& j, TextDone ok, Failure fail) override
    {
        record("SendCommonCommand", {n, j}, ok, fail);
    }

    // Atomic because it is set on whichever thread calls the observer methods and is read by the
    // test's thread.
    std::atomic<bool> deadlocked{false};
    std::atomic<bool> cleared{false};

private:
    // Fits a callback without arguments to the text-taking form that Call stores. The callback is
    // captured by value, so it lives as long as the stored call.
    static std::function<void(const std::string&)> done(Done ok)
    {
        return [ok](const std::string&) { ok(); };
    }
    // Appends at the back while take removes from the front, so requests come out in the order
    // they were made. Neither callback runs here.
    void record(std::string name, std::vector<std::string> texts, std::function<void(const std::string&)> ok,
                Failure fail)
    {
        std::lock_guard lock(calls_mutex_);
        calls_.push_back({std::move(name), std::move(texts), std::move(ok), std::move(fail)});
    }

    // A timed mutex, because adding and removing must be able to give up waiting.
    std::timed_mutex observer_mutex_;
    // A default thread id matches no running thread, so it stands for nobody holding the mutex.
    std::atomic<std::thread::id> holder_{};
    std::vector<conference::ConferenceClientObserver*> observers_;
    std::mutex calls_mutex_;
    std::deque<Call> calls_;
    // Declared last and therefore destroyed first, before the mutexes and lists that its tasks
    // use.
    zuv::platform::SerialQueue queue_{"FakeConferenceClientEventQueue"};
};

}  // namespace zuv::rtc::api::test
