/*
 * Runs one client's side of a conference over a signaling channel: joining and leaving, a model of
 * the room, server events for observers and control requests. Server notices enter through the
 * On... handlers, which change the shared ConferenceInfo and tell observers, either at once on the
 * calling thread or through the client's serial event queue. Control requests check that signaling
 * is connected before they go to the channel. After a relogin the room is read again and the
 * differences are replayed through the same handlers. Separate mutexes guard the login state, the
 * room pointer, the session lists, the stream tables and the resources.
 */
#include "ConferenceClient.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <sstream>

#include "SignalingMessageConversion.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"
#include "rtc/sdk/base/CommonTypes.h"

namespace zuv::rtc::conference {

namespace {

using Flag = sio::message::flag;
using base::Exception;

// Drops the const so that a handler's message can go to helpers that take a non-const pointer. The
// message is shared and not copied, so a change made through the result would be seen by its other
// holders.
sio::message::ptr Mutable(const ConstMessage& m)
{
    return std::const_pointer_cast<sio::message>(m);
}

// Looks a key up whatever the shape of the value: a null pointer, a non-object or a missing key
// gives null. Calls can therefore be nested, as in Member(Member(reply, "data"), "room"), with one
// null check at the end.
sio::message::ptr Member(const sio::message::ptr& object, const char* key)
{
    if (!object || object->get_flag() != Flag::flag_object) return nullptr;
    auto it = object->get_map().find(key);
    return it == object->get_map().end() ? nullptr : it->second;
}

// Writes to out just when the member is a string. Otherwise out keeps what it held, so a caller
// that ignores the result, as OnServerReconnect does for "reason", depends on having passed in an
// empty string.
bool TextOf(const sio::message::ptr& object, const char* key, std::string& out)
{
    auto m = Member(object, key);
    if (!m || m->get_flag() != Flag::flag_string) return false;
    out = m->get_string();
    return true;
}

bool IsObject(const sio::message::ptr& m)
{
    return m && m->get_flag() == Flag::flag_object;
}

// Builds {"id": id}. The synchronisation uses it to make removal notices of its own in the form
// that the server's notices have.
sio::message::ptr IdMessage(const std::string& id)
{
    auto m = sio::object_message::create();
    m->get_map()["id"] = sio::string_message::create(id);
    return m;
}

// A JSON text as the value a server update would carry (an object stays an object).
sio::message::ptr JsonTextValue(const std::string& text)
{
    Json::Value parsed;
    // Text that does not parse is sent as a plain string, so nothing is lost: {"a":1} becomes an
    // object with one member, while a broken {"a": goes out as those very characters.
    if (!text.empty() && ParseJsonText(text, parsed)) return JsonValueToSioMessage(parsed);
    return sio::string_message::create(text);
}

// Whether a room extension forces its mode on everyone.
bool ForcesMode(const std::string& extension)
{
    Json::Value parsed;
    // The isObject test has to come before the lookup by name, which jsoncpp allows on objects and
    // null alone. A missing key reads as null, fails isBool and counts as not forced; so does a
    // number, as in "forceMode": 1.
    return !extension.empty() && ParseJsonText(extension, parsed) && parsed.isObject() &&
           parsed["forceMode"].isBool() && parsed["forceMode"].asBool();
}

// The participant update that turns `now` into `fresh`, or none when the record is the same
// (user id and the publish/subscribe flags alone do not count as a change).
sio::message::ptr ParticipantChanges(const ParticipantFields& now, const ParticipantFields& fresh)
{
    // The audio and video flags of publish and subscribe are not compared here, but once some
    // compared field differs, their changes travel in the same update. A new nickname together
    // with publish_audio going from true to false gives "id", "nickname" and "permission":
    // {"publish": {"audio": false}}.
    const bool same = now.role == fresh.role && now.user == fresh.user && now.nickname == fresh.nickname &&
                      now.update_by == fresh.update_by && now.handl == fresh.handl &&
                      now.device_type == fresh.device_type && now.extension == fresh.extension &&
                      now.p_extension == fresh.p_extension && now.free_layout == fresh.free_layout &&
                      now.extra_info == fresh.extra_info && now.record_local == fresh.record_local &&
                      now.record_server == fresh.record_server && now.create_time == fresh.create_time &&
                      now.network_status == fresh.network_status;
    if (same) return nullptr;
    auto update = IdMessage(fresh.id);
    auto& u = update->get_map();
    // A key is written just when its value differs, so the keys present in the update name what
    // has changed.
    auto text = [&](const char* key, const std::string& before, const std::string& after) {
        if (before != after) u[key] = sio::string_message::create(after);
    };
    text("nickname", now.nickname, fresh.nickname);
    text("role", now.role, fresh.role);
    text("handL", now.handl, fresh.handl);
    text("updateBy", now.update_by, fresh.update_by);
    // Both fields are kept as JSON text in the record but travel as values: an extension of
    // {"forceMode":true} is sent as an object and not as a quoted string.
    if (now.extension != fresh.extension) u["extension"] = JsonTextValue(fresh.extension);
    if (now.extra_info != fresh.extra_info) u["extraInfo"] = JsonTextValue(fresh.extra_info);
    auto permission = sio::object_message::create();
    // Collects the changed flags of one permission group and attaches the group when at least one
    // flag changed. An unchanged group therefore leaves no empty object behind, and the test on
    // permission below can tell whether there is anything to send.
    auto group = [&](const char* name, std::initializer_list<std::tuple<const char*, bool, bool>> flags) {
        auto object = sio::object_message::create();
        for (const auto& [key, before, after] : flags)
            if (before != after) object->get_map()[key] = sio::bool_message::create(after);
        if (!object->get_map().empty()) permission->get_map()[name] = object;
    };
    group("publish", {{"audio", now.publish_audio, fresh.publish_audio},
                      {"video", now.publish_video, fresh.publish_video},
                      {"freeLayout", now.free_layout, fresh.free_layout}});
    group("subscribe", {{"audio", now.subscribe_audio, fresh.subscribe_audio},
                        {"video", now.subscribe_video, fresh.subscribe_video}});
    group("record", {{"local", now.record_local, fresh.record_local},
                     {"server", now.record_server, fresh.record_server}});
    if (!permission->get_map().empty()) u["permission"] = permission;
    return update;
}

// The speaker detector and the speaker table are the process's; a client still alive owns them.
std::atomic<int> g_live_clients{0};

}  // namespace

// Construction and start are two steps because Started needs a weak pointer to the client, and
// that can be had once a shared_ptr owns the object, which is not yet so inside the constructor.
std::shared_ptr<ConferenceClient> ConferenceClient::Create(
    const ConferenceClientConfiguration& configuration,
    std::shared_ptr<ConferenceSocketSignalingChannel> channel, zuv::platform::Clock* clock,
    PeerConnectionMaker make_peer_connection)
{
    return Started(std::shared_ptr<ConferenceClient>(
        new ConferenceClient(configuration, std::move(channel), clock, std::move(make_peer_connection))));
}

// A null channel is replaced by a new ConferenceSocketSignalingChannel, so signaling_channel_ is
// set from here on and the methods below use it without a null check.
ConferenceClient::ConferenceClient(const ConferenceClientConfiguration& configuration,
                                   std::shared_ptr<ConferenceSocketSignalingChannel> channel,
                                   zuv::platform::Clock* clock, PeerConnectionMaker make_peer_connection)
    : configuration_(configuration),
      clock_(clock),
      make_peer_connection_(std::move(make_peer_connection)),
      event_queue_(std::make_shared<zuv::platform::SerialQueue>("ConferenceClientEventQueue", clock)),
      signaling_channel_(channel ? std::move(channel) : std::make_shared<ConferenceSocketSignalingChannel>())
{
    ZUV_RTC_LOG(Info, "ConferenceClient created.");
    // Counted from construction to destruction, so that two clients overlapping in a rejoin are
    // both seen by the test in the destructor.
    g_live_clients.fetch_add(1);
    // The speaker detector exists before the first session reports a microphone to it.
    zuv::rtc::SpeechExcitation::GetInstance();
}

// Schedules the first statistics tick. The task holds the client weakly, so a pending tick does
// not keep alive a client that its owner has released; it finds nothing to lock and ends.
std::shared_ptr<ConferenceClient> ConferenceClient::Started(std::shared_ptr<ConferenceClient> client)
{
    std::weak_ptr<ConferenceClient> weak = client;
    client->PostDelayed(kStatisticsTick, [weak] {
        if (auto self = weak.lock()) self->StatisticsTick();
    });
    return client;
}

ConferenceClient::~ConferenceClient()
{
    ZUV_RTC_LOG(Info, "ConferenceClient destroyed.");
    // The channel comes in as a shared pointer and may outlive the client, so the client takes
    // itself off before anything else is torn down and no more notices reach a half-destroyed
    // object.
    signaling_channel_->RemoveObserver(*this);
    // The next conference starts without this one's speakers. A client made before this one went
    // (a rejoin) is using them already, so the last client to go resets them.
    if (g_live_clients.fetch_sub(1) == 1) {
        // fetch_sub returns the count before the subtraction, so the 1 tested above means that no
        // other client is left. With two alive, the first to go reads 2 and leaves the speaker
        // data to the other.
        zuv::rtc::SpeechExcitation::GetInstance()->Reset();
        zuv::rtc::SpeechExcitationInfo::GetInstance()->Reset();
    }
    // Nothing waits here: every task of the queue holds the client weakly and takes a strong
    // reference only while it runs, so no task can still be using the client now. The client
    // may be released from a task of its own queue; the queue then winds itself down.
    std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> publishing;
    {
        std::lock_guard lock(publish_pcs_mutex_);
        // Copied under the lock and used after it, so the channels' own methods run without the
        // mutex. DropSessions below locks the same mutex again.
        publishing = publish_pcs_;
    }
    // A publication outliving the client keeps its channel: nothing of it may reach the queue.
    for (const auto& pc : publishing) pc->ResetEventQueue();
    // The sessions know this client as an observer by raw pointer, so it must be taken off them
    // before its memory goes.
    DropSessions(true);
}

// ---- Observers and delivery ----------------------------------------------------------------

void ConferenceClient::AddObserver(ConferenceClientObserver& observer)
{
    // add returns false for an observer that is already there; this is logged and not reported to
    // the caller in any other way.
    if (!observers_.add(observer)) ZUV_RTC_LOG(Info, "Adding duplicate observer.");
}

void ConferenceClient::RemoveObserver(ConferenceClientObserver& observer)
{
    observers_.remove(observer);
}

void ConferenceClient::AddStreamUpdateObserver(ConferenceStreamUpdateObserver& observer)
{
    if (!stream_update_observers_.add(observer)) ZUV_RTC_LOG(Info, "Adding duplicate observer.");
}

void ConferenceClient::RemoveStreamUpdateObserver(ConferenceStreamUpdateObserver& observer)
{
    stream_update_observers_.remove(observer);
}

// Ends delivery: from here on Post finds no queue, drops its task and returns false. The pointer
// is moved out under the lock and the queue is shut down after it, so a task that calls Post at
// that moment does not wait on the mutex. A second call finds a null pointer and does nothing.
void ConferenceClient::ClearEventQueueTask()
{
    std::shared_ptr<zuv::platform::SerialQueue> released;
    {
        std::lock_guard lock(event_queue_mutex_);
        released = std::move(event_queue_);
    }
    // Pending work is dropped even when another holder keeps the queue alive.
    if (released) released->shutdown();
}

// Returns a strong reference taken under the lock. The queue object thus survives a
// ClearEventQueueTask that runs between fetching it and posting to it, though by then it may have
// been shut down.
std::shared_ptr<zuv::platform::SerialQueue> ConferenceClient::EventQueue() const
{
    std::lock_guard lock(event_queue_mutex_);
    return event_queue_;
}

// Returns false when the queue is gone or does not take the task. The callers here do not look at
// the result, so a callback posted after ClearEventQueueTask is dropped without notice.
bool ConferenceClient::Post(std::function<void()> task)
{
    auto queue = EventQueue();
    return queue && queue->post(std::move(task));
}

void ConferenceClient::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task)
{
    if (auto queue = EventQueue()) queue->postDelayed(delay, std::move(task));
}

// Calls the observers before it returns, on the thread it was called from. That is why its callers
// may capture locals by reference with [&]. A call given to NotifyPosted runs later and has to
// capture by value.
void ConferenceClient::NotifyDirect(const std::function<void(ConferenceClientObserver&)>& call)
{
    observers_.forEach(call);
}

// Posts one task for each observer registered at this moment, so an observer added afterwards does
// not hear of this event. Each task carries a copy of the handle and of the call, since both
// outlast this function.
void ConferenceClient::NotifyPosted(const std::function<void(ConferenceClientObserver&)>& call)
{
    for (auto& observer : observers_.handles()) Post([observer, call] { observer.call(call); });
}

// Carries the code and the text as plain values and builds the exception inside the task:
// std::function needs a copyable callable, and a captured unique_ptr would not be one. A null
// callback makes this a no-op, so callers can pass on_failure along untested.
void ConferenceClient::PostFailure(const Failure& on_failure, std::int32_t code, const std::string& text)
{
    if (!on_failure) return;
    Post([on_failure, code, text] { on_failure(std::make_unique<Exception>(code, text)); });
}

// Turns a callback into one that the channel can call from its own thread and that runs on the
// event queue. An empty callback stays empty, so the receiver can still see that none was given.
// The client is held weakly: a pending request does not prolong its life, and if the client has
// gone when the answer comes, the callback is not called.
template <typename... A>
std::function<void(A...)> ConferenceClient::WrapOnEventQueue(std::function<void(A...)> callback)
{
    if (!callback) return nullptr;
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    return [weak, callback](A... args) {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, "weak_this.lock() is null.");
            return;
        }
        // The arguments are captured by copy. A parameter such as const std::string& refers to the
        // channel's data, which may be gone when the queue gets to the task.
        self->Post([callback, args...] { callback(args...); });
    };
}
// The session operations wrap text callbacks too.
template std::function<void(const std::string&)> ConferenceClient::WrapOnEventQueue(
    std::function<void(const std::string&)>);

// The guard at the head of the requests. When it returns false the failure has already been
// posted, so the caller just returns and must not report it a second time. It goes by the client's
// own flag and does not ask the channel.
bool ConferenceClient::CheckSignalingChannelOnline(const Failure& on_failure)
{
    if (signaling_channel_connected_) return true;
    ZUV_RTC_LOG(Warning, ". Conference server is not connected.");
    PostFailure(on_failure, base::kConferenceInvalidParam, "Conference server is not connected.");
    return false;
}

std::shared_ptr<ConferencePeerConnectionChannel> ConferenceClient::GetConferencePeerConnectionChannel(
    const std::string& session_id, const std::string& pcc_uid) const
{
    // Either key is enough, and an empty one is skipped: without that test, an empty argument
    // would match a session whose own id is still empty.
    auto matches = [&](const std::shared_ptr<ConferencePeerConnectionChannel>& pc) {
        return (!session_id.empty() && pc->GetSessionId() == session_id) ||
               (!pcc_uid.empty() && pc->GetPccUid() == pcc_uid);
    };
    {
        // Subscriptions are searched before publications. The two mutexes are taken one after the
        // other and not nested, so this lookup sets no lock order for the rest of the class.
        std::lock_guard lock(subscribe_pcs_mutex_);
        for (const auto& pc : subscribe_pcs_)
            if (matches(pc)) return pc;
    }
    {
        std::lock_guard lock(publish_pcs_mutex_);
        for (const auto& pc : publish_pcs_)
            if (matches(pc)) return pc;
    }
    ZUV_RTC_LOG(Info, "Cannot find pcc of session id " << session_id << ",pcc_uid:" << pcc_uid);
    return nullptr;
}

// Returns a strong reference, so the room a caller works on stays alive even if a new login
// replaces it meanwhile. Callers take it once, test it for null and keep using that one object.
std::shared_ptr<ConferenceInfo> ConferenceClient::CurrentConferenceInfo() const
{
    std::lock_guard lock(conference_info_mutex_);
    return current_conference_info_;
}

std::vector<IceServer> ConferenceClient::IceServers() const
{
    // The list is copied under the lock, because a later room reply may replace it while the
    // caller is still reading.
    std::lock_guard lock(configuration_mutex_);
    return configuration_.ice_servers;
}

// ---- Join, leave, connection state ---------------------------------------------------------

void ConferenceClient::Join(const std::string& token, const std::string& participant_info,
                            JoinSuccess on_success, Failure on_failure)
{
    // An attempt ends in one of three ways, each tied to it by its index: the channel's success,
    // the channel's failure or the watchdog. A further Join before the first has ended is not
    // refused. It takes the next index and stores its own failure callback, and the older
    // attempt's outcome is then ignored.
    if (signaling_channel_connected_) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "Already connected to conference server.");
        return;
    }
    std::string copy = token;
    // A token that passes as Base64 goes on unchanged and any other is encoded here, so the
    // channel gets the same form from both kinds of caller.
    if (!base::IsBase64(copy)) {
        ZUV_RTC_LOG(Warning,
                    "Passing token with Base64 decoded is deprecated, please pass it without modification.");
        copy = EncodeBase64(copy);
    }
    std::int32_t index;
    {
        // The callback, the index and the map entry change under one lock, so that a late result
        // of an older attempt cannot pick up this attempt's callback. With login_index_ at 2, this
        // attempt becomes number 3 and login_map_[3] starts as false.
        std::lock_guard lock(login_mutex_);
        join_failure_callback_ = std::move(on_failure);
        index = ++login_index_;
        login_map_[index] = false;
    }
    ZUV_RTC_LOG(Info, " in, index:" << index);
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    // Registered before Connect, so that notices arriving while the login is still under way
    // already find the client.
    signaling_channel_->AddObserver(*this);
    signaling_channel_->Connect(
        copy, participant_info,
        [weak, index, on_success](sio::message::ptr reply) {
            ZUV_RTC_LOG(Info, " success in. login index:" << index);
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, "client is exited.");
                return;
            }
            self->OnLoginSucceeded(index, std::move(reply), on_success);
        },
        [weak, index](std::unique_ptr<Exception> exception) {
            ZUV_RTC_LOG(Warning, " failed in.:" << (exception ? exception->Message() : std::string()));
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, "client is exited.");
                return;
            }
            self->OnLoginFailed(index, std::move(exception));
        });
    // The watchdog is not cancelled when the login succeeds. It fires all the same, finds
    // login_map_[index] true or a newer index, and does nothing.
    PostDelayed(kLoginTimeout, [weak, index] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, "client is exited.");
            return;
        }
        self->OnLoginWatchdog(index);
    });
}

// Decides under the lock whether the attempt still counts and acts on that after releasing it.
// Attempt 3 is accepted while login_index_ is 3 and failed_login_index_ is below 3. If the
// watchdog has already given up attempt 3, the connection is closed again. If attempt 4 has begun,
// nothing is closed, because the disconnect would hit the newer attempt on the same channel.
void ConferenceClient::OnLoginSucceeded(int index, sio::message::ptr reply, JoinSuccess on_success)
{
    bool reported_failed = false;
    {
        std::lock_guard lock(login_mutex_);
        // A login whose attempt was already reported failed, or that a newer Join replaced,
        // must not make the client connected behind its caller's back.
        reported_failed = index <= failed_login_index_;
        if (reported_failed || index != login_index_) {
            ZUV_RTC_LOG(Warning, "Login " << index << " succeeded after it was given up; logging out.");
        } else {
            // Read by OnLoginWatchdog, which leaves this attempt alone once the entry is true.
            login_map_[index] = true;
            join_failure_callback_ = nullptr;  // this attempt's outcome is decided
        }
    }
    if (reported_failed || index != CurrentLoginIndex()) {
        if (reported_failed && index == CurrentLoginIndex()) signaling_channel_->ForceDisconnect(nullptr);
        return;
    }
    signaling_channel_connected_ = true;
    server_reconnecting_ = false;
    {
        std::lock_guard lock(conference_info_mutex_);
        // Each accepted login gets a new room object, so nothing of an earlier meeting mixes into
        // this one. Whoever still holds the earlier object keeps it as it was.
        current_conference_info_ = std::make_shared<ConferenceInfo>();
    }
    ParseConferenceInfo(reply, CurrentConferenceInfo(), true);
    if (on_success) {
        auto self = shared_from_this();
        Post([self, on_success] { on_success(self->CurrentConferenceInfo()); });
    }
}

std::int32_t ConferenceClient::CurrentLoginIndex()
{
    std::lock_guard lock(login_mutex_);
    return login_index_;
}

// Takes the code and text out of the exception and judges the attempt on the event queue, not on
// the thread the channel calls from. The index is tested there too, so an attempt replaced while
// the task was waiting stays silent. A null exception is reported as kConferenceUnknown with an
// empty text.
void ConferenceClient::OnLoginFailed(int index, std::unique_ptr<Exception> exception)
{
    const std::int32_t code = exception ? exception->Type() : base::kConferenceUnknown;
    const std::string text = exception ? exception->Message() : std::string();
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    Post([weak, index, code, text] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, "client is exited.");
            return;
        }
        Failure callback;
        {
            std::lock_guard lock(self->login_mutex_);
            if (index != self->login_index_) {
                ZUV_RTC_LOG(Info, "Old login index.");  // the newer attempt reports for itself
                return;
            }
            // From now on a success that still arrives for this attempt is turned away by
            // OnLoginSucceeded, so the caller does not hear of a failure and then find itself
            // connected.
            self->failed_login_index_ = std::max(self->failed_login_index_, index);
            // Moved out here and called after the lock is released, so a callback that calls Join
            // again does not meet login_mutex_ held. A moved-from std::function is in an
            // unspecified state, hence the explicit null on the next line; the watchdog reads that
            // null as already reported.
            callback = std::move(self->join_failure_callback_);
            self->join_failure_callback_ = nullptr;
        }
        if (callback) callback(std::make_unique<Exception>(code, text));
    });
}

// Runs kLoginTimeout after the attempt was started. It stands down when a newer attempt exists,
// when this one has succeeded, or when no failure callback is left because the failure has been
// reported. Otherwise it marks the attempt as failed under the lock, before disconnecting, so that
// a success coming in between is refused.
void ConferenceClient::OnLoginWatchdog(int index)
{
    Failure callback;
    {
        std::lock_guard lock(login_mutex_);
        if (index < login_index_) {
            ZUV_RTC_LOG(Info, "Old login index.");
            return;
        }
        ZUV_RTC_LOG(Info,
                    "login_index_:" << login_index_ << ", login_map_[login_index]:" << login_map_[index]);
        if (login_map_[index]) return;
        if (!join_failure_callback_) {
            ZUV_RTC_LOG(Info, "on_failure callback is nullptr.");
            return;
        }
        failed_login_index_ = std::max(failed_login_index_, index);
        callback = std::move(join_failure_callback_);
        join_failure_callback_ = nullptr;
    }
    ZUV_RTC_LOG(Warning, "Login has not succeeded in time.");
    // Disconnects before the callback runs, so a caller that joins again from inside it does so
    // after the old connection has been told to close.
    signaling_channel_->ForceDisconnect(nullptr);
    callback(std::make_unique<Exception>(base::kConferenceLoginTimeout, "Login failed because of timeout."));
}

// Takes both session lists out by swapping under their locks and works on them afterwards, so
// observers are removed and sessions destroyed without a mutex held. The parameter decides on the
// subscription labels: leaving keeps them, while a disconnection and the destructor clear them.
// The publication labels go in either case.
void ConferenceClient::DropSessions(bool clear_subscribe_labels)
{
    std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> dropped;
    std::vector<std::string> session_ids;
    {
        std::lock_guard lock(publish_pcs_mutex_);
        dropped.swap(publish_pcs_);
        publish_id_label_map_.clear();
    }
    for (const auto& pc : dropped) {
        pc->RemoveObserver(this);
        session_ids.push_back(pc->GetSessionId());
    }
    // Releases the publications and leaves an empty vector for the next swap. Without this, the
    // swap would put the old publications into subscribe_pcs_.
    dropped.clear();
    {
        std::lock_guard lock(subscribe_pcs_mutex_);
        dropped.swap(subscribe_pcs_);
        if (clear_subscribe_labels) subscribe_id_label_map_.clear();
    }
    for (const auto& pc : dropped) {
        pc->RemoveObserver(this);
        session_ids.push_back(pc->GetSessionId());
    }
    // The dropped sessions' tracks go with them, and so do their entries in the process's
    // speaker table, which the next meeting's client would otherwise find taken.
    for (const auto& id : session_ids)
        if (!id.empty()) EraseTrackRecordsOf(id);
    ForgetSessionHealthLater(std::move(session_ids));
}

void ConferenceClient::Leave(std::function<void()> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    ZUV_RTC_LOG(Info, "Leave: dropping the sessions and logging out.");
    DropSessions(false);
    signaling_channel_->Disconnect(WrapOnEventQueue(std::move(on_success)), std::move(on_failure));
}

void ConferenceClient::LeaveForWebRTC(bool leave, const std::string& /*session_id*/,
                                      std::function<void()> on_success, Failure /*on_failure*/)
{
    // Unlike Leave, this does not ask for a live signaling connection and forces the channel
    // closed. With leave false it does nothing and on_success is not called.
    ZUV_RTC_LOG(Info, "LeaveForWebRTC leave:" << leave);
    if (!leave) return;
    DropSessions(false);
    signaling_channel_->ForceDisconnect(WrapOnEventQueue(std::move(on_success)));
}

void ConferenceClient::OnServerDisconnected(ConstMessage state)
{
    auto m = Mutable(state);
    std::string reason;
    auto code = Member(m, "code");
    // Both a string reason and an integer code are needed. A notice lacking either one changes no
    // state and reaches no observer.
    if (!TextOf(m, "reason", reason) || !code || code->get_flag() != Flag::flag_integer) return;
    const auto value = static_cast<std::int32_t>(code->get_int());
    ZUV_RTC_LOG(Info,
                "OnServerDisconnected connected:" << signaling_channel_connected_ << " reason:" << reason);
    // exchange reads and clears the flag in one step, so if two notices arrive, just the first
    // drops the sessions. Both are still passed on to the observers.
    if (signaling_channel_connected_.exchange(false)) {
        server_reconnecting_ = false;
        DropSessions(true);
    }
    // Before a login the channel's own reason is reported as it is.
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnServerDisconnected(Exception(value, reason)); });
}

void ConferenceClient::OnServerReconnect(ConstMessage state)
{
    auto m = Mutable(state);
    // Here a missing field does not stop the notice, as it does for a disconnection: the reason
    // stays empty and the code becomes 0.
    std::string reason;
    TextOf(m, "reason", reason);
    auto code = Member(m, "code");
    const auto value =
        code && code->get_flag() == Flag::flag_integer ? static_cast<std::int32_t>(code->get_int()) : 0;
    ZUV_RTC_LOG(Info, "OnServerReconnect reason:" << reason);
    // Other reasons are passed on without touching the flag. Sessions are kept during a reconnect;
    // a login, an accepted relogin or a disconnection clears the flag again.
    if (reason == "reconnecting") server_reconnecting_ = true;
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnServerReconnect(Exception(value, reason)); });
}

void ConferenceClient::OnRelogin(ConstMessage result, ConstMessage error)
{
    ZUV_RTC_LOG(Info, "OnRelogin " << (error ? "refused" : "accepted"));
    if (error) {
        // Refused: the channel closes and reports the disconnection next; nothing is resumed.
        const std::string json = MessageToJsonText(Mutable(error));
        NotifyDirect([&](ConferenceClientObserver& o) { o.OnRelogin(json); });
        return;
    }
    // Has to be set before GetConferenceInfo at the end, which checks this flag and would
    // otherwise refuse to ask.
    signaling_channel_connected_ = true;
    server_reconnecting_ = false;
    const std::string json = MessageToJsonText(Mutable(result));
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnRelogin(json); });
    // Called without callbacks: it is made for its effect on the model, as the reply runs through
    // SyncConferenceInfo and catches up on what was missed while the connection was down.
    GetConferenceInfo(nullptr, nullptr);
}

// ---- Room information ------------------------------------------------------------------------

void ConferenceClient::ParseConferenceInfo(const sio::message::ptr& reply,
                                           const std::shared_ptr<ConferenceInfo>& info, bool join)
{
    // Streams are read with joining set, whatever join says, so those already in the room fill the
    // tables without an OnStreamAdded for each. join itself just goes on to ParseRoomInformation.
    std::vector<IceServer> ice;
    bool has_ice = false;
    ParseRoomInformation(
        reply, *info, join, [&](const sio::message::ptr& stream) { ParseStreamInfo(stream, info, true); },
        ice, has_ice);
    // Replaced just when the reply carried servers, so a reply without them leaves the configured
    // ones in use.
    if (has_ice) {
        std::lock_guard lock(configuration_mutex_);
        configuration_.ice_servers = std::move(ice);
    }
}

// Puts one described stream into the room and, for the current room or during a join, into the two
// id tables. The tables take the object that the room returns and not the one just parsed.
// OnStreamAdded is posted for a stream that is new to the room and not part of a join; for a known
// one the room's own update is all that happens.
void ConferenceClient::ParseStreamInfo(const sio::message::ptr& description,
                                       const std::shared_ptr<ConferenceInfo>& room, bool joining)
{
    ParsedStream parsed;
    if (!room || !ParseStreamDescription(description, parsed)) return;
    bool updated = false;
    // The client's tables hold the room's own object: one stream, one object.
    auto stored = room->AddOrUpdateStream(parsed.stream, updated);
    if (room == CurrentConferenceInfo() || joining) {
        std::lock_guard lock(stream_tables_mutex_);
        remote_stream_map_[stored->Id()] = stored;
        // The kept object decides whether the stream is mixed: the mixed-stream events cast to
        // it, so a forwarded stream described again as mixed keeps the kind it had.
        int code = parsed.type_code;
        if (code == kMixedStream && !std::dynamic_pointer_cast<RemoteMixedStream>(stored)) {
            // Falls back to the type recorded earlier for this id, unless there is none or it says
            // mixed, which the kept object cannot be; then kForwardStream is used.
            auto old = remote_stream_type_map_.find(stored->Id());
            code = old != remote_stream_type_map_.end() && old->second != kMixedStream ? old->second
                                                                                     : kForwardStream;
        }
        remote_stream_type_map_[stored->Id()] = code;
    }
    if (joining || updated) return;
    if (parsed.type_code == kMixedStream) {
        // The cast is unchecked. It relies on ParseStreamDescription making a RemoteMixedStream
        // for this type code and on updated being true whenever the room kept an older object.
        auto mixed = std::static_pointer_cast<RemoteMixedStream>(stored);
        NotifyPosted([mixed](ConferenceClientObserver& o) { o.OnStreamAdded(mixed); });
    } else {
        NotifyPosted([stored](ConferenceClientObserver& o) { o.OnStreamAdded(stored); });
    }
}

// Reads the room again and brings the current model up to date. The reply is parsed into a
// ConferenceInfo of its own, which touches neither the stream tables nor the observers;
// SyncConferenceInfo then turns the differences into events. on_success receives that fresh
// object, not the one the client goes on using.
void ConferenceClient::GetConferenceInfo(JoinSuccess on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    auto current = CurrentConferenceInfo();
    // The request names the local participant, so without a room, or without oneself in it, there
    // is nothing to ask with.
    auto myself = current ? current->Myself() : nullptr;
    if (!myself) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "No local participant in the room.");
        return;
    }
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    signaling_channel_->GetConferenceInfo(
        myself->Id(),
        [weak, on_success, on_failure](sio::message::ptr reply) {
            auto self = weak.lock();
            if (!self) return;
            auto fresh = std::make_shared<ConferenceInfo>();
            std::vector<IceServer> ice;
            bool has_ice = false;
            const bool read = ParseRoomInformation(
                reply, *fresh, false,
                [&](const sio::message::ptr& stream) {
                    ParsedStream parsed;
                    bool updated = false;
                    if (ParseStreamDescription(stream, parsed))
                        fresh->AddOrUpdateStream(parsed.stream, updated);
                },
                ice, has_ice);
            // A room that could not be read is no empty room: comparing with it would tell
            // every participant as gone and end every subscription.
            if (!read) {
                ZUV_RTC_LOG(Warning, "Room info could not be read; the room is not synchronised.");
                self->PostFailure(on_failure, base::kConferenceUnknown, "Room info could not be read.");
                return;
            }
            // Sessions opened from now on take the room's current servers (credentials renew).
            if (has_ice) {
                std::lock_guard lock(self->configuration_mutex_);
                self->configuration_.ice_servers = std::move(ice);
            }
            // The fresh model keeps the raw descriptions for the comparison below.
            self->SyncConferenceInfo(reply, fresh);
            // Posted after the synchronisation, so on the serial queue it comes behind the events
            // that SyncConferenceInfo has posted there.
            if (on_success) self->Post([on_success, fresh] { on_success(fresh); });
        },
        on_failure ? Failure([weak, on_failure](std::unique_ptr<Exception> e) {
            if (auto self = weak.lock()) self->PostFailure(on_failure, e->Type(), e->Message());
        })
                   : Failure());
}

// Brings the current room up to the fresh one by making the notices that the server would have
// sent and running them through the ordinary handlers, so that model, tables and observers change
// together as they do live. Departed participants go before new ones come, and ended streams go
// before new ones are added.
void ConferenceClient::SyncConferenceInfo(const sio::message::ptr& reply,
                                           const std::shared_ptr<ConferenceInfo>& fresh)
{
    auto current = CurrentConferenceInfo();
    if (!current) return;
    // Participants that left and joined while the connection was down.
    std::vector<std::string> fresh_ids;
    for (const auto& p : fresh->Participants()) fresh_ids.push_back(p->Id());
    for (const auto& p : current->Participants())
        if (std::find(fresh_ids.begin(), fresh_ids.end(), p->Id()) == fresh_ids.end())
            HandleUserLeft(sio::string_message::create(p->Id()));
    // Participants whose record changed meanwhile: their own observers hear what changed.
    for (const auto& p : fresh->Participants())
        if (auto now = current->ParticipantById(p->Id()))
            if (auto update = ParticipantChanges(now->Fields(), p->Fields())) TriggerOnUserUpdate(update);
    // The result of InsertParticipant counts as well, so a participant is announced here just when
    // this insertion took. The object handed to the current room is the fresh room's own one, not
    // a copy.
    for (const auto& p : fresh->Participants())
        if (!current->HasParticipant(p->Id()) && current->InsertParticipant(p))
            NotifyPosted([p](ConferenceClientObserver& o) { o.OnParticipantJoined(p); });
    // Streams: the raw descriptions of the reply go through the ordinary handlers.
    std::vector<std::string> fresh_streams;
    for (const auto& s : fresh->RemoteStreams()) fresh_streams.push_back(s->Id());
    // A stream the server no longer lists takes the normal removal path, which clears its table
    // entries as well as its place in the room.
    for (const auto& s : current->RemoteStreams())
        if (std::find(fresh_streams.begin(), fresh_streams.end(), s->Id()) == fresh_streams.end())
            TriggerOnStreamRemoved(IdMessage(s->Id()));
    // Streams muted or unmuted meanwhile.
    for (const auto& s : fresh->RemoteStreams())
        if (auto now = current->StreamById(s->Id())) {
            // Audio and video are compared on their own, so a stream whose video alone was muted
            // meanwhile gives a single notice, with kVideo and true.
            if (now->AudioMuted() != s->AudioMuted())
                NotifyStreamMuteState(s->Id(), base::TrackKind::kAudio, s->AudioMuted());
            if (now->VideoMuted() != s->VideoMuted())
                NotifyStreamMuteState(s->Id(), base::TrackKind::kVideo, s->VideoMuted());
        }
    // The reply may hold the room at its top level or under "data". If it has neither, Member
    // gives null at each step and no streams are added.
    auto room = Member(reply, "room");
    if (!room) room = Member(Member(reply, "data"), "room");
    if (auto streams = Member(room, "streams"); streams && streams->get_flag() == Flag::flag_array)
        for (const auto& description : streams->get_vector()) {
            std::string id;
            // Ids the room already knows are skipped, since their mute states were dealt with
            // above. joining is false, so each stream that is new gets its OnStreamAdded.
            if (TextOf(description, "id", id) && !current->StreamById(id))
                ParseStreamInfo(description, current, false);
        }
    // Recordings.
    for (const auto& r : current->Records())
        if (!fresh->HasRecord(*r)) TriggerOnRecordLeft(IdMessage(r->Id()), r->Type());
    for (const auto& r : fresh->Records())
        if (!current->HasRecord(*r)) {
            // Rebuilt in the form of a server notice, {"id": ..., "info": {"owner": ..., "type":
            // ...}}, so that TriggerOnRecordAdd can read it like a live one.
            auto info = sio::object_message::create();
            info->get_map()["owner"] = sio::string_message::create(r->Owner());
            info->get_map()["type"] = sio::string_message::create(r->Type());
            auto m = IdMessage(r->Id());
            m->get_map()["info"] = info;
            TriggerOnRecordAdd(m);
        }
    // Room settings: the engine reads one setting of an update and drops the rest, so each
    // setting it tells apart goes in an update of its own; the others go together.
    const RoomSettings before = current->Settings();
    const RoomSettings after = fresh->Settings();
    // Remembers whether a setting has gone out on its own, which decides at the end whether an
    // otherwise empty update is still needed.
    bool told = false;
    auto tell = [&](const sio::message::ptr& update) {
        told = true;
        OnConferenceUpdate(update);
    };
    auto single = [](std::initializer_list<std::pair<const char*, sio::message::ptr>> entries) {
        auto update = sio::object_message::create();
        for (const auto& [key, value] : entries) update->get_map()[key] = value;
        return update;
    };
    // Mute-all and its allowance are one setting: a reader of either reads both, as the server
    // sends them, so a change of one carries the other's current value.
    if (before.audio_muted != after.audio_muted || before.allow_unmute_by_self != after.allow_unmute_by_self)
        tell(single({{"audioMuted", sio::bool_message::create(after.audio_muted)},
                     {"allowUnmuteBySelf", sio::bool_message::create(after.allow_unmute_by_self)}}));
    // Whether the mode is forced is read from the extension beside it, so the mode goes with the
    // current extension, also when only the forcing changed; a changed extension then goes alone
    // as well, as the mode's reader drops the rest of it (the chat mode, the client type).
    if (before.mode != after.mode || ForcesMode(before.extension) != ForcesMode(after.extension))
        tell(single({{"mode", sio::string_message::create(after.mode)},
                     {"extension", JsonTextValue(after.extension)}}));
    // When forceMode goes from false to true the extension goes out twice: beside the mode above,
    // and alone here.
    if (before.extension != after.extension) tell(single({{"extension", JsonTextValue(after.extension)}}));
    if (before.locked != after.locked) tell(single({{"lock", sio::bool_message::create(after.locked)}}));
    if (before.record_permission != after.record_permission)
        tell(single({{"recordPermission", sio::string_message::create(after.record_permission)}}));
    if (before.in_livecast != after.in_livecast)
        tell(single({{"inlivecast", sio::bool_message::create(after.in_livecast)}}));
    // Gathers the settings that can share one update: with a new creation time and link number it
    // holds "createtime" and "linkNum" and goes out once.
    auto rest = sio::object_message::create();
    auto& u = rest->get_map();
    if (before.if_stage != after.if_stage) u["ifStage"] = sio::bool_message::create(after.if_stage);
    if (before.create_time != after.create_time) u["createtime"] = sio::string_message::create(after.create_time);
    if (before.link_num != after.link_num) u["linkNum"] = sio::int_message::create(after.link_num);
    if (before.conf_id != after.conf_id) u["confId"] = sio::string_message::create(after.conf_id);
    if (before.if_multi_cameras != after.if_multi_cameras)
        u["ifMultiCameras"] = sio::bool_message::create(after.if_multi_cameras);
    if (before.if_publish_multi_stream != after.if_publish_multi_stream)
        u["ifPublishMultiStream"] = sio::bool_message::create(after.if_publish_multi_stream);
    if (before.discussion_status != after.discussion_status)
        u["discussionStatus"] = sio::string_message::create(after.discussion_status);
    if (before.discussion_gid != after.discussion_gid)
        u["discussionGid"] = sio::int_message::create(after.discussion_gid);
    if (before.discussion_board_id != after.discussion_board_id)
        u["discussionBoardId"] = sio::int_message::create(after.discussion_board_id);
    // With nothing changed an empty update still goes: observers learn that the room was read again.
    if (!u.empty() || !told) OnConferenceUpdate(rest);
    // Whiteboard streams: the same ids in another order are no change; an emptied list is told
    // as empty text. The model keeps the new list, so the next synchronisation compares with it.
    const std::vector<std::string> before_ids = current->WhiteboardStreamIds();
    const std::vector<std::string> after_ids = fresh->WhiteboardStreamIds();
    // With equal sizes, looking in one direction is enough as long as ids do not repeat: [a, b]
    // against [b, a] is no change, while [a, b] against [a, c] is one because c is not found.
    const bool changed = before_ids.size() != after_ids.size() ||
                         std::any_of(after_ids.begin(), after_ids.end(), [&](const std::string& id) {
                             return std::find(before_ids.begin(), before_ids.end(), id) == before_ids.end();
                         });
    if (changed) {
        // Stored before the observers are told, so one that reads the room from its callback sees
        // the new list.
        current->SetWhiteboardStreamIds(after_ids);
        const std::string json = after_ids.empty() ? std::string() : MessageToJsonText(Member(room, "whiteboardStreamIds"));
        NotifyDirect([&](ConferenceClientObserver& o) { o.OnWhiteboardStreams(json); });
    }
}

// ---- Participants ----------------------------------------------------------------------------

void ConferenceClient::OnUserJoined(ConstMessage user)
{
    HandleUserJoined(Mutable(user));
}
void ConferenceClient::OnUserLeft(ConstMessage user)
{
    HandleUserLeft(Mutable(user));
}
void ConferenceClient::OnUserUpdated(ConstMessage update)
{
    TriggerOnUserUpdate(Mutable(update));
}

// A join notice for someone already in the room is treated as an update, so a repeated notice does
// not announce the participant twice. Without a room, or with a user that cannot be read, nothing
// happens.
void ConferenceClient::HandleUserJoined(const sio::message::ptr& user)
{
    std::shared_ptr<Participant> participant;
    auto room = CurrentConferenceInfo();
    if (!room || !ReadParticipant(user, participant)) return;
    if (room->HasParticipant(participant->Id())) {
        TriggerOnUserUpdate(user);
        return;
    }
    if (!room->InsertParticipant(participant)) return;
    NotifyPosted([participant](ConferenceClientObserver& o) { o.OnParticipantJoined(participant); });
}

// Expects the bare id as a string message and not an object, which is why SyncConferenceInfo
// builds one in that form. The room is told of the departure while it still has the participant;
// the removal follows, and the client's observers hear of it through the queue.
void ConferenceClient::HandleUserLeft(const sio::message::ptr& user)
{
    auto room = CurrentConferenceInfo();
    if (!room || !user || user->get_flag() != Flag::flag_string) return;
    const std::string id = user->get_string();
    room->TriggerOnParticipantLeft(id);
    room->RemoveParticipantById(id);
    NotifyPosted([id](ConferenceClientObserver& o) { o.OnParticipantLeft(id); });
}

// Needs a string id; the other keys are left for ApplyParticipantUpdate to read. No
// ConferenceClientObserver is called from here, the update goes to the room alone.
void ConferenceClient::TriggerOnUserUpdate(const sio::message::ptr& update)
{
    std::string id;
    auto room = CurrentConferenceInfo();
    if (!room || !TextOf(update, "id", id)) return;
    room->ApplyParticipantUpdate(id, update);
}

// ---- Streams ---------------------------------------------------------------------------------

void ConferenceClient::OnStreamAdded(ConstMessage stream)
{
    ZUV_RTC_LOG(Verbose, "OnStreamAdded");
    ParseStreamInfo(Mutable(stream), CurrentConferenceInfo(), false);
}

void ConferenceClient::OnStreamRemoved(ConstMessage stream)
{
    ZUV_RTC_LOG(Verbose, "OnStreamRemoved");
    TriggerOnStreamRemoved(Mutable(stream));
}

void ConferenceClient::OnStreamUpdated(ConstMessage stream)
{
    ZUV_RTC_LOG(Verbose, "OnStreamUpdated");
    TriggerOnStreamUpdated(Mutable(stream));
}

// The table entries guard against repeats: the first notice erases them, and a second one for the
// same id finds nothing and stops, so an end is told once. The tables are cleared under their
// lock, and the room and the observers are dealt with after it is released.
void ConferenceClient::TriggerOnStreamRemoved(const sio::message::ptr& message)
{
    std::string id;
    if (!TextOf(message, "id", id)) return;
    {
        std::lock_guard lock(stream_tables_mutex_);
        if (!remote_stream_map_.count(id) || !remote_stream_type_map_.count(id)) {
            ZUV_RTC_LOG(Info, "Invalid stream or type.");
            return;
        }
        remote_stream_map_.erase(id);
        remote_stream_type_map_.erase(id);
    }
    if (auto room = CurrentConferenceInfo()) {
        // Told before RemoveStreamById, while the room can still find the stream by its id.
        room->TriggerOnStreamEnded(id);
        room->RemoveStreamById(id);
    }
    NotifyPosted([id](ConferenceClientObserver& o) { o.OnStreamRemoved(id); });
}

// Handles {"id": ..., "event": {"field": ..., "value": ...}}. The field selects the case: layout
// or active input of a mixed stream, the status of one track, or "." for a complete new
// description. Other fields are ignored. Stream and type are copied out of the tables under the
// lock, so the observers called below run without it and ParseStreamInfo can take it again.
void ConferenceClient::TriggerOnStreamUpdated(const sio::message::ptr& message)
{
    std::string id;
    auto event = Member(message, "event");
    if (!TextOf(message, "id", id) || !IsObject(event)) return;
    std::shared_ptr<base::RemoteStream> stream;
    int type = 0;
    {
        std::lock_guard lock(stream_tables_mutex_);
        auto s = remote_stream_map_.find(id);
        auto t = remote_stream_type_map_.find(id);
        if (s == remote_stream_map_.end() || t == remote_stream_type_map_.end()) {
            ZUV_RTC_LOG(Info, "Invalid stream or type.");
            return;
        }
        stream = s->second;
        type = t->second;
    }
    std::string field;
    if (!TextOf(event, "field", field)) {
        ZUV_RTC_LOG(Info, "Invalid stream update event");
        return;
    }
    auto value = Member(event, "value");
    // The table's type follows the newest description, the object the first: a stream first
    // described as forwarded and later as mixed is still a plain stream.
    auto mixed = type == kMixedStream ? std::dynamic_pointer_cast<RemoteMixedStream>(stream) : nullptr;
    if (type == kMixedStream && field == "video.layout") {
        if (mixed) mixed->OnVideoLayoutChanged();
        return;
    }
    if (type == kMixedStream && field == "activeInput") {
        if (mixed && value && value->get_flag() == Flag::flag_string)
            mixed->OnActiveInputChanged(value->get_string());
        return;
    }
    if (field == "audio.status" || field == "video.status") {
        if (!value || value->get_flag() != Flag::flag_string) {
            ZUV_RTC_LOG(Info, "Invalid stream update data value");
            return;
        }
        const std::string& status = value->get_string();
        // A word other than these two is refused and not taken for active. "audio.status" with
        // "inactive" goes on as kAudio with muted true.
        if (status != "active" && status != "inactive") {
            ZUV_RTC_LOG(Info, "Invalid stream update status");
            return;
        }
        NotifyStreamMuteState(id, field == "audio.status" ? base::TrackKind::kAudio : base::TrackKind::kVideo,
                              status == "inactive");
        return;
    }
    if (field != ".") return;
    if (!IsObject(value)) {
        ZUV_RTC_LOG(Info, "Invalid VideoInfo update value");
        return;
    }
    auto media = Member(value, "media");
    if (IsObject(media)) {
        // A missing part or a missing status counts as inactive, so a description with an audio
        // block and no video block is read as having its video muted.
        auto inactive = [&](const char* kind) {
            auto part = Member(media, kind);
            std::string status;
            if (!IsObject(part) || !TextOf(part, "status", status)) return true;
            return status == "inactive";
        };
        const bool audio_inactive = inactive("audio"), video_inactive = inactive("video");
        auto stored = CurrentConferenceInfo() ? CurrentConferenceInfo()->StreamById(id) : nullptr;
        // Both comparisons are made before either notice goes out, and before ParseStreamInfo
        // below puts the new description into the room, after which old and new might no longer
        // differ.
        const bool audio_differs = stored && stored->AudioMuted() != audio_inactive;
        const bool video_differs = stored && stored->VideoMuted() != video_inactive;
        if (audio_differs) NotifyStreamMuteState(id, base::TrackKind::kAudio, audio_inactive);
        if (video_differs) NotifyStreamMuteState(id, base::TrackKind::kVideo, video_inactive);
    } else {
        ZUV_RTC_LOG(Warning, "Invalid media info from stream " << id << ", this stream will be ignored.");
    }
    ParseStreamInfo(value, CurrentConferenceInfo(), false);
}

// Tells the stream update observers at once and then passes the state to the room. Status notices,
// complete descriptions and the synchronisation all end up here, so a mute reaches observers in
// the same way from each of them.
void ConferenceClient::NotifyStreamMuteState(const std::string& stream_id, base::TrackKind kind, bool muted)
{
    stream_update_observers_.forEach(
        [&](ConferenceStreamUpdateObserver& o) { o.OnStreamMuteOrUnmute(stream_id, kind, muted); });
    if (auto room = CurrentConferenceInfo()) room->NotifyStreamMuteState(stream_id, kind, muted);
}

void ConferenceClient::OnStreamError(ConstMessage stream)
{
    std::string id;
    if (!TextOf(Mutable(stream), "streamId", id)) return;
    ZUV_RTC_LOG(Warning, "MCU reports connection failed for stream " << id);
    // The stream id is looked up as a session id, and the session found deals with the error. If
    // no session has that id, the notice ends with the log entry.
    if (auto pc = GetConferencePeerConnectionChannel(id))
        pc->OnStreamError("MCU reported an error was occurred for certain stream.");
}

// ---- Server notifications --------------------------------------------------------------------

void ConferenceClient::OnCustomMessage(const std::string& from, const std::string& message,
                                       const std::string& to)
{
    ZUV_RTC_LOG(Info, "ConferenceClient OnCustomMessage");
    // The order differs: the observer takes the message first, then sender and receiver, while
    // this handler gets the sender first. All three are strings, so the compiler would not notice
    // a mix-up.
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnMessageReceived(message, from, to); });
}

void ConferenceClient::OnConferenceUpdate(ConstMessage update)
{
    auto m = Mutable(update);
    // Applied before the observers are told, so a setting read from inside the callback has its
    // new value. SyncConferenceInfo comes through here too, with updates it has built itself.
    if (auto room = CurrentConferenceInfo()) room->ApplyConferenceUpdate(m);
    const std::string json = MessageToJsonText(m);
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnConferenceUpdate(json); });
}

void ConferenceClient::OnRequestOpenDevice(ConstMessage request)
{
    // The whole request goes on, its requester included, so the user can be asked to consent.
    const std::string json = MessageToJsonText(Mutable(request));
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnRequestOpenDevice(json); });
}

void ConferenceClient::OnControlledMute(ConstMessage control)
{
    // Passes the request on as text. Nothing is muted here.
    const std::string json = MessageToJsonText(Mutable(control));
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnControlledMute(json); });
}

void ConferenceClient::OnRecordAdded(ConstMessage record)
{
    TriggerOnRecordAdd(Mutable(record));
}
void ConferenceClient::OnRecordRemoved(ConstMessage record)
{
    TriggerOnRecordLeft(Mutable(record));
}

void ConferenceClient::TriggerOnRecordAdd(const sio::message::ptr& message)
{
    std::shared_ptr<ConferenceRecord> record;
    // A record that cannot be read is dropped before the room or an observer sees it.
    if (!ReadConferenceRecord(message, record)) return;
    if (auto room = CurrentConferenceInfo()) room->InsertRecord(record);
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnRecordAdded(record); });
}

// Looks the record up first, because the observers are given the record itself with its reason
// filled in. The strong reference keeps it valid whatever the room then does with its own. The
// type narrows the lookup when the caller knows it, as SyncConferenceInfo does. A notice for a
// record that the room does not have ends here.
void ConferenceClient::TriggerOnRecordLeft(const sio::message::ptr& message, const std::string& type)
{
    std::string id, reason;
    TextOf(message, "id", id);
    auto room = CurrentConferenceInfo();
    auto record = room ? room->RecordForId(id, type) : nullptr;
    if (!record) {
        ZUV_RTC_LOG(Info, "TriggerOnRecordLeft not found");
        return;
    }
    // Stays empty when the notice has no reason, as with the ones made by SyncConferenceInfo.
    TextOf(message, "reason", reason);
    record->SetReason(reason);
    room->TriggerOnRecordLeft(id, record->Type());
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnRecordLeft(record); });
}

void ConferenceClient::OnLiveEvent(const std::string& source_id, const std::string& live_id,
                                   const std::string& status, const std::string& reason)
{
    // Just "ready" counts as live; any other status sets inlivecast to false. The model is changed
    // directly and not through OnConferenceUpdate, so observers get a single callback,
    // OnLiveChanged.
    if (auto room = CurrentConferenceInfo()) {
        auto update = sio::object_message::create();
        update->get_map()["inlivecast"] = sio::bool_message::create(status == "ready");
        room->ApplyConferenceUpdate(update);
    }
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnLiveChanged(source_id, live_id, status, reason); });
}

// Defines handlers that log and give their JSON text to the observers unread, without touching the
// model. #Handler turns the handler's name into the log text, and Operation is a parameter of its
// own so that the observer's method may have another name. Undefined again after the list.
#define ZUV_PASS_THROUGH(Handler, Operation)                                   \
    void ConferenceClient::Handler(const std::string& json)                    \
    {                                                                          \
        ZUV_RTC_LOG(Info, "ConferenceClient " #Handler);                       \
        NotifyDirect([&](ConferenceClientObserver& o) { o.Operation(json); }); \
    }
ZUV_PASS_THROUGH(OnFreeLayout, OnFreeLayout)
ZUV_PASS_THROUGH(OnBlackboardSnap, OnBlackboardSnap)
ZUV_PASS_THROUGH(OnLogCommand, OnLogCommand)
ZUV_PASS_THROUGH(OnLink, OnLink)
ZUV_PASS_THROUGH(OnUnLink, OnUnLink)
ZUV_PASS_THROUGH(OnResetChatroom, OnResetChatroom)
ZUV_PASS_THROUGH(OnLinkStatus, OnLinkStatus)
ZUV_PASS_THROUGH(OnBanLive, OnBanLive)
#undef ZUV_PASS_THROUGH

void ConferenceClient::OnWhiteboardStreams(const std::string& json)
{
    // Kept in the room information's form: each id as the JSON text of its element.
    std::vector<std::string> ids;
    // A text that is not a JSON array leaves ids empty and so clears the room's list, while the
    // observers still get the text as it came.
    Json::Value parsed;
    if (ParseJsonText(json, parsed) && parsed.isArray())
        for (const auto& element : parsed) ids.push_back(StyledJsonText(element));
    if (auto room = CurrentConferenceInfo()) room->SetWhiteboardStreamIds(std::move(ids));
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnWhiteboardStreams(json); });
}

void ConferenceClient::OnNetworkStatus(const std::string& json)
{
    // Reads an object of participant ids and numbers: {"p2": 3, "p1": 1} gives a list with p1 at 1
    // and then p2 at 3. A value that is not an integer counts as 0. If the text cannot be read,
    // the observers are called with an empty list.
    std::vector<std::shared_ptr<NetworkStatusInfo>> list;
    Json::Value parsed;
    auto room = CurrentConferenceInfo();
    if (ParseJsonText(json, parsed) && parsed.isObject()) {
        auto names = parsed.getMemberNames();
        // Fixes the order of the list, so observers see the participants in the same sequence
        // whatever the order in the text.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            auto info = std::make_shared<NetworkStatusInfo>();
            info->participant_id = name;
            info->network_status =
                parsed[name].isInt64() ? static_cast<std::int32_t>(parsed[name].asInt64()) : 0;
            if (room) room->ApplyNetworkStatus(*info);
            list.push_back(info);
        }
    }
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnNetworkStatus(list); });
}

void ConferenceClient::OnResourceUpdated(ConstMessage resource)
{
    auto data = Mutable(resource);
    std::string category, no;
    auto item = Member(data, "item");
    // Points to the first check that fails, for the log. Nothing is stored or told unless item is
    // an object and category and no are both non-empty strings.
    const char* wrong = nullptr;
    if (!TextOf(data, "category", category))
        wrong = " wrong category.";
    else if (!IsObject(item))
        wrong = " wrong item.";
    else if (!TextOf(item, "no", no))
        wrong = " wrong no.";
    else if (no.empty() || category.empty())
        wrong = " wrong category.";
    if (wrong) {
        ZUV_RTC_LOG(Info, wrong);
        return;
    }
    std::shared_ptr<ConferenceResource> stored;
    std::vector<std::string> changed;
    {
        std::lock_guard lock(resource_mutex_);
        // operator[] creates the category and the slot on first use. The new slot is a null
        // pointer, which is how the code below knows a resource it has not seen before.
        auto& slot = resources_[category][no];
        if (!slot) {
            slot = std::make_shared<ConferenceResource>();
            slot->no = no;
            slot->category = category;
            // Stands until an item names another mode. A new resource lists "no" as changed; the
            // category and this default are not listed.
            slot->assignMode = "manual";
            changed.push_back("no");
        }
        stored = slot;
        std::string status;
        if (TextOf(item, "status", status) && status != stored->status) {
            stored->status = status;
            changed.push_back("status");
        }
        // An absent key leaves the member alone, but one that is present with something other than
        // a string clears it: {"userId": 7} turns a stored "u1" into an empty text and adds
        // "userId" to changed. The status above is stricter, as a value that is not a string
        // changes nothing there.
        auto field = [&](const char* key, std::string ConferenceResource::*member) {
            auto m = Member(item, key);
            if (!m) return;
            const std::string value = m->get_flag() == Flag::flag_string ? m->get_string() : std::string();
            if (value == (*stored).*member) return;
            (*stored).*member = value;
            changed.push_back(key);
        };
        field("userId", &ConferenceResource::userId);
        field("deviceType", &ConferenceResource::deviceType);
        field("assignMode", &ConferenceResource::assignMode);
        field("role", &ConferenceResource::role);
        // The observers read on the queue while the next notice may change the stored record here:
        // each notice hands them the record as it made it.
        stored = std::make_shared<ConferenceResource>(*stored);
    }
    // Goes out even when changed is empty, so a notice that merely repeats known values still
    // reaches the observers.
    NotifyPosted([stored, changed](ConferenceClientObserver& o) { o.OnResourceUpdated(stored, changed); });
}

// Asks the server for the resources of one category and replaces the stored map of that category
// as a whole, so a resource the server no longer lists disappears here as well. A reply that is
// empty or not an object is read as a category without resources.
void ConferenceClient::SyncResources(const std::string& category, std::function<void(ResourceMap)> on_success,
                                     Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Warning, "Signaling channel disconnected.");
        return;
    }
    Json::Value request(Json::objectValue);
    request["category"] = category;
    Json::StreamWriterBuilder compact;
    // With an empty indentation jsoncpp writes the request on one line, as in {"category":"x"}.
    compact["indentation"] = "";
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    signaling_channel_->SendEvent(
        "getResources", Json::writeString(compact, request),
        [weak, category, on_success](const std::string& reply) {
            auto self = weak.lock();
            if (!self || !on_success) return;
            ResourceMap map;
            Json::Value root;
            if (!reply.empty() && ParseJsonText(reply, root) && root.isObject()) {
                // Gives strings as they are and numbers and booleans as their JSON text, so 5
                // becomes "5" and true becomes "true". Null, objects and arrays become empty. A
                // key that r lacks reads as null through the const operator[] and is therefore
                // empty too.
                auto text = [](const Json::Value& v) {
                    if (v.isString()) return v.asString();
                    if (v.isNull() || v.isObject() || v.isArray()) return std::string();
                    Json::StreamWriterBuilder b;
                    b["indentation"] = "";
                    return Json::writeString(b, v);
                };
                for (const auto& name : root.getMemberNames()) {
                    const auto& r = root[name];
                    auto resource = std::make_shared<ConferenceResource>();
                    resource->no = name;
                    resource->category = category;
                    // An entry that is not an object still counts as a resource, with just its no
                    // and category set.
                    if (r.isObject()) {
                        resource->status = text(r["status"]);
                        resource->userId = text(r["userId"]);
                        resource->deviceType = text(r["deviceType"]);
                        resource->role = text(r["role"]);
                        resource->assignMode = text(r["assignMode"]);
                    }
                    map[name] = resource;
                }
            }
            std::lock_guard lock(self->resource_mutex_);
            self->resources_[category] = map;
            on_success(map);
        },
        Posted(std::move(on_failure)));
}

void ConferenceClient::SendCommonCommand(const std::string& name, const std::string& json,
                                         std::function<void(const std::string&)> on_success,
                                         Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    // An empty json is a command without a body and skips the check; any other text has to be a
    // JSON object.
    if (!json.empty() && !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->SendEvent(name, json, WrapOnEventQueue(std::move(on_success)),
                                  Posted(std::move(on_failure)));
}

std::shared_ptr<ConferenceResource> ConferenceClient::Resource(const std::string& category,
                                                               const std::string& no) const
{
    std::lock_guard lock(resource_mutex_);
    // Looked up with find, so a question about an unknown category or number returns null and
    // leaves no empty entry behind.
    auto c = resources_.find(category);
    if (c == resources_.end()) return nullptr;
    auto r = c->second.find(no);
    return r == c->second.end() ? nullptr : r->second;
}

void ConferenceClient::OnGroupMessage(const std::string& kind, ConstMessage data)
{
    // The kind goes on beside the text, so one observer method serves the different group notices.
    const std::string json = MessageToJsonText(Mutable(data));
    NotifyDirect([&](ConferenceClientObserver& o) { o.OnGroupMessage(kind, json); });
}

// ---- Requests --------------------------------------------------------------------------------

void ConferenceClient::Send(const std::string& message, const std::string& receiver,
                            std::function<void()> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    // Tested after the connection, so an empty message sent while offline is reported as the
    // missing connection, and one failure is posted in either case.
    if (message.empty()) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "Empty message.");
        return;
    }
    signaling_channel_->SendCustomMessage(message, receiver, false, WrapOnEventQueue(std::move(on_success)),
                                          std::move(on_failure));
}

// Posts the failure itself, like CheckSignalingChannelOnline. Callers join the two with ||, which
// skips this one when the first has failed, so they hear of one failure and not two.
bool ConferenceClient::CheckJsonObject(const std::string& json, const Failure& on_failure)
{
    Json::Value value;
    if (ParseJsonText(json, value) && value.isObject()) return true;
    ZUV_RTC_LOG(Warning, "Control request that is not a JSON object refused.");
    PostFailure(on_failure, base::kConferenceInvalidParam, "The request is not a JSON object.");
    return false;
}

namespace {
// Adapts a text callback to the message callback that the channel expects. A null message is
// passed on as an empty text, and an empty callback stays empty so that wrapping does not make it
// look set.
std::function<void(sio::message::ptr)> AsJsonText(std::function<void(const std::string&)> callback)
{
    if (!callback) return nullptr;
    return [callback](sio::message::ptr m) { callback(m ? MessageToJsonText(m) : std::string()); };
}
}  // namespace

// The pattern of the JSON requests that follow: check the connection and the text, then hand over
// both callbacks wrapped so that they arrive on the event queue. The text goes to the channel as
// the caller wrote it, since the parse in CheckJsonObject serves the check alone. The local model
// is not changed here.
void ConferenceClient::UpdateConference(const std::string& json,
                                        std::function<void(const std::string&)> on_success,
                                        Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->UpdateConference(json, PostedText(std::move(on_success)),
                                         Posted(std::move(on_failure)));
}

void ConferenceClient::UpdateParticipant(const std::string& json,
                                         std::function<void(const std::string&)> on_success,
                                         Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->UpdateParticipant(json, PostedText(std::move(on_success)),
                                          Posted(std::move(on_failure)));
}

// What the object must contain is not checked here; a text such as {} passes and goes to the
// channel.
void ConferenceClient::ParticipantControl(const std::string& json,
                                          std::function<void(const std::string&)> on_success,
                                          Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->ParticipantControl(json, PostedText(std::move(on_success)),
                                           Posted(std::move(on_failure)));
}

// Wraps a failure callback so that it runs on the event queue. WrapOnEventQueue cannot serve here,
// because it copies its arguments into the task and the exception comes in a unique_ptr. The code
// and text are taken out instead, and PostFailure builds a new exception from them. A null
// callback stays null.
ConferenceClient::Failure ConferenceClient::Posted(Failure on_failure)
{
    if (!on_failure) return nullptr;
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    return [weak, on_failure](std::unique_ptr<Exception> e) {
        if (auto self = weak.lock()) self->PostFailure(on_failure, e->Type(), e->Message());
    };
}

// Works in two layers: AsJsonText takes the message and makes the text, and the callback from
// WrapOnEventQueue inside it posts that text. The conversion therefore runs on the thread the
// channel calls from, and just the finished text crosses to the queue.
std::function<void(sio::message::ptr)> ConferenceClient::PostedText(
    std::function<void(const std::string&)> on_success)
{
    return AsJsonText(WrapOnEventQueue(std::move(on_success)));
}

void ConferenceClient::Record(const std::string& json, std::function<void(const std::string&)> on_success,
                              Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    // PostedText does not fit here, since the caller is given the recording's id and not the whole
    // reply, and a successful reply without a usable id has to become a failure.
    signaling_channel_->Record(
        json,
        [weak, on_success, on_failure](sio::message::ptr data) {
            auto self = weak.lock();
            if (!self) return;
            std::string id;
            // A recording the caller cannot name cannot be stopped: report it as failed.
            if (!TextOf(data, "id", id) || id.empty()) {
                self->PostFailure(on_failure, base::kConferenceUnknown, "The server named no recording id.");
                return;
            }
            if (on_success) self->Post([on_success, id] { on_success(id); });
        },
        Posted(std::move(on_failure)));
}

void ConferenceClient::UnRecord(const std::string& json, std::function<void()> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    // The caller's success callback takes no arguments, so WrapOnEventQueue is enough and no
    // conversion to text is needed.
    signaling_channel_->UnRecord(json, WrapOnEventQueue(std::move(on_success)),
                                 Posted(std::move(on_failure)));
}

void ConferenceClient::DropPartitipant(const std::string& json,
                                       std::function<void(const std::string&)> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->DropParticipant(json, PostedText(std::move(on_success)),
                                        Posted(std::move(on_failure)));
}

void ConferenceClient::CloseConference(std::function<void(const std::string&)> on_success, Failure on_failure)
{
    // The request has no body, so the connection is the one thing to check.
    if (!CheckSignalingChannelOnline(on_failure)) return;
    signaling_channel_->CloseConference(PostedText(std::move(on_success)), Posted(std::move(on_failure)));
}

void ConferenceClient::StreamControl(const std::string& json, std::function<void()> on_success,
                                     Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure) || !CheckJsonObject(json, on_failure)) return;
    signaling_channel_->StreamControl(json, WrapOnEventQueue(std::move(on_success)),
                                      Posted(std::move(on_failure)));
}

void ConferenceClient::LiveControl(const std::string& json, std::function<void()> on_success,
                                   Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Error, "LiveControl: Signaling channel disconnected.");
        return;
    }
    // Parsed here because the body is needed below, and CheckJsonObject does not hand it out. The
    // failures of this block carry kConferenceUnknown, where CheckJsonObject would report
    // kConferenceInvalidParam.
    Json::Value body;
    if (!ParseJsonText(json, body) || !body.isObject()) {
        PostFailure(on_failure, base::kConferenceUnknown, "json is wrong.");
        return;
    }
    if (!body["operation"].isString() || body["operation"].asString().empty()) {
        PostFailure(on_failure, base::kConferenceUnknown, "operation is empty.");
        return;
    }
    // Decides what the room is told once the request succeeds: "start" sets inlivecast to true and
    // any other operation sets it to false.
    const bool start = body["operation"].asString() == "start";
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    signaling_channel_->LiveControl(
        json,
        [weak, start, on_success] {
            auto self = weak.lock();
            if (!self) return;
            // The setting changes when the success comes back and not when the request is sent, so
            // a refused request leaves the room as it was. It is applied before on_success is
            // posted, so the caller finds the new value there.
            if (auto room = self->CurrentConferenceInfo()) {
                auto update = sio::object_message::create();
                update->get_map()["inlivecast"] = sio::bool_message::create(start);
                room->ApplyConferenceUpdate(update);
            }
            if (on_success) self->Post(on_success);
        },
        Posted(std::move(on_failure)));
}

void ConferenceClient::SendFreeLayout(const std::string& json, std::function<void()> on_success,
                                      Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    signaling_channel_->SendFreeLayout(json, WrapOnEventQueue(std::move(on_success)), std::move(on_failure));
}

void ConferenceClient::getFreeLayouts(const std::string& version,
                                      std::function<void(const std::string&)> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Error, "getFreeLayouts: Signaling channel disconnected.");
        return;
    }
    // The reply goes to on_success as the channel delivers it; it is neither parsed nor kept here.
    signaling_channel_->GetFreeLayouts(version, WrapOnEventQueue(std::move(on_success)),
                                       std::move(on_failure));
}

void ConferenceClient::getBlackboardSnap(const std::string& snap_id, const std::string& layout_id,
                                         std::function<void(const std::string&)> on_success,
                                         Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Error, "getBlackboardSnap: Signaling channel disconnected.");
        return;
    }
    signaling_channel_->GetBlackboardSnap(snap_id, layout_id, WrapOnEventQueue(std::move(on_success)),
                                          std::move(on_failure));
}

// ---- Sessions --------------------------------------------------------------------------------

void ConferenceClient::MuteOrUnmute(const std::string& session_id, const std::string& stream_id,
                                    base::TrackKind kind, bool mute, Done on_success, Failed on_failure)
{
    // Read below as 1 for audio, 2 for video and 3 for both, which is also how the track records
    // state their kind.
    const int k = static_cast<int>(kind);
    ZUV_RTC_LOG(Verbose, (mute ? "Mute" : "Unmute") << " session_id:" << session_id
                                                    << " stream_id:" << stream_id << " track_kind:" << k);
    if (!CheckSignalingChannelOnline(on_failure)) return;
    auto pc = GetConferencePeerConnectionChannel(session_id);
    if (!pc || k < 1 || k > 3) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "Invalid session id or track kind.");
        return;
    }
    std::string track_id;
    std::vector<std::string> received_ssrcs;
    {
        std::lock_guard lock(track_records_mutex_);
        // Looks for the record of this stream in this session whose kind covers the request: a
        // record of kind 3 serves any request, the others just their own kind. The first one that
        // fits is used and the search ends.
        for (const auto& r : track_records_) {
            if (r->transport_id != session_id || r->stream_from_id != stream_id) continue;
            if (r->track_kind != 3 && r->track_kind != k) continue;
            track_id = r->track_id;
            if (r->direction == "out") {
                // Picks the ssrcs that the request touches: 1 takes the audio one, 2 the video one
                // and 3 both. An ssrc that is still empty is skipped, so no status is stored under
                // an empty key.
                if (k != 2 && !r->audio_ssrc.empty()) received_ssrcs.push_back(r->audio_ssrc);
                if (k != 1 && !r->video_ssrc.empty()) received_ssrcs.push_back(r->video_ssrc);
            }
            break;
        }
    }
    if (!received_ssrcs.empty()) {
        // The health checks read the statuses on the event queue only.
        const std::string status = mute ? "inactive" : "active";
        std::weak_ptr<ConferenceClient> weak = weak_from_this();
        Post([weak, session_id, received_ssrcs, status] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& ssrc : received_ssrcs) {
                // The session or the track may have ended since: its status went with it then.
                if (!self->ReceivesSsrc(session_id, ssrc)) continue;
                ZUV_RTC_LOG(Verbose, "ssrc " << ssrc << " is " << status);
                self->track_status_by_ssrc_[ssrc] = status;
            }
        });
    }
    // The track id may stay empty for a session without IsEnabledSinglePc; with it, the request is
    // refused here, before anything is paused or played.
    if (track_id.empty() && pc->IsEnabledSinglePc()) {
        ZUV_RTC_LOG(Warning, "Can not find track id.");
        PostFailure(on_failure, base::kConferenceInvalidParam, "Can not find track id.");
        return;
    }
    auto done = WrapOnEventQueue(std::move(on_success));
    switch (kind) {
        case base::TrackKind::kAudio:
            mute ? pc->PauseAudio(track_id, done, on_failure) : pc->PlayAudio(track_id, done, on_failure);
            // Set at once and not when done is called, so the flag shows what was asked for and
            // not what has been confirmed.
            pc->SetPublishedStreamAudioMuted(stream_id, mute);
            break;
        case base::TrackKind::kVideo:
            mute ? pc->PauseVideo(track_id, done, on_failure) : pc->PlayVideo(track_id, done, on_failure);
            pc->SetPublishedStreamVideoMuted(stream_id, mute);
            break;
        // k was limited to 1 to 3 above, so what is left here is audio and video together, and
        // both flags are set.
        default:
            mute ? pc->PauseAudioVideo(track_id, done, on_failure)
                 : pc->PlayAudioVideo(track_id, done, on_failure);
            pc->SetPublishedStreamAudioMuted(stream_id, mute);
            pc->SetPublishedStreamVideoMuted(stream_id, mute);
            break;
    }
    // A request for video alone leaves the microphone state of the speaker detector as it is.
    if (kind != base::TrackKind::kVideo) {
        zuv::rtc::SpeechExcitationInfo::GetInstance();
        zuv::rtc::SpeechExcitation::SetLocalMicrophoneMute(mute);
    }
}

void ConferenceClient::Mute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
                            Done on_success, Failed on_failure)
{
    MuteOrUnmute(session_id, stream_id, kind, true, std::move(on_success), std::move(on_failure));
}

void ConferenceClient::Unmute(const std::string& session_id, const std::string& stream_id,
                              base::TrackKind kind, Done on_success, Failed on_failure)
{
    MuteOrUnmute(session_id, stream_id, kind, false, std::move(on_success), std::move(on_failure));
}

void ConferenceClient::GetConnectionStats(
    const std::string& session_id, std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
    Failed on_failure)
{
    // Needs the session and not the signaling connection, so the statistics of an open session can
    // still be read while the server is being reconnected.
    auto pc = GetConferencePeerConnectionChannel(session_id);
    if (!pc) {
        ZUV_RTC_LOG(Warning, "Tried to get connection statistics from unknown stream.");
        PostFailure(on_failure, base::kConferenceInvalidParam, "Stream is not published or subscribed.");
        return;
    }
    pc->GetConnectionStats(std::move(on_success), std::move(on_failure));
}

void ConferenceClient::GetStats(
    const std::string& session_id,
    std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success, Failed on_failure)
{
    auto pc = GetConferencePeerConnectionChannel(session_id);
    if (!pc) {
        ZUV_RTC_LOG(Warning, "Tried to get connection statistics from unknown stream.");
        PostFailure(on_failure, base::kConferenceInvalidParam, "Stream is not published or subscribed.");
        return;
    }
    pc->GetStats(std::move(on_success), std::move(on_failure));
}

std::string ConferenceClient::BitrateMultiplierText(double multiplier)
{
    // One decimal, cut: 1.25 is x1.2; the whole part is kept however long (10.5 is x10.5).
    // "%.6f" in the C locale: under a decimal-comma locale the point would not be found.
    char printed[400];
    // The 400 bytes hold any finite double in this form: the largest has 309 digits before the
    // point, and a sign, the point and six decimals bring that to 317.
    const auto written =
        std::to_chars(printed, printed + sizeof printed, multiplier, std::chars_format::fixed, 6);
    std::string text(printed, written.ptr);
    const auto point = text.find('.');
    // point + 2 keeps the point and one digit: in "1.250000" the point is at index 1, so the text
    // is cut to three characters, "1.2". A text without a point is kept whole.
    if (point != std::string::npos && point + 2 <= text.size()) text.resize(point + 2);
    return "x" + text;
}

void ConferenceClient::UpdateSubscription(const std::string& subscription_id, const std::string& stream_id,
                                          const SubscriptionUpdateOptions& options, Done on_success,
                                          Failed on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    if (!GetConferencePeerConnectionChannel(subscription_id)) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "Invalid subscription id.");
        return;
    }
    // A zero in the options means that the value is not asked for, and its key is left out.
    // Options of 640 by 360 with a multiplier of 1.5 give {"resolution": {"width": 640, "height":
    // 360}, "bitrate": "x1.5"}.
    auto parameters = sio::object_message::create();
    const auto& v = options.video;
    // Width and height count together: if either is zero, no resolution is sent.
    if (v.resolution.width && v.resolution.height) {
        auto r = sio::object_message::create();
        r->get_map()["width"] = sio::int_message::create(static_cast<std::int64_t>(v.resolution.width));
        r->get_map()["height"] = sio::int_message::create(static_cast<std::int64_t>(v.resolution.height));
        parameters->get_map()["resolution"] = r;
    }
    if (v.frame_rate != 0)
        parameters->get_map()["framerate"] =
            sio::int_message::create(static_cast<std::int64_t>(v.frame_rate));
    if (v.bitrate_multiplier != 0)
        parameters->get_map()["bitrate"] =
            sio::string_message::create(BitrateMultiplierText(v.bitrate_multiplier));
    if (v.keyframe_interval)
        parameters->get_map()["keyFrameInterval"] =
            sio::int_message::create(static_cast<std::int64_t>(v.keyframe_interval));
    auto video = sio::object_message::create();
    // Put in even when it is empty, so the video part has both "parameters" and "from" whatever
    // the options hold.
    video->get_map()["parameters"] = parameters;
    video->get_map()["from"] = sio::string_message::create(stream_id);
    auto data = sio::object_message::create();
    data->get_map()["video"] = video;
    auto request = sio::object_message::create();
    // The outer id names the subscription to change, while "from" inside the video part names the
    // stream; the two must not be swapped.
    request->get_map()["id"] = sio::string_message::create(subscription_id);
    request->get_map()["operation"] = sio::string_message::create("update");
    request->get_map()["data"] = data;
    signaling_channel_->SendSubscriptionUpdateMessage(request, WrapOnEventQueue(std::move(on_success)),
                                                      std::move(on_failure));
}

void ConferenceClient::UnPublish(const std::string& publication_id, Done on_success, Failed on_failure)
{
    // The first argument tells EndSession which kind of session the id belongs to: true for a
    // publication, false for a subscription as in UnSubscribe.
    EndSession(true, publication_id, std::move(on_success), std::move(on_failure));
}

void ConferenceClient::UnSubscribe(const std::string& subscription_id, Done on_success, Failed on_failure)
{
    EndSession(false, subscription_id, std::move(on_success), std::move(on_failure));
}

}  // namespace zuv::rtc::conference
