/*
 * Turns the socket.io messages of the signalling server into room state and applies later updates
 * to it. Small readers fetch typed members and tolerate missing or mistyped ones; the parsers
 * above them build participants, records, ICE servers and remote streams. ParseRoomInformation
 * fills a ConferenceInfo from a whole room reply, while the Apply methods change single values
 * afterwards. ConferenceInfo guards its settings, participants, streams, records and whiteboard
 * ids with separate mutexes and hands out copies or shared pointers. Participant and stream
 * observers are called after the list lock is released, so they can query the ConferenceInfo
 * again.
 */
#include "ConferenceInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "RemoteMixedStream.h"
#include "SignalingMessageConversion.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/CommonTypes.h"

namespace zuv::rtc::conference {

namespace {

using Flag = sio::message::flag;

// Gives null for a null message, a message that is not an object and an absent key alike, so
// lookups can be nested without checks in between. A present member is returned whatever its kind,
// so callers still have to test it with Is.
sio::message::ptr Member(const sio::message::ptr& object, const char* key)
{
    if (!object || object->get_flag() != Flag::flag_object) return nullptr;
    const auto& map = object->get_map();
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

bool Is(const sio::message::ptr& m, Flag flag)
{
    return m && m->get_flag() == flag;
}

// Writes to out only on success. Callers rely on this: they preload out with a default or an
// earlier value and ignore the result.
bool TextOf(const sio::message::ptr& object, const char* key, std::string& out)
{
    auto m = Member(object, key);
    if (!Is(m, Flag::flag_string)) return false;
    out = m->get_string();
    return true;
}

// The by-value fallback doubles as the output buffer: TextOf replaces it when the member is a text
// and leaves it alone otherwise.
std::string TextOr(const sio::message::ptr& object, const char* key, std::string fallback = {})
{
    TextOf(object, key, fallback);
    return fallback;
}

bool BoolOr(const sio::message::ptr& object, const char* key, bool fallback)
{
    auto m = Member(object, key);
    return Is(m, Flag::flag_boolean) ? m->get_bool() : fallback;
}

// Only the integer kind counts; a number that arrives as a double gives the fallback, it is not
// rounded.
std::int64_t IntOr(const sio::message::ptr& object, const char* key, std::int64_t fallback)
{
    auto m = Member(object, key);
    return Is(m, Flag::flag_integer) ? m->get_int() : fallback;
}

// An object as JSON text; anything else gives the empty text.
std::string ObjectText(const sio::message::ptr& object, const char* key)
{
    auto m = Member(object, key);
    return Is(m, Flag::flag_object) ? MessageToJsonText(m) : std::string();
}

// The new text of an update member: an object's JSON text or a text as it is.
bool UpdateText(const sio::message::ptr& m, std::string& out)
{
    if (Is(m, Flag::flag_object)) {
        out = MessageToJsonText(m);
        return true;
    }
    if (Is(m, Flag::flag_string)) {
        out = m->get_string();
        return true;
    }
    // For other kinds, and for null, out keeps what it held.
    return false;
}

// Used when a participant is first built, so an absent group such as "record" turns its flags off.
// TriggerOnParticipantUpdate differs: there an absent flag keeps its stored value.
void ReadPermission(const sio::message::ptr& permission, ParticipantFields& f)
{
    auto publish = Member(permission, "publish");
    auto subscribe = Member(permission, "subscribe");
    auto record = Member(permission, "record");
    // Missing required flags read as false rather than refusing the participant.
    f.publish_audio = BoolOr(publish, "audio", false);
    f.publish_video = BoolOr(publish, "video", false);
    f.free_layout = BoolOr(publish, "freeLayout", false);
    f.subscribe_audio = BoolOr(subscribe, "audio", false);
    f.subscribe_video = BoolOr(subscribe, "video", false);
    f.record_local = BoolOr(record, "local", false);
    f.record_server = BoolOr(record, "server", false);
}

}  // namespace

// Null gives the empty text. Arrays have their own converter, and scalars are wrapped in a JSON
// value first, so a text comes out as a JSON string and not as the bare text that UpdateText would
// return.
std::string MessageToJsonText(const sio::message::ptr& message)
{
    if (!message) return std::string();
    Json::Value value;
    switch (message->get_flag()) {
        case Flag::flag_object:
            value = SioMessageToJsonValue(message);
            break;
        case Flag::flag_array:
            value = SioArrayToJsonValue(message);
            break;
        case Flag::flag_string:
            value = message->get_string();
            break;
        case Flag::flag_integer:
            // The cast names the 64-bit constructor explicitly, so overload choice does not depend
            // on which integer type get_int() returns on the platform.
            value = Json::Int64(message->get_int());
            break;
        case Flag::flag_double:
            value = message->get_double();
            break;
        case Flag::flag_boolean:
            value = message->get_bool();
            break;
        default:
            // Kinds without a case leave a default Json::Value, which is JSON null.
            break;
    }
    return StyledJsonText(value);
}

// Three bytes become four characters of six bits each, and a short tail is padded with '='. "Man"
// is 0x4D616E, whose six-bit groups 19, 22, 5 and 46 give "TWFu"; "Ma" gives "TWE=" and "M" gives
// "TQ==".
std::string EncodeBase64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size is unsigned: size - 2 would wrap to a huge number for
    // inputs of zero or one byte.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter. Where char is signed, a byte from 0x80 up would be
        // negative, its sign bits would fill the top of v, and v >> 18 would index past the 64
        // characters.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    // After the loop zero, one or two bytes remain. With none left neither branch matches, so a
    // length divisible by three, or an empty input, gets no padding.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// Reverses EncodeBase64 but accepts untidy input: characters outside the alphabet, such as line
// breaks, are skipped and the first '=' ends the text. For "TWE=" the bit count goes 6, then 12
// (emits 'M', 4 left), then 10 (emits 'a', 2 left); the last 2 bits are padding and are dropped.
std::string DecodeBase64Lenient(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            continue;
        // The buffer is never cleared. Old bits move up and fall off the top, which is well
        // defined for unsigned; at most 12 bits are pending at once and the mask below picks out
        // one byte.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// ---- Participant -------------------------------------------------------------------------

Participant::Participant(ParticipantFields fields)
    : fields_(std::move(fields)), network_status_(fields_.network_status)
{
}

// The current network status lives in its own member, seeded from the fields by the constructor,
// so it has to be laid over the copy. Returning fields_ alone could give a stale status.
ParticipantFields Participant::Fields() const
{
    std::lock_guard lock(fields_mutex_);
    ParticipantFields copy = fields_;
    copy.network_status = network_status_;
    return copy;
}

// A second registration of the same observer is ignored, so each event reaches it once. The
// pointer is not owned: the observer has to call RemoveObserver before it goes away.
void Participant::AddObserver(ParticipantObserver& observer)
{
    std::lock_guard lock(observer_mutex_);
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
        observers_.push_back(&observer);
}

// Removing an observer that was never added is harmless and only logged. The call waits for a
// running notification on another thread, because those hold the same mutex.
void Participant::RemoveObserver(ParticipantObserver& observer)
{
    std::lock_guard lock(observer_mutex_);
    auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it == observers_.end()) {
        ZUV_RTC_LOG(Info, "Participant it == observers_.end()");
        return;
    }
    observers_.erase(it);
}

// Observers run with observer_mutex_ held. This keeps another thread from removing, and then
// destroying, an observer in the middle of the loop, but it also makes AddObserver and
// RemoveObserver on other threads wait for slow callbacks.
void Participant::TriggerOnParticipantLeft()
{
    std::lock_guard lock(observer_mutex_);
    if (observers_.empty()) ZUV_RTC_LOG(Verbose, "Participant observers_.empty()");
    for (auto* o : observers_) o->ParticipantDidLeave();
}

// Applies a partial update: absent keys leave their fields alone, and each recognised key stores
// its value before its observers are told. An update with both "nickname" and "role" therefore
// causes two callbacks per observer, nickname first. Holding observer_mutex_ throughout also keeps
// two updates from interleaving between the read and the store of a merge.
void Participant::TriggerOnParticipantUpdate(const sio::message::ptr& update)
{
    std::lock_guard lock(observer_mutex_);
    // Takes fields_mutex_ just for the assignment. It must be free again before observers run,
    // since they may call Fields(), which locks it.
    auto store = [this](std::string ParticipantFields::*field, const std::string& value) {
        std::lock_guard fields(fields_mutex_);
        fields_.*field = value;
    };
    auto read = [this](std::string ParticipantFields::*field) {
        std::lock_guard fields(fields_mutex_);
        return fields_.*field;
    };
    std::string text;
    // Stored ahead of the other keys and without a callback, so an observer of a later change
    // already finds the matching update_by in Fields().
    if (TextOf(update, "updateBy", text)) store(&ParticipantFields::update_by, text);
    if (TextOf(update, "nickname", text)) {
        store(&ParticipantFields::nickname, text);
        for (auto* o : observers_) o->ParticipantDidNickNameUpdate();
    }
    if (TextOf(update, "role", text)) {
        store(&ParticipantFields::role, text);
        for (auto* o : observers_) o->ParticipantDidRoleUpdate();
    }
    if (TextOf(update, "handL", text)) {
        store(&ParticipantFields::handl, text);
        for (auto* o : observers_) o->ParticipantDidHandLyUpdate();
    }
    // Handles the members that hold JSON text: the new text is merged with the stored one, and the
    // merged text is what gets stored. Observers receive only the fresh part, so one that needs
    // the whole value has to read it from Fields(). An empty merge result changes nothing and
    // notifies nobody.
    auto merge = [&](const char* key, std::string ParticipantFields::*field, bool any_kind, auto notify) {
        auto m = Member(update, key);
        if (!m) return;
        std::string fresh;
        // With any_kind set, a member that is neither object nor text still goes on, with an empty
        // fresh text; without it such a member is ignored. Only pExtension sets it.
        if (!UpdateText(m, fresh) && !any_kind) return;
        const std::string merged = MergeJsonObjectKeys(fresh, read(field));
        if (merged.empty()) return;
        store(field, merged);
        for (auto* o : observers_) notify(o, fresh);
    };
    merge("extension", &ParticipantFields::extension, false,
          [](ParticipantObserver* o, const std::string& t) { o->ParticipantDidExtensionUpdate(t); });
    merge("pExtension", &ParticipantFields::p_extension, true,
          [](ParticipantObserver* o, const std::string& t) {
              o->ParticipantDidPropertyUpdate("pExtension", t);
          });
    merge("extraInfo", &ParticipantFields::extra_info, false,
          [](ParticipantObserver* o, const std::string& t) { o->ParticipantDidExtraInfoUpdate(t); });
    // A permission that is not an object is ignored as a whole, without a callback.
    auto permission = Member(update, "permission");
    if (Is(permission, Flag::flag_object)) {
        {
            // All flags change under one lock, so Fields() never shows half of a permission
            // update. The enclosing block ends before the callbacks to release the lock.
            std::lock_guard fields(fields_mutex_);
            // Overwrites a flag only when the update carries it as a boolean. With
            // {"publish":{"audio":false}} only publish_audio changes; the video, layout, subscribe
            // and record flags stay.
            auto flag = [](const sio::message::ptr& object, const char* key, bool& field) {
                auto m = Member(object, key);
                if (Is(m, Flag::flag_boolean)) field = m->get_bool();
            };
            auto publish = Member(permission, "publish");
            flag(publish, "audio", fields_.publish_audio);
            flag(publish, "video", fields_.publish_video);
            flag(publish, "freeLayout", fields_.free_layout);
            auto subscribe = Member(permission, "subscribe");
            flag(subscribe, "audio", fields_.subscribe_audio);
            flag(subscribe, "video", fields_.subscribe_video);
            auto record = Member(permission, "record");
            flag(record, "local", fields_.record_local);
            flag(record, "server", fields_.record_server);
        }
        // Observers get the permission object as it was received, which may name just some of the
        // flags, not the resulting full set.
        const std::string json = MessageToJsonText(permission);
        for (auto* o : observers_) o->ParticipantDidPermissionUpdate(json);
    }
}

std::string ConferenceRecord::Reason() const
{
    std::lock_guard lock(reason_mutex_);
    return reason_;
}

void ConferenceRecord::SetReason(const std::string& reason)
{
    std::lock_guard lock(reason_mutex_);
    reason_ = reason;
}

// Requires id, user and role as texts and leaves out untouched when one is missing. The rest is
// optional: texts default to empty and numbers to 0, so a participant without "createtime" sorts
// to the front.
bool ReadParticipant(const sio::message::ptr& object, std::shared_ptr<Participant>& out)
{
    ParticipantFields f;
    if (!TextOf(object, "id", f.id) || !TextOf(object, "user", f.user) || !TextOf(object, "role", f.role))
        return false;
    f.user_id = TextOr(object, "userId");
    f.nickname = TextOr(object, "nickname");
    f.update_by = TextOr(object, "updateBy");
    f.handl = TextOr(object, "handL");
    f.device_type = TextOr(object, "deviceType");
    ReadPermission(Member(object, "permission"), f);
    f.extension = ObjectText(object, "extension");
    // Accepts a text as well as an object, whereas extension and extraInfo accept objects only.
    UpdateText(Member(object, "pExtension"), f.p_extension);
    f.extra_info = ObjectText(object, "extraInfo");
    f.create_time = static_cast<std::uint64_t>(IntOr(object, "createtime", 0));
    f.network_status = static_cast<std::int32_t>(IntOr(object, "networkStatus", 0));
    out = std::make_shared<Participant>(std::move(f));
    return true;
}

// The id sits on the record itself, owner and type inside "info". A missing type becomes empty,
// which IsLocalRecording counts as local because it differs from "server".
bool ReadConferenceRecord(const sio::message::ptr& object, std::shared_ptr<ConferenceRecord>& out)
{
    std::string id;
    auto info = Member(object, "info");
    if (!TextOf(object, "id", id) || !Is(info, Flag::flag_object)) return false;
    out = std::make_shared<ConferenceRecord>(id, TextOr(info, "owner"), TextOr(info, "type"));
    return true;
}

// ---- ConferenceInfo ----------------------------------------------------------------------

RoomSettings ConferenceInfo::Settings() const
{
    std::lock_guard lock(settings_mutex_);
    return settings_;
}

// Replaces the whole struct, so a caller has to pass a complete set. ParseRoomInformation gets one
// by starting from Settings() and editing that copy.
void ConferenceInfo::SetSettings(const RoomSettings& settings)
{
    std::lock_guard lock(settings_mutex_);
    settings_ = settings;
}

// Changes only the keys the update carries. The lock is held from the first key to the last, so
// Settings() returns the state before or after an update, never a mixture.
void ConferenceInfo::ApplyConferenceUpdate(const sio::message::ptr& update)
{
    if (!Is(update, Flag::flag_object)) return;
    std::lock_guard lock(settings_mutex_);
    auto& s = settings_;
    // Present keys overwrite whatever their kind; another kind reads as false, 0 or "".
    auto b = [&](const char* key, bool& field) {
        if (auto m = Member(update, key)) field = m->get_bool();
    };
    auto t = [&](const char* key, std::string& field) {
        if (auto m = Member(update, key)) field = m->get_flag() == Flag::flag_string ? m->get_string() : "";
    };
    auto i64 = [&](const char* key, std::int64_t& field) {
        if (auto m = Member(update, key)) field = m->get_int();
    };
    auto i32 = [&](const char* key, std::int32_t& field) {
        if (auto m = Member(update, key)) field = static_cast<std::int32_t>(m->get_int());
    };
    b("ifMultiCameras", s.if_multi_cameras);
    b("ifPublishMultiStream", s.if_publish_multi_stream);
    b("audioMuted", s.audio_muted);
    b("allowUnmuteBySelf", s.allow_unmute_by_self);
    t("mode", s.mode);
    b("lock", s.locked);
    // A new room-wide permission also resets the local one, replacing whatever
    // local_record_permission held. The test keeps both untouched when the key is absent.
    if (Member(update, "recordPermission")) {
        t("recordPermission", s.record_permission);
        s.local_record_permission = s.record_permission;
    }
    b("inlivecast", s.in_livecast);
    t("createtime", s.create_time);
    b("ifStage", s.if_stage);
    // The extension is merged into the stored text, not replaced as the other members are, and an
    // empty merge result keeps the old text.
    if (auto m = Member(update, "extension")) {
        const std::string merged = MergeJsonObjectKeys(MessageToJsonText(m), s.extension);
        if (!merged.empty()) s.extension = merged;
    }
    i64("linkNum", s.link_num);
    t("confId", s.conf_id);
    t("discussionStatus", s.discussion_status);
    i32("discussionGid", s.discussion_gid);
    i32("discussionBoardId", s.discussion_board_id);
}

// Null until SetMyself has been called with a participant.
std::shared_ptr<Participant> ConferenceInfo::Myself() const
{
    std::lock_guard lock(participants_mutex_);
    return myself_;
}

void ConferenceInfo::SetMyself(std::shared_ptr<Participant> myself)
{
    std::lock_guard lock(participants_mutex_);
    myself_ = std::move(myself);
}

// Copies the list but shares the participants: later inserts and removals do not disturb a
// caller's loop, while changes to a participant remain visible to it.
std::vector<std::shared_ptr<Participant>> ConferenceInfo::Participants() const
{
    std::lock_guard lock(participants_mutex_);
    return participants_;
}

// The returned shared pointer keeps the participant alive even if another thread removes it from
// the list right afterwards.
std::shared_ptr<Participant> ConferenceInfo::ParticipantById(const std::string& id) const
{
    std::lock_guard lock(participants_mutex_);
    for (const auto& p : participants_)
        if (p->Id() == id) return p;
    return nullptr;
}

// The answer can be outdated as soon as the lock is released. To add a participant only if absent,
// use InsertParticipant, which checks and adds under one lock.
bool ConferenceInfo::HasParticipant(const std::string& id) const
{
    return ParticipantById(id) != nullptr;
}

// Refuses an id that is already listed and keeps the existing object with its observers. The
// participant must not be null. New ones go to the end, so SortParticipantsByCreateTime has to run
// again where order matters.
bool ConferenceInfo::InsertParticipant(std::shared_ptr<Participant> participant)
{
    std::lock_guard lock(participants_mutex_);
    for (const auto& p : participants_)
        if (p->Id() == participant->Id()) return false;
    participants_.push_back(std::move(participant));
    return true;
}

// Does not notify anybody. An unknown id is only logged.
void ConferenceInfo::RemoveParticipantById(const std::string& id)
{
    std::lock_guard lock(participants_mutex_);
    auto it = std::find_if(participants_.begin(), participants_.end(),
                           [&](const auto& p) { return p->Id() == id; });
    if (it == participants_.end()) {
        ZUV_RTC_LOG(Info, "ConferenceInfo it == participants_.end()");
        return;
    }
    participants_.erase(it);
}

// Finds the participant through the list, so it has to be called before RemoveParticipantById;
// afterwards it does nothing.
void ConferenceInfo::TriggerOnParticipantLeft(const std::string& id)
{
    if (auto p = ParticipantById(id)) p->TriggerOnParticipantLeft();
}

// The local user can exist twice: as myself_, built from the join reply, and as an entry of the
// list, built from the room. These are separate objects with separate observers, so both get the
// update.
void ConferenceInfo::ApplyParticipantUpdate(const std::string& id, const sio::message::ptr& update)
{
    std::shared_ptr<Participant> me, listed;
    {
        std::lock_guard lock(participants_mutex_);
        if (myself_ && myself_->Id() == id) me = myself_;
        for (const auto& p : participants_)
            if (p->Id() == id) {
                listed = p;
                break;
            }
    }
    // The list lock is already released here. Observers can therefore call Participants() or
    // ParticipantById(), and the local shared pointers keep both objects alive meanwhile.
    if (me) me->TriggerOnParticipantUpdate(update);
    if (listed) listed->TriggerOnParticipantUpdate(update);
}

// As with ApplyParticipantUpdate, both myself_ and the listed entry are set, so they do not drift
// apart. An unknown id has no effect.
void ConferenceInfo::ApplyNetworkStatus(const NetworkStatusInfo& info)
{
    std::lock_guard lock(participants_mutex_);
    if (myself_ && myself_->Id() == info.participant_id) myself_->SetNetworkStatus(info.network_status);
    for (const auto& p : participants_)
        if (p->Id() == info.participant_id) {
            p->SetNetworkStatus(info.network_status);
            break;
        }
}

// The stable sort leaves participants with equal times in the order they were inserted: times 5, 3
// (a), 3 (b) become 3 (a), 3 (b), 5.
void ConferenceInfo::SortParticipantsByCreateTime()
{
    std::lock_guard lock(participants_mutex_);
    std::stable_sort(participants_.begin(), participants_.end(),
                     [](const auto& a, const auto& b) { return a->CreateTime() < b->CreateTime(); });
}

std::vector<std::shared_ptr<base::RemoteStream>> ConferenceInfo::RemoteStreams() const
{
    std::lock_guard lock(remote_streams_mutex_);
    return remote_streams_;
}

// Null for an unknown id. The methods below use it to take a stream out of the lock before they
// call into it.
std::shared_ptr<base::RemoteStream> ConferenceInfo::StreamById(const std::string& id) const
{
    std::lock_guard lock(remote_streams_mutex_);
    for (const auto& s : remote_streams_)
        if (s->Id() == id) return s;
    return nullptr;
}

// For a new id it stores the given stream, returns it and leaves updated false. For a known id the
// stored object stays and only takes over the description, so pointers and observers held
// elsewhere remain valid. Callers should go on with the returned stream, since the one passed in
// may not be the one in the list.
std::shared_ptr<base::RemoteStream> ConferenceInfo::AddOrUpdateStream(
    std::shared_ptr<base::RemoteStream> stream, bool& updated)
{
    updated = false;
    std::shared_ptr<base::RemoteStream> stored;
    {
        std::lock_guard lock(remote_streams_mutex_);
        for (const auto& s : remote_streams_)
            if (s->Id() == stream->Id()) {
                stored = s;
                break;
            }
        if (!stored) {
            remote_streams_.push_back(stream);
            return stream;
        }
        updated = true;
        stored->TakeDescriptionFrom(*stream);
    }
    // Reached only for a stream that was already known, and outside the lock, so an observer can
    // look streams up again.
    stored->TriggerOnStreamUpdated();
    return stored;
}

// Removes silently; TriggerOnStreamEnded has to come first, because it finds the stream through
// this list.
void ConferenceInfo::RemoveStreamById(const std::string& id)
{
    std::lock_guard lock(remote_streams_mutex_);
    auto it = std::find_if(remote_streams_.begin(), remote_streams_.end(),
                           [&](const auto& s) { return s->Id() == id; });
    if (it == remote_streams_.end()) {
        ZUV_RTC_LOG(Info, "ConferenceInfo it == remote_streams_.end()");
        return;
    }
    remote_streams_.erase(it);
}

void ConferenceInfo::TriggerOnStreamEnded(const std::string& id)
{
    if (auto s = StreamById(id)) s->TriggerOnStreamEnded();
}

// A stream that is no longer listed is ignored, so a late mute message after a removal does no
// harm.
void ConferenceInfo::NotifyStreamMuteState(const std::string& id, base::TrackKind kind, bool muted)
{
    auto s = StreamById(id);
    if (!s) return;
    if (muted)
        s->TriggerOnStreamMute(kind);
    else
        s->TriggerOnStreamUnmute(kind);
}

// Empty for an unknown stream, which a caller cannot tell from a stream whose origin is empty.
std::string ConferenceInfo::RemoteStreamOrigin(const std::string& id) const
{
    auto s = StreamById(id);
    return s ? s->Origin() : std::string();
}

std::vector<std::shared_ptr<ConferenceRecord>> ConferenceInfo::Records() const
{
    std::lock_guard lock(records_mutex_);
    return records_;
}

// A record is identified by id and type together, so the same id can be listed once for each type.
bool ConferenceInfo::HasRecord(const ConferenceRecord& record) const
{
    std::lock_guard lock(records_mutex_);
    for (const auto& r : records_)
        if (r->Id() == record.Id() && r->Type() == record.Type()) return true;
    return false;
}

// Checks and adds under one lock, so two threads cannot both add the same id and type. The record
// must not be null.
bool ConferenceInfo::InsertRecord(std::shared_ptr<ConferenceRecord> record)
{
    std::lock_guard lock(records_mutex_);
    for (const auto& r : records_)
        if (r->Id() == record->Id() && r->Type() == record->Type()) return false;
    records_.push_back(std::move(record));
    return true;
}

// An empty type matches any type. If an id is listed under two types, the one inserted first is
// returned.
std::shared_ptr<ConferenceRecord> ConferenceInfo::RecordForId(const std::string& id, const std::string& type) const
{
    std::lock_guard lock(records_mutex_);
    for (const auto& r : records_)
        if (r->Id() == id && (type.empty() || r->Type() == type)) return r;
    ZUV_RTC_LOG(Info, "ConferenceInfo it == records_.end()");
    return nullptr;
}

// Erases the record and makes no callback. At most one entry goes per call: with an empty type and
// the id listed as both "server" and another type, only the earlier entry is erased.
void ConferenceInfo::TriggerOnRecordLeft(const std::string& id, const std::string& type)
{
    std::lock_guard lock(records_mutex_);
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const auto& r) { return r->Id() == id && (type.empty() || r->Type() == type); });
    if (it == records_.end()) {
        ZUV_RTC_LOG(Info, "ConferenceInfo it == records_.end()");
        return;
    }
    records_.erase(it);
}

bool ConferenceInfo::IsCloudRecording() const
{
    std::lock_guard lock(records_mutex_);
    return std::any_of(records_.begin(), records_.end(), [](const auto& r) { return r->Type() == "server"; });
}

// Every type other than "server" counts as local, the empty one included. Both recording queries
// can be true at the same time.
bool ConferenceInfo::IsLocalRecording() const
{
    std::lock_guard lock(records_mutex_);
    return std::any_of(records_.begin(), records_.end(), [](const auto& r) { return r->Type() != "server"; });
}

std::vector<std::string> ConferenceInfo::WhiteboardStreamIds() const
{
    std::lock_guard lock(whiteboard_stream_ids_mutex_);
    return whiteboard_stream_ids_;
}

void ConferenceInfo::SetWhiteboardStreamIds(std::vector<std::string> ids)
{
    std::lock_guard lock(whiteboard_stream_ids_mutex_);
    whiteboard_stream_ids_ = std::move(ids);
}

// ---- Room information --------------------------------------------------------------------

namespace {

// Builds the local user from two places: the top level of the join reply gives identity and
// permission, and the entry with the same id in the room's participant list refines it. Nickname,
// device type, pExtension, create time and network status come only from that entry, so they stay
// empty or 0 if it is missing. Room may be null, because Member accepts that.
std::shared_ptr<Participant> ReadMyself(const sio::message::ptr& reply, const sio::message::ptr& room)
{
    ParticipantFields f;
    if (!TextOf(reply, "id", f.id) || !TextOf(reply, "user", f.user) || !TextOf(reply, "role", f.role)) {
        ZUV_RTC_LOG(Info, "Room info doesn't contain participant's ID/uerID/role.");
        return nullptr;
    }
    f.user_id = TextOr(reply, "userId");
    f.update_by = TextOr(reply, "updateBy");
    f.handl = TextOr(reply, "handL");
    f.extension = ObjectText(reply, "extension");
    f.extra_info = ObjectText(reply, "extraInfo");
    ReadPermission(Member(reply, "permission"), f);
    auto participants = Member(room, "participants");
    if (Is(participants, Flag::flag_array)) {
        for (const auto& element : participants->get_vector()) {
            std::string id;
            if (!TextOf(element, "id", id) || id != f.id) continue;
            f.nickname = TextOr(element, "nickname");
            f.device_type = TextOr(element, "deviceType");
            // From here on the entry wins over the reply, but only for members it really carries
            // as text; TextOf leaves the reply's value in place otherwise.
            TextOf(element, "userId", f.user_id);
            TextOf(element, "role", f.role);
            TextOf(element, "updateBy", f.update_by);
            TextOf(element, "handL", f.handl);
            // The kind is checked first because ObjectText would return an empty text for a
            // missing object and so wipe the reply's extension.
            if (auto e = Member(element, "extension"); Is(e, Flag::flag_object))
                f.extension = MessageToJsonText(e);
            if (auto e = Member(element, "extraInfo"); Is(e, Flag::flag_object))
                f.extra_info = MessageToJsonText(e);
            UpdateText(Member(element, "pExtension"), f.p_extension);
            f.create_time = static_cast<std::uint64_t>(IntOr(element, "createtime", 0));
            f.network_status = static_cast<std::int32_t>(IntOr(element, "networkStatus", 0));
            break;
        }
    }
    return std::make_shared<Participant>(std::move(f));
}

// Needs "urls" as an array plus a username and a password; an entry without credentials is
// refused. Urls that are not texts are skipped, so a server with no urls can still be accepted. On
// failure out may be partly filled, so use a fresh IceServer for each element.
bool ParseIceServer(const sio::message::ptr& element, IceServer& out)
{
    auto urls = Member(element, "urls");
    if (!Is(urls, Flag::flag_array) || !TextOf(element, "username", out.username) ||
        !TextOf(element, "password", out.password))
        return false;
    for (const auto& u : urls->get_vector())
        if (Is(u, Flag::flag_string)) out.urls.push_back(u->get_string());
    return true;
}

}  // namespace

// Loads a whole room reply into info. The result is true only if the required keys were present
// and "participants" is an array, but false does not mean that nothing changed: the local user,
// part of the settings or even the full room may already be stored. Streams are not parsed here;
// each one goes as a raw message to on_stream, which may be empty.
bool ParseRoomInformation(const sio::message::ptr& reply, ConferenceInfo& info, bool join,
                          const std::function<void(const sio::message::ptr&)>& on_stream,
                          std::vector<IceServer>& ice_servers, bool& has_ice_servers)
{
    // Set before the early returns so that the caller never reads an old value. The ice_servers
    // vector, in contrast, is cleared only when the room carries the key.
    has_ice_servers = false;
    auto room = Member(reply, "room");
    // The room is looked for at the top level first and then under "data".
    if (!room) room = Member(Member(reply, "data"), "room");
    // Done before the room is checked, since a join reply without the local user's id, user and
    // role makes the whole reply unusable. The local user stays set if the room then turns out to
    // be invalid.
    if (join) {
        auto myself = ReadMyself(reply, room);
        if (!myself) return false;
        info.SetMyself(std::move(myself));
    }
    if (!Is(room, Flag::flag_object)) return false;

    // Starts from the current settings so that values the room does not carry survive, such as the
    // ICE servers when "iceServers" is absent.
    RoomSettings s = info.Settings();
    // Each required key is kept as it is read: the first one missing stops the room there.
    auto flag = [&](const char* key, bool& field) {
        auto m = Member(room, key);
        if (!Is(m, Flag::flag_boolean)) return false;
        field = m->get_bool();
        return true;
    };
    // The order of this chain decides what a broken room leaves behind. If "owner" is missing, id
    // and conf_id already hold the new values, while owner, the audio flags and the record
    // permission keep the old ones.
    const bool ok = TextOf(room, "id", s.id) && TextOf(room, "confId", s.conf_id) &&
                    TextOf(room, "owner", s.owner) && flag("audioMuted", s.audio_muted) &&
                    flag("allowUnmuteBySelf", s.allow_unmute_by_self) &&
                    TextOf(room, "recordPermission", s.record_permission);
    if (!ok) {
        info.SetSettings(s);  // what was read before the missing key stays
        return false;
    }
    s.local_record_permission = s.record_permission;
    // Unlike in ApplyConferenceUpdate, a missing optional key resets its setting to the default
    // here, because the reply describes the full room.
    s.mode = TextOr(room, "mode", "meeting");
    s.locked = BoolOr(room, "lock", false);
    s.in_livecast = BoolOr(room, "inlivecast", false);
    s.create_time = TextOr(room, "createtime", "0");
    s.if_stage = BoolOr(room, "ifStage", false);
    s.extension = ObjectText(room, "extension");
    s.link_num = IntOr(room, "linkNum", -1);

    // Returns a copy of the array, or an empty one after logging the complaint, so each loop below
    // simply runs zero times for a missing or mistyped list.
    auto list = [&](const char* key, const char* complaint) {
        auto m = Member(room, key);
        if (Is(m, Flag::flag_array)) return m->get_vector();
        ZUV_RTC_LOG(Info, complaint);
        return std::vector<sio::message::ptr>();
    };
    for (const auto& element : list("participants", "Room info doesn't contain valid users.")) {
        std::shared_ptr<Participant> p;
        // Malformed entries are dropped one by one. An id that is already listed is refused by
        // InsertParticipant, so reading the room again keeps the existing objects and their
        // observers.
        if (ReadParticipant(element, p)) info.InsertParticipant(std::move(p));
    }
    info.SortParticipantsByCreateTime();
    for (const auto& element : list("records", "Room info doesn't contain valid records.")) {
        std::shared_ptr<ConferenceRecord> r;
        if (ReadConferenceRecord(element, r)) info.InsertRecord(std::move(r));
    }
    for (const auto& element : list("streams", "Room info doesn't contain valid streams.")) {
        ZUV_RTC_LOG(Verbose, "Find streams in the conference.");
        // Participants and records are already in info at this point, but the new settings are
        // still only in s: a callback that asks for info.Settings() gets the earlier ones.
        if (on_stream) on_stream(element);
    }
    s.roles.clear();
    for (const auto& element : list("roles", "Room info doesn't contain valid roles."))
        s.roles.push_back(MessageToJsonText(element));
    // Without this key the stored ids stay. Each element is kept as JSON text, so a text id is
    // stored in its JSON form and not as the bare text.
    if (auto ids = Member(room, "whiteboardStreamIds"); Is(ids, Flag::flag_array)) {
        std::vector<std::string> texts;
        for (const auto& element : ids->get_vector()) texts.push_back(MessageToJsonText(element));
        info.SetWhiteboardStreamIds(std::move(texts));
    }
    // The servers arrive as a text that holds JSON, not as an array of messages. The flag is
    // raised before parsing, so a caller can tell a room without the key from one whose list is
    // empty or unreadable.
    if (auto ice = Member(room, "iceServers"); Is(ice, Flag::flag_string)) {
        has_ice_servers = true;
        s.ice_servers.clear();
        ice_servers.clear();
        const std::string& text = ice->get_string();
        Json::Value parsed;
        // The text may be plain JSON or JSON wrapped in Base64, and is decoded only in the second
        // case.
        if (ParseJsonText(base::IsBase64(text) ? DecodeBase64Lenient(text) : text, parsed)) {
            // Converted back into a message tree so that ParseIceServer can use the same member
            // readers as the rest of the room. An entry it refuses is skipped and the others still
            // count.
            auto tree = JsonValueToSioMessage(parsed);
            if (Is(tree, Flag::flag_array))
                for (const auto& element : tree->get_vector()) {
                    IceServer server;
                    if (!ParseIceServer(element, server)) continue;
                    s.ice_servers.push_back(server);
                    ice_servers.push_back(server);
                }
        } else {
            ZUV_RTC_LOG(Warning, "Room info carries ICE servers that are not JSON.");
        }
    }
    s.if_multi_cameras = BoolOr(room, "ifMultiCameras", false);
    s.if_publish_multi_stream = BoolOr(room, "ifPublishMultiStream", false);
    // Reset first, so a room without a "discussion" object ends up with "none", -1 and -1, not
    // with the values of an earlier one.
    s.discussion_status = "none";
    s.discussion_gid = -1;
    s.discussion_board_id = -1;
    if (auto d = Member(room, "discussion"); Is(d, Flag::flag_object)) {
        s.discussion_status = TextOr(d, "status", "none");
        s.discussion_gid = static_cast<std::int32_t>(IntOr(d, "gid", -1));
        s.discussion_board_id = static_cast<std::int32_t>(IntOr(d, "boardId", -1));
    }
    // The settings become visible in one step, after the lists have been read.
    info.SetSettings(s);
    // The list loop above has already tolerated a missing "participants" array; this is where the
    // caller learns of it, with the rest of the room already applied.
    return Is(Member(room, "participants"), Flag::flag_array);
}

// ---- Stream descriptions -----------------------------------------------------------------

std::unordered_map<std::string, std::string> AttributesFromStreamInfo(const sio::message::ptr& info)
{
    std::unordered_map<std::string, std::string> out;
    auto attributes = Member(info, "attributes");
    if (!attributes) {
        ZUV_RTC_LOG(Info, "Cannot find attributes info.");
        return out;
    }
    if (!Is(attributes, Flag::flag_object)) {
        ZUV_RTC_LOG(Info, "Incorrect attribute format.");
        return out;
    }
    // Attributes that are not texts are dropped without a log entry: {"a":"1","b":2} yields only a
    // = "1".
    for (const auto& [key, value] : attributes->get_map())
        if (Is(value, Flag::flag_string)) out[key] = value->get_string();
    return out;
}

namespace {

// Any text without a case, including the empty one left by a missing "source", gives kUnknown and
// does not reject the stream. The video version below works the same way but also knows
// "whiteboard".
base::AudioSourceInfo AudioSourceFromText(const std::string& text)
{
    using A = base::AudioSourceInfo;
    if (text == "mic") return A::kMic;
    if (text == "screen-cast") return A::kScreenCast;
    if (text == "raw-file" || text == "encoded-file") return A::kFile;
    if (text == "mcu") return A::kMixed;
    return A::kUnknown;
}

base::VideoSourceInfo VideoSourceFromText(const std::string& text)
{
    using V = base::VideoSourceInfo;
    if (text == "camera") return V::kCamera;
    if (text == "screen-cast") return V::kScreenCast;
    if (text == "raw-file" || text == "encoded-file") return V::kFile;
    if (text == "mcu") return V::kMixed;
    if (text == "whiteboard") return V::kWhiteboard;
    return V::kUnknown;
}

// A sample rate or channel count that is missing or not an integer is stored as 0.
base::AudioCodecParameters AudioCodecOf(const sio::message::ptr& format, const std::string& name)
{
    base::AudioCodecParameters p;
    p.name = base::AudioCodecFromName(name);
    p.clock_rate = static_cast<std::uint32_t>(IntOr(format, "sampleRate", 0));
    p.channel_count = static_cast<std::uint32_t>(IntOr(format, "channelNum", 0));
    return p;
}

// Reads "resolution" width and height; false when one of them is not an integer.
bool ResolutionOf(const sio::message::ptr& object, base::Resolution& out)
{
    auto w = Member(object, "width");
    auto h = Member(object, "height");
    // Both values are checked before either is written, so out never ends up with a new width and
    // an old height.
    if (!Is(w, Flag::flag_integer) || !Is(h, Flag::flag_integer)) return false;
    out.width = static_cast<std::uint64_t>(w->get_int());
    out.height = static_cast<std::uint64_t>(h->get_int());
    return true;
}

}  // namespace

// Validates one stream message and builds the matching stream object. Both fields of out are set
// only after the last check, so a false result leaves out untouched. Missing audio or video is
// accepted, but a track that is present and lacks its main format rejects the whole stream.
bool ParseStreamDescription(const sio::message::ptr& description, ParsedStream& out)
{
    std::string id, type;
    TextOf(description, "id", id);
    auto media = Member(description, "media");
    if (id.empty() || !Is(media, Flag::flag_object)) {
        ZUV_RTC_LOG(Warning, "Invalid media info from stream " << id << ", this stream will be ignored.");
        return false;
    }
    TextOf(description, "type", type);
    if (type != "mixed" && type != "forward") {
        ZUV_RTC_LOG(Warning, "Invalid stream type.");
        return false;
    }
    auto info = Member(description, "info");
    std::string viewport, origin;
    std::unordered_map<std::string, std::string> attributes;
    // A mixed stream has no owner and its label is optional. A forwarded one must name its owner,
    // which becomes the origin of the stream.
    if (type == "mixed") {
        TextOf(info, "label", viewport);
    } else {
        if (!Is(info, Flag::flag_object) || !TextOf(info, "owner", origin)) {
            ZUV_RTC_LOG(Warning,
                        "Invalid publication info from stream " << id << ", this stream will be ignored");
            return false;
        }
        attributes = AttributesFromStreamInfo(info);
    }

    base::SubscriptionCapabilities caps;
    base::PublicationSettings settings;
    // The mute flags start as true, so a track that is absent or has no status counts as muted.
    bool has_audio = false, has_video = false, audio_muted = true, video_muted = true;
    std::string audio_dev, video_dev, audio_source, video_source;

    auto audio = Member(media, "audio");
    if (!Is(audio, Flag::flag_object)) {
        ZUV_RTC_LOG(Verbose, "No audio in stream " << id);
    } else {
        std::string status;
        if (TextOf(audio, "status", status)) {
            if (status != "active" && status != "inactive") ZUV_RTC_LOG(Info, "Invalid stream audio status");
            // Only "inactive" mutes. An unexpected status such as "paused" is logged and then
            // counts as not muted.
            audio_muted = status == "inactive";
        }
        TextOf(audio, "devId", audio_dev);
        TextOf(audio, "source", audio_source);
        auto format = Member(audio, "format");
        std::string codec;
        if (!Is(format, Flag::flag_object)) {
            ZUV_RTC_LOG(Warning, "Invalid audio format info in media info");
            return false;
        }
        if (!TextOf(format, "codec", codec)) {
            ZUV_RTC_LOG(Warning, "codec name in optional audio info invalid.");
            return false;
        }
        // The main audio codec is entered twice: as what is published and as something a
        // subscriber can ask for. The video branch differs, since its main formats go only into
        // the settings and the capabilities come from "optional" alone.
        const auto main = AudioCodecOf(format, codec);
        settings.audio.push_back({main});
        caps.audio.codecs.push_back(main);
        auto optional = Member(audio, "optional");
        auto formats = Member(optional, "format");
        if (!Is(optional, Flag::flag_object)) {
            ZUV_RTC_LOG(Verbose, "No optional audio info available.");
        } else if (!Is(formats, Flag::flag_array)) {
            ZUV_RTC_LOG(Verbose, "Invalid optional audio info.");
        } else {
            // Stricter than for video: one optional audio format without a codec name rejects the
            // stream, while the video loop skips such an entry.
            for (const auto& f : formats->get_vector()) {
                std::string name;
                if (!TextOf(f, "codec", name)) {
                    ZUV_RTC_LOG(Warning, "Codec name in optional audio info invalid.");
                    return false;
                }
                caps.audio.codecs.push_back(AudioCodecOf(f, name == "nellymoser" ? "asao" : name));
            }
        }
        has_audio = true;
    }

    auto video = Member(media, "video");
    if (!Is(video, Flag::flag_object)) {
        ZUV_RTC_LOG(Verbose, "No video info in the media info");
    } else {
        std::string status;
        if (TextOf(video, "status", status)) {
            if (status != "active" && status != "inactive") ZUV_RTC_LOG(Info, "Invalid stream video status");
            video_muted = status == "inactive";
        }
        TextOf(video, "devId", video_dev);
        TextOf(video, "source", video_source);
        auto original = Member(video, "original");
        // The array itself is required once "video" is an object, but it may be empty; the stream
        // then counts as having no video.
        if (!Is(original, Flag::flag_array)) {
            ZUV_RTC_LOG(Warning, "Invalid video original info");
            return false;
        }
        has_video = !original->get_vector().empty();
        // Each element yields its own publication setting with its own rid, so a video track sent
        // in several encodings produces several entries in the same order.
        for (const auto& element : original->get_vector()) {
            auto format = Member(element, "format");
            std::string codec;
            if (!Is(format, Flag::flag_object) || !TextOf(format, "codec", codec)) {
                ZUV_RTC_LOG(Warning, "Invalid video format info.");
                return false;
            }
            base::VideoPublicationSettings v;
            v.codec.name = base::VideoCodecFromName(codec);
            v.codec.profile = TextOr(format, "profile");
            auto parameters = Member(element, "parameters");
            // Without parameters the setting keeps its default values. A present object with
            // missing numbers gets 0 for them, and an incomplete resolution leaves the default
            // one.
            if (Is(parameters, Flag::flag_object)) {
                auto resolution = Member(parameters, "resolution");
                if (Is(resolution, Flag::flag_object)) ResolutionOf(resolution, v.resolution);
                v.frame_rate = static_cast<double>(IntOr(parameters, "framerate", 0));
                v.bitrate = static_cast<std::uint64_t>(IntOr(parameters, "bitrate", 0));
                v.keyframe_interval = static_cast<std::uint64_t>(IntOr(parameters, "keyFrameInterval", 0));
            }
            v.rid = TextOr(element, "simulcastRid");
            settings.video.push_back(v);
        }
        auto optional = Member(video, "optional");
        if (Is(optional, Flag::flag_object)) {
            if (auto formats = Member(optional, "format"); Is(formats, Flag::flag_array))
                for (const auto& f : formats->get_vector()) {
                    std::string name;
                    if (!TextOf(f, "codec", name)) continue;  // malformed element skipped
                    caps.video.codecs.push_back({base::VideoCodecFromName(name), TextOr(f, "profile")});
                }
            auto parameters = Member(optional, "parameters");
            // This list and the ones below are filtered element by element: an entry of the wrong
            // kind is left out and the remaining ones still count.
            if (auto list = Member(parameters, "resolution"); Is(list, Flag::flag_array))
                for (const auto& r : list->get_vector()) {
                    base::Resolution res;
                    if (ResolutionOf(r, res)) caps.video.resolutions.push_back(res);
                }
            if (auto list = Member(parameters, "framerate"); Is(list, Flag::flag_array))
                for (const auto& r : list->get_vector())
                    if (Is(r, Flag::flag_integer))
                        caps.video.frame_rates.push_back(static_cast<double>(r->get_int()));
            if (auto list = Member(parameters, "bitrate"); Is(list, Flag::flag_array))
                for (const auto& r : list->get_vector()) {
                    // "x1.2": the multiplier after its first character; unreadable ones skipped.
                    if (!Is(r, Flag::flag_string) || r->get_string().size() < 2) continue;
                    // Not strtod: the user's numeric locale may want a decimal comma.
                    const std::string number = r->get_string().substr(1);
                    double value = 0;
                    const auto [end, status] =
                        std::from_chars(number.data(), number.data() + number.size(), value);
                    // The number has to fill the rest of the text. "x1.2" gives 1.2; "x1.2b" stops
                    // at the 'b', before the end, and is skipped, as is "x" alone because of the
                    // length check.
                    if (status == std::errc() && end == number.data() + number.size())
                        caps.video.bitrate_multipliers.push_back(value);
                }
            if (auto list = Member(parameters, "keyFrameInterval"); Is(list, Flag::flag_array))
                for (const auto& r : list->get_vector())
                    if (Is(r, Flag::flag_integer))
                        caps.video.keyframe_intervals.push_back(static_cast<std::uint64_t>(r->get_int()));
        }
    }

    std::shared_ptr<base::RemoteStream> stream;
    if (type == "mixed") {
        stream = std::make_shared<RemoteMixedStream>(id, "mcu", viewport, caps, settings);
        // The sources of a mixed stream are fixed, so "source" texts in its media are not used.
        stream->SetSource({base::AudioSourceInfo::kMixed, base::VideoSourceInfo::kMixed});
        out.type_code = kMixedStream;
        ZUV_RTC_LOG(Verbose, "OnStreamAdded: mixed stream.");
    } else {
        stream = std::make_shared<base::RemoteStream>(id, origin, caps, settings);
        stream->SetAudioMuted(audio_muted);
        stream->SetVideoMuted(video_muted);
        stream->SetAttributes(attributes);
        stream->SetSource({AudioSourceFromText(audio_source), VideoSourceFromText(video_source)});
        // Decided by the video source alone: a stream whose audio source is "screen-cast" but
        // whose video comes from a camera is still a forward stream.
        out.type_code = video_source == "screen-cast" ? kScreenStream : kForwardStream;
        ZUV_RTC_LOG(Verbose, (out.type_code == kScreenStream ? "OnStreamAdded: screen stream:"
                                                             : "OnStreamAdded: remote stream:")
                                 << id);
    }
    stream->has_audio_ = has_audio;
    stream->has_video_ = has_video;
    // An absent or empty devId leaves the stream's present device id alone, and an equal one is
    // not set again.
    if (!audio_dev.empty() && audio_dev != stream->audio_device_id()) stream->set_audio_device_id(audio_dev);
    if (!video_dev.empty() && video_dev != stream->video_device_id()) stream->set_video_device_id(video_dev);
    out.stream = std::move(stream);
    return true;
}

}  // namespace zuv::rtc::conference
