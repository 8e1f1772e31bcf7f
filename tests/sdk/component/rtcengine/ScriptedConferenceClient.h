/*
 * Records conference requests as text lines and gives back the results a test has set up, so
 * engine code can go through joins, publishes, mutes and refusals without a server. A request
 * usually adds its line on the caller's thread, then posts its success or failure callback to one
 * serial queue, or parks it in a held list until a release method posts it. Publications and
 * subscriptions made here carry a shared handle object that brings their mute and unpublish
 * requests back into the same call list. One mutex guards that list, the observers and the held
 * answers. It is not recursive, so helpers that lock it must be entered without it.
 */
#pragma once

#include <chrono>

// A conference client core for the engine's tests: answers are scripted by the test and every
// answer and event comes from the fake's own thread, as the real core's event queue would.

#include <atomic>
#include <map>
#include <optional>
#include <mutex>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "rtc/sdk/api/NativeConferenceClient.h"
#include "rtc/sdk/conference/ConferenceHandles.h"
#include "rtc/sdk/conference/ConferenceInfo.h"

namespace zuv::test {

using namespace zuv::rtc;

// The script fields are read at different moments. joinInfo, joinFailure and commandAnswers are
// read on the queue when the answer runs, so a change made after the request can still alter it.
// liveRefusal, updateRefusal, roomAnswer and recordAnswer are copied into the answer while the
// request is being made, so a later change affects only later requests.
class ScriptedConferenceClient : public api::NativeConferenceClient {
public:
    ScriptedConferenceClient() { handles = std::make_shared<Handles>(*this); }
    // Posted work captures this, and the mutex and lists declared after the queue are destroyed
    // before it. The queue is therefore shut down here, while those members still exist.
    ~ScriptedConferenceClient() override { queue.shutdown(); }

    // What publications and their mute requests reach; answers on the fake's thread.
    class Handles : public conference::ConferenceHandleClient {
    public:
        // Keeps a plain reference, not ownership: the client has to outlive every call made
        // through a publication or subscription that still holds this object.
        explicit Handles(ScriptedConferenceClient& c) : client(c) {}
        void Mute(const std::string&, const std::string& s, base::TrackKind k, Done ok, Failed failed) override
        {
            // note() takes the mutex itself, so it has to come before the lock below; the other
            // way round the thread would lock the mutex twice.
            client.note("Mute " + s + " " + std::to_string(int(k)));
            std::lock_guard l(client.mutex);
            // The flag is tested under the same mutex that guards the list. Both callbacks are
            // kept, because answerHeldMute may choose either one.
            if (client.holdMutes)
                client.heldMutes.emplace_back(std::move(ok), std::move(failed));
            else
                client.queue.post(ok);
        }
        // Works like Mute, but the failure callback is dropped: an unmute is granted at once or
        // held, never refused.
        void Unmute(const std::string&, const std::string& s, base::TrackKind k, Done ok, Failed) override
        {
            client.note("Unmute " + s + " " + std::to_string(int(k)));
            std::lock_guard l(client.mutex);
            if (client.holdUnmutes)
                client.heldUnmutes.push_back(std::move(ok));
            else
                client.queue.post(ok);
        }
        // Neither callback is run here, nor in the two methods below, and no line is recorded.
        // Code that waits for one of these answers would keep waiting.
        void GetConnectionStats(const std::string&, std::function<void(std::shared_ptr<base::ConnectionStats>)>,
                                Failed) override
        {
        }
        void GetStats(const std::string&, std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)>,
                      Failed) override
        {
        }
        void UpdateSubscription(const std::string&, const std::string&, const conference::SubscriptionUpdateOptions&,
                                Done, Failed) override
        {
        }
        // Only the line is recorded; the Done callback is not called, and the same goes for
        // UnSubscribe.
        void UnPublish(const std::string& id, Done, Failed) override { client.note("UnPublish " + id); }
        void UnSubscribe(const std::string& id, Done, Failed) override { client.note("UnSubscribe " + id); }
        void AddStreamUpdateObserver(conference::ConferenceStreamUpdateObserver&) override {}
        void RemoveStreamUpdateObserver(conference::ConferenceStreamUpdateObserver&) override {}
        std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const override { return nullptr; }

    private:
        ScriptedConferenceClient& client;
    };
    // The one instance handed to each publication and subscription made by this client, so their
    // requests all end in the same call list.
    std::shared_ptr<Handles> handles;

    // Publishes refused before the next ones are answered with a publication; -1 refuses all.
    int publishRefusals = -1;
    int publishRefusalCode = 0;  // 3006: the request was not delivered
    // When each publish was asked for (read under `mutex`, or once the engine is quiet).
    std::vector<std::chrono::steady_clock::time_point> publishTimes;
    // Publishes held unanswered until releaseHeldPublishes.
    bool holdPublishes = false;
    void releaseHeldPublishes()
    {
        // The list is emptied under the mutex and its answers are posted after the lock is gone,
        // in the order the publishes came. holdPublishes is not changed, so while it stays true
        // later publishes are held for another release.
        std::vector<std::function<void()>> held;
        {
            std::lock_guard l(mutex);
            held.swap(heldPublishes);
        }
        for (auto& h : held) queue.post(h);
    }

    // Mute requests held unanswered while set; each answered by answerHeldMute.
    bool holdMutes = false;
    // Entries stay here after they are answered, so an index keeps its meaning: after answering 0,
    // the second request is still 1, and heldMuteCount still says 2.
    std::vector<std::pair<conference::ConferenceHandleClient::Done, conference::ConferenceHandleClient::Failed>> heldMutes;
    size_t heldMuteCount()
    {
        std::lock_guard l(mutex);
        return heldMutes.size();
    }
    // Unmute requests held unanswered while set, until releaseHeldUnmutes.
    bool holdUnmutes = false;
    std::vector<conference::ConferenceHandleClient::Done> heldUnmutes;
    size_t heldUnmuteCount()
    {
        std::lock_guard l(mutex);
        return heldUnmutes.size();
    }
    void releaseHeldUnmutes()
    {
        // Clearing the flag and posting the list happen under one lock. An unmute on another
        // thread therefore either gets into the list before this or sees the flag down and is
        // answered directly; none is left behind.
        std::lock_guard l(mutex);
        holdUnmutes = false;
        for (auto& h : heldUnmutes) queue.post(h);
        heldUnmutes.clear();
    }
    // Answers held mute `index`: taken, or refused.
    void answerHeldMute(size_t index, bool take)
    {
        std::lock_guard l(mutex);
        // The pair is copied, since the entry stays in the list. An index past the end makes at()
        // throw std::out_of_range.
        auto answer = heldMutes.at(index);
        queue.post([answer, take] {
            if (take)
                answer.first();
            else
                answer.second(std::make_unique<base::Exception>(0, "refused"));
        });
    }

    // Single-connection sessions (subscribe, additions and removals) are answered only when set:
    // each takes its answer from the front of `sessionAnswers` ("ok" or "refuse"), "ok" when empty.
    bool answerSessions = false;
    std::vector<std::string> sessionAnswers;
    // Session requests and publishes that asked for one connection.
    std::atomic<int> singlePcRequests{0};
    // Session answers held until releaseHeldSessions (requests outstanding meanwhile).
    bool holdSessions = false;
    // Only granted answers are ever held here; a scripted "refuse" is posted straight away even
    // while holdSessions is set.
    void releaseHeldSessions()
    {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard l(mutex);
            held.swap(heldSessions);
        }
        for (auto& h : held) queue.post(h);
    }
    // The recording id a record request is answered with; none refuses it.
    std::optional<std::string> recordAnswer;

    // Scripts.
    std::shared_ptr<conference::ConferenceInfo> joinInfo;  // null: the join fails with joinFailure
    base::Exception joinFailure{2101, "Conference server is not connected."};
    bool joinFailsUntyped = false;  // the join fails without an exception
    bool answerLeave = true;
    // Counts down with each control held: with 2, the first two wait and the third is answered at
    // once, ahead of them.
    int holdControlAnswers = 0;  // this many participant controls get no answer until released
    std::map<std::string, std::string> commandAnswers;  // name -> answer; absent: failure "refused"
    std::string liveRefusal = "not scripted";  // the server's text refusing every live request
    // The room a room-information request is answered with (a model of its own); null refuses it.
    std::shared_ptr<conference::ConferenceInfo> roomAnswer;

    // Returns a copy taken under the mutex. Lines stand in the order the requests were made, which
    // can differ from the order of their answers.
    std::vector<std::string> calls() const
    {
        std::lock_guard l(mutex);
        return m_calls;
    }
    // Runs `event` for every observer on the fake's thread and waits until it ran.
    void fire(const std::function<void(conference::ConferenceClientObserver&)>& event)
    {
        queue.postSync([&] {
            std::vector<conference::ConferenceClientObserver*> copy;
            {
                // Observers are called from a copy with the mutex free, so an event handler may
                // call back into the client, for instance to remove itself, without deadlock. An
                // addition or removal made meanwhile counts from the next fire.
                std::lock_guard l(mutex);
                copy = observers;
            }
            for (auto* o : copy) event(*o);
        });
    }

    void AddObserver(conference::ConferenceClientObserver& o) override
    {
        std::lock_guard l(mutex);
        // A raw pointer is stored, so the observer must stay alive until it has been removed.
        observers.push_back(&o);
    }
    void RemoveObserver(conference::ConferenceClientObserver& o) override
    {
        std::lock_guard l(mutex);
        // Erases every equal pointer: an observer added twice is gone after one removal, and
        // removing an unknown one does nothing.
        std::erase(observers, &o);
    }
    void ClearEventQueueTask() override { note("ClearEventQueueTask"); }

    void Join(const std::string& token, const std::string& participant, InfoDone ok, Failure failed) override
    {
        note("Join " + token + " " + participant);
        later([this, ok, failed] {
            // A new exception is built from joinFailure for each failed join, so the scripted
            // value can serve several attempts. With joinFailsUntyped the callback gets a null
            // pointer instead.
            if (joinInfo)
                ok(joinInfo);
            else
                failed(joinFailsUntyped ? nullptr : std::make_unique<base::Exception>(joinFailure));
        });
    }
    void Leave(Done ok, Failure) override
    {
        note("Leave");
        // With answerLeave false the request is still recorded but neither callback runs, which
        // lets a test see how a leave without an answer is handled.
        if (answerLeave) later(ok);
    }
    void CloseConference(Done ok, Failure) override
    {
        note("CloseConference");
        later(ok);
    }
    // The outcome is settled and recorded during the call, under one lock; only the callback comes
    // later. A held publish thus already shows its "pub-" line in calls() before its caller hears
    // of it.
    void Publish(std::shared_ptr<base::LocalStream> stream, std::shared_ptr<base::PublishOptions> options,
                 PublicationDone ok, Failure f) override
    {
        const std::string id = stream ? stream->Id() : "";
        std::lock_guard l(mutex);
        // Time and single-connection count are taken before the refusal check, so refused attempts
        // are included and the gaps between retries can be measured.
        publishTimes.push_back(std::chrono::steady_clock::now());
        if (options && options->enable_single_pc) ++singlePcRequests;
        // Any value but 0 refuses, and only positive ones count down. With 2, two publishes fail
        // and the third succeeds; with -1 the value never changes, so all fail.
        if (publishRefusals != 0) {
            if (publishRefusals > 0) --publishRefusals;
            m_calls.push_back("Publish " + id + " refused");
            const int code = publishRefusalCode;
            queue.post([f, code] { f(std::make_unique<base::Exception>(code, "not scripted")); });
            return;
        }
        // Refused publishes use up no number: after two refusals the first success is still
        // "pub-1".
        const std::string pub = "pub-" + std::to_string(++m_publications);
        m_calls.push_back("Publish " + id + " " + pub);
        auto answer = [this, ok, pub, id] {
            ok(std::make_shared<conference::ConferencePublication>(handles, pub, id, false));
        };
        if (holdPublishes)
            heldPublishes.push_back(answer);
        else
            queue.post(answer);
    }
    // The list form is refused whatever publishRefusals says, and leaves publishTimes alone.
    void Publish(const std::vector<std::shared_ptr<base::LocalStream>>&,
                 const std::vector<base::PublishOptions>&, PublicationDone, Failure f) override
    {
        refuse("Publish", f);
    }
    void Subscribe(std::shared_ptr<base::RemoteStream> stream, std::shared_ptr<base::SubscribeOptions> options,
                   SubscriptionDone ok, Failure f) override
    {
        // refuse() locks the mutex through note(), so this exit must come before the lock; after
        // it, refuseLocked() is the one to use.
        if (!answerSessions) return refuse("Subscribe " + stream->Id(), f);
        const std::string id = stream->Id();
        std::lock_guard l(mutex);
        if (options && options->enable_single_pc) ++singlePcRequests;
        if (nextSessionRefused()) return refuseLocked("Subscribe " + id + " refused", f);
        const std::string sub = "sub-" + std::to_string(++m_subscriptions);
        m_calls.push_back("Subscribe " + id + " " + sub);
        answerSession([this, ok, sub, id] {
            ok(std::make_shared<conference::ConferenceSubscription>(handles, sub, id, true));
        });
    }
    void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>&,
                   const std::vector<base::SubscribeOptions>&, SubscriptionDone, Failure f) override
    {
        refuse("Subscribe", f);
    }
    void UpdateSubscribeInfo(const std::string& session, const std::string& stream, std::uint64_t width,
                             std::uint64_t height, TextDone, Failure f) override
    {
        refuse("UpdateSubscribeInfo " + session + " " + stream + " " + std::to_string(width) + "x" +
                   std::to_string(height),
               f);
    }
    void AddPublishStream(const std::string& session, const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                          const std::vector<base::PublishOptions>& options, TextDone ok, Failure f) override
    {
        std::vector<std::string> ids;
        for (const auto& s : streams) ids.push_back(s ? s->Id() : "");
        // Counts one per option entry, not per request: two streams that both ask for a single
        // connection add 2. This happens even if the change is then refused.
        for (const auto& o : options) singlePcRequests += o.enable_single_pc ? 1 : 0;
        sessionChange("AddPublishStream " + session, ids, ok, f);
    }
    void RemovePublishStream(const std::string& session, const std::vector<std::string>& ids, TextDone ok,
                             Failure f) override
    {
        sessionChange("RemovePublishStream " + session, ids, ok, f);
    }
    void AddSubscribeStream(const std::string& session, const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                            const std::vector<base::SubscribeOptions>& options, TextDone ok, Failure f) override
    {
        std::vector<std::string> ids;
        for (const auto& s : streams) ids.push_back(s ? s->Id() : "");
        for (const auto& o : options) singlePcRequests += o.enable_single_pc ? 1 : 0;
        sessionChange("AddSubscribeStream " + session, ids, ok, f);
    }
    void RemoveSubscribeStream(const std::string& session, const std::vector<std::string>& ids, TextDone ok,
                               Failure f) override
    {
        sessionChange("RemoveSubscribeStream " + session, ids, ok, f);
    }
    void Send(const std::string& message, const std::optional<std::string>& receiver, bool, Done ok,
              Failure) override
    {
        // Gives "Send to[r1] hi" for receiver "r1" and "Send all hi" when there is none.
        note("Send " + (receiver ? "to[" + *receiver + "] " : std::string("all ")) + message);
        later(ok);
    }
    void SendFreeLayout(const std::string& json, Done ok, Failure) override
    {
        note("SendFreeLayout " + json);
        later(ok);
    }
    void GetFreeLayouts(const std::string&, TextDone, Failure f) override { refuse("GetFreeLayouts", f); }
    void GetBlackboardSnap(const std::string&, const std::string&, TextDone, Failure f) override
    {
        refuse("GetBlackboardSnap", f);
    }
    void LiveControl(const std::string& json, Done, Failure f) override
    {
        note("LiveControl " + json);
        later([f, text = liveRefusal] { f(std::make_unique<base::Exception>(0, text)); });
    }
    // Participant updates refused with this text when it is not empty.
    std::string updateRefusal;
    void UpdateParticipant(const std::string& json, Done ok, Failure f) override
    {
        note("UpdateParticipant " + json);
        if (!updateRefusal.empty())
            return later([f, text = updateRefusal] { f(std::make_unique<base::Exception>(0, text)); });
        later(ok);
    }
    void GetConferenceInfo(const std::string& participant, InfoDone ok, Failure f) override
    {
        if (!roomAnswer) return refuse("GetConferenceInfo " + participant, f);
        note("GetConferenceInfo " + participant);
        later([ok, answer = roomAnswer] { ok(answer); });
    }
    void DropPartitipant(const std::string& json, Done ok, Failure) override
    {
        note("DropPartitipant " + json);
        later(ok);
    }
    void UpdateConference(const std::string& json, Done ok, Failure) override
    {
        note("UpdateConference " + json);
        later(ok);
    }
    void StreamControl(const std::string&, Done, Failure f) override { refuse("StreamControl", f); }
    void ParticipantControl(const std::string& json, Done ok, Failure) override
    {
        note("ParticipantControl " + json);
        std::lock_guard l(mutex);
        if (holdControlAnswers > 0) {
            --holdControlAnswers;
            heldAnswers.push_back(ok);
        } else {
            queue.post(ok);
        }
    }
    // Answers held back by holdControlAnswers, now given.
    void releaseHeldAnswers()
    {
        // Posts in arrival order. What is left of holdControlAnswers stays in force, so if it was
        // 3 and one control came, the next two are still held.
        std::lock_guard l(mutex);
        for (auto& a : heldAnswers) queue.post(a);
        heldAnswers.clear();
    }
    void Record(const std::string& json, TextDone ok, Failure f) override
    {
        if (!recordAnswer) return refuse("Record " + json, f);
        note("Record " + json);
        later([ok, id = *recordAnswer] { ok(id); });
    }
    void UnRecord(const std::string& json, Done ok, Failure) override
    {
        note("UnRecord " + json);
        later(ok);
    }
    void SyncResources(const std::string&, ResourcesDone, Failure f) override { refuse("SyncResources", f); }
    void SendCommonCommand(const std::string& name, const std::string& json, TextDone ok,
                           Failure failed) override
    {
        note("SendCommonCommand " + name + " " + json);
        later([this, name, ok, failed] {
            // The map is searched when the answer runs, on the fake's thread, not when the command
            // is sent.
            auto it = commandAnswers.find(name);
            if (it != commandAnswers.end())
                ok(it->second);
            else
                failed(std::make_unique<base::Exception>(0, "refused"));
        });
    }

    platform::SerialQueue queue{"fake.conference.client"};

private:
    void note(std::string call)
    {
        std::lock_guard l(mutex);
        m_calls.push_back(std::move(call));
    }
    void later(std::function<void()> work) { queue.post(std::move(work)); }
    void refuse(const std::string& what, const Failure& f)
    {
        note(what);
        later([f] { f(std::make_unique<base::Exception>(0, "not scripted")); });
    }
    // For callers that already hold the mutex: it writes to m_calls directly, where refuse() would
    // lock again.
    void refuseLocked(const std::string& what, const Failure& f)
    {
        m_calls.push_back(what);
        queue.post([f] { f(std::make_unique<base::Exception>(0, "refused")); });
    }
    // Takes one entry per session request, so it must be called once for each and under the mutex.
    // With "refuse", "ok" the first request fails and the second passes, as do all later ones once
    // the list is empty. Any text other than "refuse" grants.
    bool nextSessionRefused()
    {
        if (sessionAnswers.empty()) return false;
        const bool refused = sessionAnswers.front() == "refuse";
        sessionAnswers.erase(sessionAnswers.begin());
        return refused;
    }
    // "<what> [id,id]", answered as scripted.
    void sessionChange(const std::string& what, const std::vector<std::string>& ids, const TextDone& ok,
                       const Failure& f)
    {
        // For ids a and b the line ends in "[a,b]", for none in "[]". A refusal by script adds "
        // refused"; one because answerSessions is off does not.
        std::string line = what + " [";
        for (std::size_t i = 0; i < ids.size(); ++i) line += (i ? "," : "") + ids[i];
        line += "]";
        if (!answerSessions) return refuse(line, f);
        std::lock_guard l(mutex);
        if (nextSessionRefused()) return refuseLocked(line + " refused", f);
        m_calls.push_back(line);
        answerSession([ok] { ok("ok"); });
    }
    // Called with the mutex held.
    void answerSession(std::function<void()> answer)
    {
        if (holdSessions)
            heldSessions.push_back(std::move(answer));
        else
            queue.post(std::move(answer));
    }

    mutable std::mutex mutex;
    std::vector<std::string> m_calls;
    std::vector<conference::ConferenceClientObserver*> observers;
    std::vector<Done> heldAnswers;
    std::vector<std::function<void()>> heldPublishes;
    std::vector<std::function<void()>> heldSessions;
    int m_publications = 0;
    int m_subscriptions = 0;
};

}  // namespace zuv::test
