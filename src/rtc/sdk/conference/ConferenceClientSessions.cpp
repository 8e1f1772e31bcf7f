// The conference client's sessions: publish and subscribe through peer-connection channels,
// the server's "progress" messages, track notifications, confirmation, session errors and ends.
#include <algorithm>
#include <cctype>
#include <type_traits>
#include <variant>

#include "ConferenceClient.h"
#include "StatsLines.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"

namespace zuv::rtc::conference {

namespace {

using Flag = sio::message::flag;
using base::Exception;

sio::message::ptr Member(const sio::message::ptr& object, const char* key)
{
    if (!object || object->get_flag() != Flag::flag_object) return nullptr;
    auto it = object->get_map().find(key);
    return it == object->get_map().end() ? nullptr : it->second;
}

bool TextOf(const sio::message::ptr& object, const char* key, std::string& out)
{
    auto m = Member(object, key);
    if (!m || m->get_flag() != Flag::flag_string) return false;
    out = m->get_string();
    return true;
}

std::string FirstText(const sio::message::ptr& object, const char* key)
{
    auto m = Member(object, key);
    if (!m || m->get_flag() != Flag::flag_array || m->get_vector().empty()) return {};
    const auto& first = m->get_vector().front();
    return first && first->get_flag() == Flag::flag_string ? first->get_string() : std::string();
}

std::int32_t TrackKindOf(const std::string& media_type)
{
    if (media_type == "av") return 3;
    if (media_type == "audio") return 1;
    if (media_type == "video") return 2;
    return 4;
}

// The microphone's speaking state follows the first published stream that carries audio,
// unless that stream is a screen share.
void ApplySpeakingState(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                        const std::vector<base::PublishOptions>& options)
{
    for (std::size_t i = 0; i < streams.size() && i < options.size(); ++i) {
        const auto& s = streams[i];
        if (!s || !s->MediaStream() || s->MediaStream()->audioTracks().empty()) continue;
        if (!options[i].is_screencast) {
            zuv::rtc::SpeechExcitationInfo::GetInstance();
            zuv::rtc::SpeechExcitation::SetLocalMicrophoneMute(options[i].default_mute_audio);
        }
        return;
    }
}

}  // namespace

std::shared_ptr<base::RemoteStream> ConferenceClient::RemoteStreamById(const std::string& id) const
{
    std::lock_guard lock(stream_tables_mutex_);
    auto it = remote_stream_map_.find(id);
    return it == remote_stream_map_.end() ? nullptr : it->second;
}

std::string ConferenceClient::TrackStatusBySsrc(const std::string& ssrc) const
{
    auto it = track_status_by_ssrc_.find(ssrc);
    return it == track_status_by_ssrc_.end() ? "active" : it->second;
}

std::vector<std::string> ConferenceClient::KeptSsrcs() const
{
    std::vector<std::string> kept;
    for (const auto& [ssrc, h] : publish_audio_health_)
        kept.push_back("publish-audio " + std::to_string(ssrc));
    for (const auto& [ssrc, h] : publish_video_health_)
        kept.push_back("publish-video " + std::to_string(ssrc));
    for (const auto& [ssrc, h] : subscribe_audio_health_) kept.push_back("receive-audio " + ssrc);
    for (const auto& [ssrc, h] : subscribe_video_health_) kept.push_back("receive-video " + ssrc);
    for (const auto& [ssrc, status] : track_status_by_ssrc_) kept.push_back("status " + ssrc);
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<std::shared_ptr<TrackRecord>> ConferenceClient::TrackRecords() const
{
    std::lock_guard lock(track_records_mutex_);
    return track_records_;
}

// ---- "progress" ------------------------------------------------------------------------------

void ConferenceClient::OnSignalingMessage(ConstMessage message)
{
    auto m = std::const_pointer_cast<sio::message>(message);
    std::string session_id, status;
    if (!TextOf(m, "peerId", session_id)) TextOf(m, "id", session_id);
    if (!TextOf(m, "status", status) || (status != "soac" && status != "ready" && status != "error")) {
        ZUV_RTC_LOG(Info, "Ignore signaling status except soac/ready/error.");
        return;
    }
    ZUV_RTC_LOG(Verbose, " soac_status = " << status << ",stream_id = " << session_id);
    auto pc = GetConferencePeerConnectionChannel(session_id);
    if (!pc) ZUV_RTC_LOG(Info, "Received signaling message from unknown pcc.stream_id:" << session_id);
    auto data = Member(m, "data");
    if (status == "soac") {
        if (!data || data->get_flag() != Flag::flag_object) {
            ZUV_RTC_LOG(Warning, "Received signaling message without offer, answer or candidate.");
            return;
        }
        if (pc) pc->OnSignalingMessage(data, "");
        return;
    }
    if (status == "error") {
        std::string reason;
        if (data && data->get_flag() == Flag::flag_string) reason = data->get_string();
        if (pc) pc->OnSignalingMessage(sio::string_message::create("failure"), reason);
        return;
    }
    auto info = Member(m, "extensionInfo");
    if (!info) {
        if (pc) pc->OnSignalingMessage(sio::string_message::create("success"), "");
        return;
    }
    auto record = std::make_shared<TrackRecord>();
    std::string session_type;
    if (!TextOf(info, "owner", record->owner) || !TextOf(info, "transportId", record->transport_id) ||
        !TextOf(info, "direction", record->direction) || !TextOf(info, "sessionType", session_type)) {
        ZUV_RTC_LOG(Warning, "Track notice without owner, transport, direction or session type dropped.");
        return;
    }
    TextOf(info, "trackId", record->track_id);
    TextOf(info, "reason", record->reason);
    ZUV_RTC_LOG(Info, " transport_id:" << record->transport_id << ",session_type:" << session_type);
    if (!pc && session_type != "track-removed") return;
    if (session_type == "transport-established") {
        pc->OnSignalingMessage(sio::string_message::create("success"), "");
        return;
    }
    if (session_type == "track-updated") {
        if (auto list = Member(info, "subscribeResolutions"); list && list->get_flag() == Flag::flag_array)
            for (const auto& r : list->get_vector()) {
                auto w = Member(r, "width"), h = Member(r, "height");
                if (w && h) record->subscribe_resolutions.emplace_back(w->get_int(), h->get_int());
            }
    } else if (session_type == "track-added" || session_type == "track-removed") {
        std::string media_type;
        if (TextOf(info, "mediaType", media_type)) record->track_kind = TrackKindOf(media_type);
        TextOf(info, "audioSource", record->audio_source);
        TextOf(info, "videoSource", record->video_source);
        record->audio_ssrc = FirstText(info, "audioSsrcs");
        record->video_ssrc = FirstText(info, "videoSsrcs");
        TextOf(info, "audioSsrc", record->audio_ssrc);
        TextOf(info, "videoSsrc", record->video_ssrc);
        TextOf(info, "streamFromId", record->stream_from_id);
        TextOf(info, "audioStatus", record->audio_status);
        TextOf(info, "videoStatus", record->video_status);
    } else {
        ZUV_RTC_LOG(Info, " sessionType is not supported.");
        return;
    }
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    Post([weak, record, session_type] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " weak_this is nullptr.");
            return;
        }
        self->NotifyTrackInfo(record, session_type);
    });
}

namespace {
// An audio ssrc as the speaker table keys it: a whole decimal 32-bit number. Anything else, and 0
// (the table's local microphone), gives 0: such a track is not put in the table.
std::uint32_t SpeakerSsrc(const std::string& text)
{
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const unsigned long long value = std::stoull(text);
    return value > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(value);
}
}  // namespace

void ConferenceClient::NotifyTrackInfo(std::shared_ptr<TrackRecord> record, const std::string& session_type)
{
    if (session_type == "track-updated") {
        ZUV_RTC_LOG(Info, "track-updated, transport_id:" << record->transport_id
                                                         << ", track_id:" << record->track_id
                                                         << ", stream_from_id:" << record->stream_from_id
                                                         << ", reason:" << record->reason);
        return;
    }
    ZUV_RTC_LOG(Info, " session_type:" << session_type << " direction:" << record->direction
                                       << " transport_id:" << record->transport_id << " track_id:"
                                       << record->track_id << " stream_from_id:" << record->stream_from_id);
    if (session_type == "track-added")
        NotifyDirect([&](ConferenceClientObserver& o) { o.OnTrackAdded(record); });
    else
        NotifyDirect(
            [&](ConferenceClientObserver& o) { o.OnTrackRemoved(record->transport_id, record->track_id); });
    auto pc = GetConferencePeerConnectionChannel(record->transport_id);
    if (session_type == "track-added") {
        // Who speaks on this audio: the owner of a publication, the origin of a received stream.
        std::string speaker = record->owner;
        if (record->direction == "out") {
            auto room = CurrentConferenceInfo();
            speaker = room ? room->RemoteStreamOrigin(record->stream_from_id) : std::string();
        }
        ZUV_RTC_LOG(Info, "NotifyTrackInfo audio added speecher id: " << speaker);
        const std::uint32_t speaker_ssrc = SpeakerSsrc(record->audio_ssrc);
        if (speaker_ssrc != 0 && !speaker.empty() && record->audio_source != "screen_cast")
            record->speaker_id = speaker;
        {
            std::lock_guard lock(track_records_mutex_);
            track_records_.push_back(record);
        }
        if (!record->speaker_id.empty()) {
            ZUV_RTC_LOG(Info, "NotifyTrackInfo audio added setspeecherInfo " << speaker);
            if (auto* table = zuv::rtc::SpeechExcitationInfo::GetInstance())
                table->SetSpeecherInfo(speaker_ssrc, speaker);
        }
        if (pc && record->direction == "out") {
            if (!record->audio_ssrc.empty()) {
                pc->SetSsrcStreamId(record->audio_ssrc, record->stream_from_id);
                track_status_by_ssrc_[record->audio_ssrc] = record->audio_status;
                subscribe_audio_health_[record->audio_ssrc] =
                    std::make_shared<SubscribeHealth>(true, record->stream_from_id, record->transport_id);
            }
            if (!record->video_ssrc.empty()) {
                pc->SetSsrcStreamId(record->video_ssrc, record->stream_from_id);
                track_status_by_ssrc_[record->video_ssrc] = record->video_status;
                subscribe_video_health_[record->video_ssrc] =
                    std::make_shared<SubscribeHealth>(false, record->stream_from_id, record->transport_id);
            }
        }
        return;
    }
    std::shared_ptr<TrackRecord> found;
    {
        std::lock_guard lock(track_records_mutex_);
        auto it = std::find_if(track_records_.begin(), track_records_.end(),
                               [&](const auto& r) { return r->track_id == record->track_id; });
        if (it != track_records_.end()) {
            found = *it;
            track_records_.erase(it);
        }
    }
    // The status goes with the health state: only the health checks read it, and the next
    // addition of the ssrc sets it afresh.
    if (found && found->direction == "out") {
        if (!found->audio_ssrc.empty()) {
            subscribe_audio_health_.erase(found->audio_ssrc);
            track_status_by_ssrc_.erase(found->audio_ssrc);
        }
        if (!found->video_ssrc.empty()) {
            subscribe_video_health_.erase(found->video_ssrc);
            track_status_by_ssrc_.erase(found->video_ssrc);
        }
    }
    // The entry the addition made goes with the track: the removal names its owner and ssrc.
    if (found && !found->speaker_id.empty()) {
        ZUV_RTC_LOG(Info, "NotifyTrackInfo audio remove RemoveSpeecher " << found->speaker_id);
        if (auto* table = zuv::rtc::SpeechExcitationInfo::GetInstance())
            table->RemoveSpeecher(found->speaker_id, SpeakerSsrc(found->audio_ssrc));
    }
    if (!pc || !found) return;
    if (found->direction == "in")
        pc->ClearRemovedPublishStream(found->stream_from_id);
    else
        pc->ClearRemovedSubscribeStream(found->stream_from_id);
}

void ConferenceClient::OnStreamId(const std::string& id, const std::string& label)
{
    std::lock_guard lock(publish_pcs_mutex_);
    publish_id_label_map_[id] = label;
}

void ConferenceClient::OnSubscriptionId(const std::string& subscription_id, const std::string& stream_id)
{
    std::lock_guard lock(subscribe_pcs_mutex_);
    subscribe_id_label_map_[subscription_id] = stream_id;
}

void ConferenceClient::OnStreamError(std::shared_ptr<base::Stream> stream,
                                     std::shared_ptr<Exception> exception, const std::string& session_id,
                                     const std::string& pcc_uid)
{
    const std::string stream_id = stream ? stream->Id() : std::string();
    std::string lower = exception ? exception->Message() : std::string();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ZUV_RTC_LOG(Warning, "OnStreamError. session_id:" << session_id << ",stream_id:" << stream_id
                                                      << ",exception_message:" << lower);
    for (const char* end :
         {"participant terminate", "source stream loss", "owner leave", "permission_disabled", "no_retry_"}) {
        if (lower.find(end) != std::string::npos) {
            ZUV_RTC_LOG(Info, "ignore stream error session_id:" << session_id << ", message:" << lower);
            return;
        }
    }
    if (lower.find("screen-cast is not supported") != std::string::npos ||
        lower.find("not presenter or already has whiteboard stream") != std::string::npos)
        exception = std::make_shared<Exception>(base::kConferenceRefused, lower);
    NotifyPccError(session_id, stream_id, pcc_uid, exception, false);
}

// ---- Confirmation and session errors ---------------------------------------------------------

void ConferenceClient::CheckPccOperationSuccess(const std::string& session_id, const std::string& stream_id,
                                                const std::string& message, const std::string& operation,
                                                std::function<void(const std::string&)> on_success,
                                                Failure on_failure)
{
    // Each confirmation counts its own checks: a second one never extends or cuts the first.
    CheckPccOnce(std::make_shared<int>(0), session_id, stream_id, message, operation, std::move(on_success),
                 std::move(on_failure));
}

void ConferenceClient::CheckPccOnce(std::shared_ptr<int> count, const std::string& session_id,
                                    const std::string& stream_id, const std::string& message,
                                    const std::string& operation,
                                    std::function<void(const std::string&)> on_success, Failure on_failure)
{
    ++*count;
    bool found = false;
    bool failed = false;
    if (!signaling_channel_connected_) {
        ZUV_RTC_LOG(Warning, " server is disconnected.");
        failed = true;
    } else if (!GetConferencePeerConnectionChannel(session_id)) {
        ZUV_RTC_LOG(Warning, " pcc is null. session_id:" << session_id);
        failed = true;
    } else {
        std::lock_guard lock(track_records_mutex_);
        found = std::any_of(track_records_.begin(), track_records_.end(), [&](const auto& r) {
            return r->stream_from_id == stream_id && r->transport_id == session_id;
        });
    }
    if (found) {
        ZUV_RTC_LOG(Info, "find stream_id:" << stream_id << ", session_id:" << session_id
                                            << ", check num:" << *count);
        if (on_success) on_success(message);
        return;
    }
    if (!failed && *count < kConfirmationChecks) {
        std::weak_ptr<ConferenceClient> weak = weak_from_this();
        PostDelayed(kConfirmationInterval, [=] {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, "weak_this.lock() is null.");
                return;
            }
            self->CheckPccOnce(count, session_id, stream_id, message, operation, on_success, on_failure);
        });
        return;
    }
    if (!failed) ZUV_RTC_LOG(Warning, " time out. stream_id is still not found.");
    ZUV_RTC_LOG(Warning, "find_fail., stream id:" << stream_id << ", operation:" << operation
                                                  << ", check num:" << *count);
    if (on_failure)
        on_failure(std::make_unique<Exception>(base::kConferenceInvalidParam, operation + " failed."));
    auto pc = GetConferencePeerConnectionChannel(session_id);
    NotifyPccError(
        session_id, stream_id, pc ? pc->GetPccUid() : std::string(),
        std::make_shared<Exception>(base::kConferenceInvalidParam, "CheckPccOperationSuccess failed."),
        false);
}

std::vector<std::shared_ptr<TrackRecord>> ConferenceClient::EraseTrackRecordsOf(const std::string& session_id)
{
    std::vector<std::shared_ptr<TrackRecord>> erased;
    {
        std::lock_guard lock(track_records_mutex_);
        auto gone = std::stable_partition(track_records_.begin(), track_records_.end(),
                                          [&](const auto& r) { return r->transport_id != session_id; });
        erased.assign(gone, track_records_.end());
        track_records_.erase(gone, track_records_.end());
    }
    // A session that ends takes its speakers with it.
    if (auto* table = zuv::rtc::SpeechExcitationInfo::GetInstance())
        for (const auto& r : erased)
            if (!r->speaker_id.empty()) table->RemoveSpeecher(r->speaker_id, SpeakerSsrc(r->audio_ssrc));
    return erased;
}

void ConferenceClient::ForgetSessionHealth(const std::string& session_id)
{
    if (session_id.empty()) return;
    const auto of_session = [&](const auto& entry) { return entry.second->session_id == session_id; };
    std::erase_if(publish_audio_health_, of_session);
    std::erase_if(publish_video_health_, of_session);
    std::vector<std::string> received;
    for (auto* table : {&subscribe_audio_health_, &subscribe_video_health_}) {
        for (auto it = table->begin(); it != table->end();) {
            if (!of_session(*it)) {
                ++it;
                continue;
            }
            received.push_back(it->first);
            it = table->erase(it);
        }
    }
    // A status stays while another session's state of the same ssrc is still judged by it.
    for (const auto& ssrc : received)
        if (!subscribe_audio_health_.count(ssrc) && !subscribe_video_health_.count(ssrc))
            track_status_by_ssrc_.erase(ssrc);
}

bool ConferenceClient::ReceivesSsrc(const std::string& session_id, const std::string& ssrc) const
{
    for (const auto* table : {&subscribe_audio_health_, &subscribe_video_health_}) {
        auto it = table->find(ssrc);
        if (it != table->end() && it->second->session_id == session_id) return true;
    }
    return false;
}

void ConferenceClient::ForgetSessionHealthLater(std::vector<std::string> session_ids)
{
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    if (weak.expired() || session_ids.empty()) return;  // a client going takes its states with it
    Post([weak, session_ids = std::move(session_ids)] {
        if (auto self = weak.lock())
            for (const auto& id : session_ids) self->ForgetSessionHealth(id);
    });
}

void ConferenceClient::NotifyPccError(const std::string& session_id, const std::string& stream_id,
                                      const std::string& pcc_uid, std::shared_ptr<Exception> exception,
                                      bool force_report)
{
    ZUV_RTC_LOG(Warning, "session_id: " << session_id << ",stream_id: " << stream_id
                                        << ",pcc_uid: " << pcc_uid
                                        << ",exception: " << (exception ? exception->Message() : "")
                                        << ",force_report: " << force_report);
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    Post([weak, session_id, stream_id, pcc_uid, exception, force_report] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " weak_this is nullptr. session_id : " << session_id);
            return;
        }
        auto pc = self->GetConferencePeerConnectionChannel(session_id, pcc_uid);
        if (!session_id.empty()) {
            self->stream_update_observers_.forEach([&](ConferenceStreamUpdateObserver& o) {
                if (o.Id() == session_id) o.OnStreamRemoved(session_id);
            });
        }
        auto take_out = [&](std::mutex& mutex,
                            std::vector<std::shared_ptr<ConferencePeerConnectionChannel>>& list) {
            std::shared_ptr<ConferencePeerConnectionChannel> removed;
            {
                std::lock_guard lock(mutex);
                auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) {
                    return !pcc_uid.empty() && c->GetPccUid() == pcc_uid;
                });
                if (it == list.end()) return false;
                removed = *it;
                list.erase(it);
            }
            ZUV_RTC_LOG(Info, "remove pcc by pcc id " << pcc_uid);
            removed->RemoveObserver(self.get());
            return true;
        };
        if (!take_out(self->publish_pcs_mutex_, self->publish_pcs_))
            take_out(self->subscribe_pcs_mutex_, self->subscribe_pcs_);
        self->EraseTrackRecordsOf(session_id);
        self->ForgetSessionHealth(session_id);
        bool notify = force_report;
        if (pc) {
            notify = !pc->HasPccError();
            pc->SetHasPccError(true);
        }
        if (notify)
            self->NotifyDirect(
                [&](ConferenceClientObserver& o) { o.OnPcChannelError(session_id, stream_id, exception); });
    });
}

// ---- Publish and subscribe -------------------------------------------------------------------

base::ChannelConfiguration ConferenceClient::MakeChannelConfiguration() const
{
    base::ChannelConfiguration c;
    std::lock_guard lock(configuration_mutex_);
    for (const auto& s : configuration_.ice_servers) c.servers.push_back({s.urls, s.username, s.password});
    c.candidateNetworkPolicy = configuration_.candidate_network_policy == 2
                                   ? zuv::webrtc::CandidateNetworkPolicy::LowCost
                                   : zuv::webrtc::CandidateNetworkPolicy::All;
    c.continualGatheringPolicy = zuv::webrtc::ContinualGatheringPolicy::GatherContinually;
    c.disableIpv6 = configuration_.disable_ipv6;
    c.disableIpv6OnWifi = configuration_.disable_ipv6_on_wifi;
    c.maxIpv6Networks = configuration_.max_ipv6_networks;
    return c;
}

base::ChannelConfiguration ConferenceClient::MakeSubscribeChannelConfiguration(
    const base::SubscribeOptions& options) const
{
    auto c = MakeChannelConfiguration();
    for (const auto& v : options.video.codecs) c.video.push_back({v.name, 0});
    for (const auto& a : options.audio.codecs) c.audio.push_back({a.name, 0});
    c.enableSinglePc = options.enable_single_pc;
    return c;
}

void ConferenceClient::Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                               const std::vector<base::PublishOptions>& options,
                               std::function<void(std::shared_ptr<ConferencePublication>)> on_success,
                               Failure on_failure)
{
    if (streams.empty())
        return PostFailure(on_failure, base::kConferenceInvalidParam, "stream_list is empty.");
    if (options.size() != streams.size())
        return PostFailure(on_failure, base::kConferenceInvalidParam,
                           "One set of options per stream is needed.");
    if (!streams.front() || !streams.front()->MediaStream()) {
        ZUV_RTC_LOG(Warning, "Cannot publish a local stream without media stream.");
        return PostFailure(on_failure, base::kConferenceInvalidParam, "Null pointer is not allowed.");
    }
    for (const auto& s : streams) {
        if (s && s->MediaStream() &&
            (!s->MediaStream()->audioTracks().empty() || !s->MediaStream()->videoTracks().empty()))
            continue;
        ZUV_RTC_LOG(Warning, "Cannot publish a local stream without audio & video");
        const char* text = "Publishing local stream with neither audio nor video.";
        PostFailure(on_failure, base::kConferenceInvalidStream, text);
        NotifyPccError("", streams.front()->Id(), "",
                       std::make_shared<Exception>(base::kConferenceInvalidStream, text), true);
        return;
    }
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Warning, "Signaling channel disconnected.");
        return;
    }
    auto configuration = MakeChannelConfiguration();
    const auto& first = options.front();
    configuration.enableSinglePc = first.enable_single_pc;
    for (const auto& v : first.video) configuration.video.push_back({v.codec.name, v.max_bitrate});
    for (const auto& a : first.audio) configuration.audio.push_back({a.codec.name, a.max_bitrate});
    if (first.enable_balanced_degradation) {
        ZUV_RTC_LOG(Info, "enable_balanced_degradation:true ");
        configuration.degradationPreference = zuv::webrtc::DegradationPreference::Balanced;
    }
    auto pc = std::make_shared<ConferencePeerConnectionChannel>(configuration, signaling_channel_, EventQueue(),
                                                                make_peer_connection_);
    pc->AddObserver(this);
    {
        std::lock_guard lock(publish_pcs_mutex_);
        publish_pcs_.push_back(pc);
        ZUV_RTC_LOG(Info, "publish_pcs_.size() = " << publish_pcs_.size());
    }
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    const std::string first_id = streams.front()->Id(), last_id = streams.back()->Id();
    const bool single_pc = first.enable_single_pc;
    pc->Publish(
        streams, options,
        [weak, streams, options, first_id, last_id, single_pc, on_success,
         on_failure](const std::string& session_id) {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, " Publish weak_this is null.");
                return;
            }
            ZUV_RTC_LOG(Info, "publish success.session_id:" << session_id);
            self->CheckPccOperationSuccess(
                session_id, last_id, "", "publish",
                [weak, streams, options, session_id, first_id, single_pc, on_success](const std::string&) {
                    auto client = weak.lock();
                    if (!client) return;
                    if (!on_success) {
                        ZUV_RTC_LOG(Info, " Publish on_success is null.");
                        return;
                    }
                    auto publication =
                        std::make_shared<ConferencePublication>(client, session_id, first_id, single_pc);
                    ApplySpeakingState(streams, options);
                    on_success(publication);
                },
                on_failure);
        },
        [weak, weak_pc = std::weak_ptr(pc), first_id, on_failure](std::unique_ptr<Exception> e) {
            ZUV_RTC_LOG(Warning, " publish failed. stream_id:" << first_id << ",exception:" << e->Message());
            auto self = weak.lock();
            if (!self) return;
            self->PostFailure(on_failure, e->Type(), e->Message());
            self->EndFailedAttempt(weak_pc);
        });
}

void ConferenceClient::Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                                 const std::vector<base::SubscribeOptions>& options,
                                 std::function<void(std::shared_ptr<ConferenceSubscription>)> on_success,
                                 Failure on_failure)
{
    if (streams.empty())
        return PostFailure(on_failure, base::kConferenceInvalidParam, "stream_list is empty.");
    if (!CheckSignalingChannelOnline(on_failure)) return;
    if (options.size() != streams.size())
        return PostFailure(on_failure, base::kConferenceInvalidParam,
                           "One set of options per stream is needed.");
    bool all_disabled = true;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string id = streams[i] ? streams[i]->Id() : std::string();
        bool known;
        {
            std::lock_guard lock(stream_tables_mutex_);
            known = remote_stream_type_map_.count(id) != 0;
        }
        if (!known) {
            const std::string text =
                "Subscribing an invalid stream. Please check whether this stream is removed." + id;
            PostFailure(on_failure, base::kConferenceInvalidStream, text);
            NotifyPccError("", id, "", std::make_shared<Exception>(base::kConferenceInvalidStream, text),
                           true);
            return;
        }
        all_disabled = all_disabled && options[i].audio.disabled && options[i].video.disabled;
    }
    if (all_disabled) {
        const std::string text =
            "Subscribing with both audio and video disabled is not allowed." + streams.front()->Id();
        PostFailure(on_failure, base::kConferenceUnknown, text);
        NotifyPccError("", streams.front()->Id(), "",
                       std::make_shared<Exception>(base::kConferenceUnknown, text), true);
        return;
    }
    const auto& first = options.front();
    auto configuration = MakeSubscribeChannelConfiguration(first);
    configuration.enableBackpressure = first.enable_backpressure;
    ZUV_RTC_LOG(Info, "enable_backpressure:" << first.enable_backpressure);
    auto pc = std::make_shared<ConferencePeerConnectionChannel>(configuration, signaling_channel_, EventQueue(),
                                                                make_peer_connection_);
    pc->AddObserver(this);
    {
        std::lock_guard lock(subscribe_pcs_mutex_);
        subscribe_pcs_.push_back(pc);
        ZUV_RTC_LOG(Info, "subscribe_pcs_.size() = " << subscribe_pcs_.size());
    }
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    const std::string first_id = streams.front()->Id(), last_id = streams.back()->Id();
    const bool single_pc = first.enable_single_pc;
    pc->Subscribe(
        streams, options,
        [weak, first_id, last_id, single_pc, on_success, on_failure](const std::string& session_id) {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, " Subscribe weak_this is null.");
                return;
            }
            ZUV_RTC_LOG(Info, "Subscribe success.session_id:" << session_id);
            self->CheckPccOperationSuccess(
                session_id, last_id, "", "Subscribe",
                [weak, session_id, first_id, single_pc, on_success](const std::string&) {
                    auto client = weak.lock();
                    if (!client || !on_success) return;
                    on_success(
                        std::make_shared<ConferenceSubscription>(client, session_id, first_id, single_pc));
                },
                on_failure);
        },
        [weak, weak_pc = std::weak_ptr(pc), first_id, on_failure](std::unique_ptr<Exception> e) {
            ZUV_RTC_LOG(Warning,
                        " subscribe failed. stream_id:" << first_id << ",exception:" << e->Message());
            auto self = weak.lock();
            if (!self) return;
            self->PostFailure(on_failure, e->Type(), e->Message());
            self->EndFailedAttempt(weak_pc);
        });
}

void ConferenceClient::IceRestart(const std::string& session_id,
                                  std::function<void(const std::string&)> on_success, Failure on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) {
        ZUV_RTC_LOG(Warning, "Signaling channel disconnected.");
        return;
    }
    auto pc = GetConferencePeerConnectionChannel(session_id);
    if (!pc) {
        ZUV_RTC_LOG(Warning, "Invalid session_id, no matched pcc.");
        return PostFailure(on_failure, base::kConferenceInvalidParam, "Null pointer is not allowed.");
    }
    pc->TryIceRestart(std::move(on_success), std::move(on_failure));
}

void ConferenceClient::UpdateSubscribeInfo(const std::string& session_id, const std::string& stream_id,
                                           std::uint64_t width, std::uint64_t height,
                                           std::function<void(const std::string&)> on_success,
                                           Failure on_failure)
{
    ZUV_RTC_LOG(Info, "UpdateSubscribeInfo session_id: " << session_id << " ; stream_id: " << stream_id);
    auto pc = SessionChannel(false, session_id);
    if (!pc) {
        ZUV_RTC_LOG(Info, "isUpdateSubscribeInfo false on_failure");
        return PostFailure(on_failure, base::kConferenceInvalidParam, "Invalid subscription id.");
    }
    std::string track_id = session_id;
    {
        std::lock_guard lock(track_records_mutex_);
        auto it = std::find_if(track_records_.begin(), track_records_.end(), [&](const auto& r) {
            return r->stream_from_id == stream_id && (r->track_kind == 2 || r->track_kind == 3);
        });
        if (it != track_records_.end()) track_id = (*it)->track_id;
    }
    pc->UpdateSubscribeInfo(track_id, static_cast<std::int64_t>(width), static_cast<std::int64_t>(height),
                            std::move(on_success), std::move(on_failure));
}

void ConferenceClient::EndFailedAttempt(std::weak_ptr<ConferencePeerConnectionChannel> channel)
{
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    Post([weak, channel] {
        auto self = weak.lock();
        auto pc = channel.lock();
        if (!self || !pc) return;
        if (self->TakeOutChannel(pc)) ZUV_RTC_LOG(Info, "failed attempt removed, pcc_uid:" << pc->GetPccUid());
        pc->RemoveObserver(self.get());
        pc->ClosePeerConnection();
    });
}

bool ConferenceClient::TakeOutChannel(const std::shared_ptr<ConferencePeerConnectionChannel>& channel)
{
    auto take_out = [&](std::mutex& mutex, std::vector<std::shared_ptr<ConferencePeerConnectionChannel>>& list) {
        std::lock_guard lock(mutex);
        auto it = std::find(list.begin(), list.end(), channel);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    return take_out(publish_pcs_mutex_, publish_pcs_) || take_out(subscribe_pcs_mutex_, subscribe_pcs_);
}

std::shared_ptr<ConferencePeerConnectionChannel> ConferenceClient::SessionChannel(
    bool publish, const std::string& session_id) const
{
    if (session_id.empty()) return nullptr;
    auto& mutex = publish ? publish_pcs_mutex_ : subscribe_pcs_mutex_;
    const auto& list = publish ? publish_pcs_ : subscribe_pcs_;
    std::lock_guard lock(mutex);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c->GetSessionId() == session_id; });
    return it == list.end() ? nullptr : *it;
}

bool ConferenceClient::HoldsChannel(bool publish,
                                    const std::shared_ptr<ConferencePeerConnectionChannel>& channel) const
{
    auto& mutex = publish ? publish_pcs_mutex_ : subscribe_pcs_mutex_;
    const auto& list = publish ? publish_pcs_ : subscribe_pcs_;
    std::lock_guard lock(mutex);
    return std::find(list.begin(), list.end(), channel) != list.end();
}

std::shared_ptr<ConferencePeerConnectionChannel> ConferenceClient::StreamChangeChannel(
    bool publish, const std::string& session_id, bool list_empty, const char* empty_text,
    const Failure& on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return nullptr;
    // A session of the other kind is not this operation's to change.
    auto pc = SessionChannel(publish, session_id);
    if (!pc) {
        PostFailure(on_failure, base::kConferenceInvalidParam, "Null pointer is not allowed.");
        return nullptr;
    }
    if (list_empty) {
        PostFailure(on_failure, base::kConferenceInvalidParam, empty_text);
        return nullptr;
    }
    return pc;
}

void ConferenceClient::ConfirmAddition(const std::string& session_id, const std::string& last_id,
                                       const std::string& message, const char* operation,
                                       std::function<void(const std::string&)> on_confirmed,
                                       Failure on_failure)
{
    ZUV_RTC_LOG(Info, operation << " success. session_id:" << session_id << ", stream_id:" << last_id
                                << ", message:" << message);
    CheckPccOperationSuccess(session_id, last_id, message, operation, std::move(on_confirmed),
                             std::move(on_failure));
}

namespace {
// Lists of an addition go in step, and every stream is there.
template <typename Stream, typename Options>
bool AdditionListsUsable(const std::vector<std::shared_ptr<Stream>>& streams,
                         const std::vector<Options>& options)
{
    return streams.size() == options.size() &&
           std::all_of(streams.begin(), streams.end(), [](const auto& s) { return s != nullptr; });
}
}  // namespace

void ConferenceClient::AddPublishStream(const std::string& session_id,
                                        const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                                        const std::vector<base::PublishOptions>& options,
                                        std::function<void(const std::string&)> on_success,
                                        Failure on_failure)
{
    auto pc = StreamChangeChannel(true, session_id, streams.empty(), "stream_list is empty.", on_failure);
    if (!pc) return;
    if (!AdditionListsUsable(streams, options))
        return PostFailure(on_failure, base::kConferenceInvalidParam, "Null pointer is not allowed.");
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    const std::string last_id = streams.back()->Id();
    pc->AddPublishStream(
        streams, options,
        [weak, session_id, last_id, streams, options, on_success, on_failure](const std::string& message) {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, "AddPublishStream weak_this.lock() is null.");
                return;
            }
            self->Post([weak, session_id, last_id, streams, options, on_success, on_failure, message] {
                auto client = weak.lock();
                if (!client) return;
                client->ConfirmAddition(
                    session_id, last_id, message, "AddPublishStream",
                    [streams, options, on_success](const std::string& text) {
                        ApplySpeakingState(streams, options);
                        if (on_success) on_success(text);
                    },
                    on_failure);
            });
        },
        Posted(on_failure));
}

void ConferenceClient::AddSubscribeStream(const std::string& session_id,
                                          const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                                          const std::vector<base::SubscribeOptions>& options,
                                          std::function<void(const std::string&)> on_success,
                                          Failure on_failure)
{
    auto pc = StreamChangeChannel(false, session_id, streams.empty(), "stream_list is empty.", on_failure);
    if (!pc) return;
    if (!AdditionListsUsable(streams, options))
        return PostFailure(on_failure, base::kConferenceInvalidParam, "Null pointer is not allowed.");
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    const std::string last_id = streams.back()->Id();
    pc->AddSubscribeStream(
        streams, options,
        [weak, session_id, last_id, on_success, on_failure](const std::string& message) {
            auto self = weak.lock();
            if (!self) {
                ZUV_RTC_LOG(Info, "AddSubscribeStream weak_this.lock() is null.");
                return;
            }
            self->Post([weak, session_id, last_id, on_success, on_failure, message] {
                if (auto client = weak.lock())
                    client->ConfirmAddition(session_id, last_id, message, "AddSubscribeStream", on_success,
                                            on_failure);
            });
        },
        Posted(on_failure));
}

void ConferenceClient::RemovePublishStream(const std::string& session_id,
                                           const std::vector<std::string>& stream_ids,
                                           std::function<void(const std::string&)> on_success,
                                           Failure on_failure)
{
    auto pc =
        StreamChangeChannel(true, session_id, stream_ids.empty(), "local_stream_ids is empty.", on_failure);
    if (pc) pc->RemovePublishStream(stream_ids, WrapOnEventQueue(std::move(on_success)), Posted(on_failure));
}

void ConferenceClient::RemoveSubscribeStream(const std::string& session_id,
                                             const std::vector<std::string>& stream_ids,
                                             std::function<void(const std::string&)> on_success,
                                             Failure on_failure)
{
    auto pc =
        StreamChangeChannel(false, session_id, stream_ids.empty(), "remote_stream_ids is empty.", on_failure);
    if (pc)
        pc->RemoveSubscribeStream(stream_ids, WrapOnEventQueue(std::move(on_success)), Posted(on_failure));
}

void ConferenceClient::EndSession(bool publish, const std::string& session_id, Done on_success,
                                  Failed on_failure)
{
    if (!CheckSignalingChannelOnline(on_failure)) return;
    std::shared_ptr<ConferencePeerConnectionChannel> pc;
    {
        auto& mutex = publish ? publish_pcs_mutex_ : subscribe_pcs_mutex_;
        auto& list = publish ? publish_pcs_ : subscribe_pcs_;
        std::lock_guard lock(mutex);
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& c) { return c->GetSessionId() == session_id; });
        if (it != list.end()) {
            pc = *it;
            list.erase(it);
        }
        if (!publish) subscribe_id_label_map_.erase(session_id);
    }
    if (!pc) {
        // An id of the other kind of session is not this operation's to end.
        PostFailure(on_failure, base::kConferenceInvalidParam,
                    publish ? "Invalid publication id." : "Invalid subsciption id.");
        return;
    }
    pc->RemoveObserver(this);
    const auto erased = EraseTrackRecordsOf(session_id);
    // The microphone no longer reaches the room: the local voice is not a speaker any more.
    const bool microphone = std::any_of(erased.begin(), erased.end(), [](const auto& r) {
        return (r->track_kind == 1 || r->track_kind == 3) && r->audio_source == "mic";
    });
    if (publish && microphone) zuv::rtc::SpeechExcitation::SetLocalMicrophoneMute(true);
    if (publish)
        pc->Unpublish(session_id, nullptr, nullptr);
    else
        pc->Unsubscribe(session_id, nullptr, nullptr);
    // Before the success: a caller that starts again on it finds no state of the old session.
    ForgetSessionHealthLater({session_id});
    if (on_success) Post(on_success);
}

}  // namespace zuv::rtc::conference

namespace zuv::rtc::conference {

// ---- Statistics and media health -------------------------------------------------------------

void ConferenceClient::StatisticsTick()
{
    const std::int32_t c = stats_tick_count_;
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    auto request = [&](std::mutex& mutex,
                       const std::vector<std::shared_ptr<ConferencePeerConnectionChannel>>& list,
                       bool publish) {
        std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> ready;
        {
            std::lock_guard lock(mutex);
            for (const auto& pc : list)
                if (pc->GetPccReadyState()) ready.push_back(pc);
        }
        for (const auto& pc : ready) {
            std::weak_ptr<ConferencePeerConnectionChannel> weak_pc = pc;
            pc->GetStats(
                [weak, weak_pc, publish](std::shared_ptr<const zuv::webrtc::RtcStatsReport> report) {
                    auto self = weak.lock();
                    if (!self || !report) return;
                    // The health states belong to the event queue.
                    self->Post([weak, weak_pc, publish, report] {
                        auto client = weak.lock();
                        auto channel = weak_pc.lock();
                        if (!client || !channel) return;
                        // A session that ended since the request took its states with it.
                        if (!client->HoldsChannel(publish, channel)) return;
                        if (publish)
                            client->OnPublishStats(channel, *report);
                        else
                            client->OnSubscribeStats(channel, *report);
                    });
                },
                [](std::unique_ptr<Exception> e) {
                    ZUV_RTC_LOG(Info, "GetStats exception:" << e->Message());
                });
        }
    };
    if (c % 2 == 0) request(publish_pcs_mutex_, publish_pcs_, true);
    if (c % 5 == 0) request(subscribe_pcs_mutex_, subscribe_pcs_, false);
    stats_tick_count_ = (c > 0 && c % 10 == 0) ? 1 : c + 1;
    PostDelayed(kStatisticsTick, [weak] {
        if (auto self = weak.lock()) self->StatisticsTick();
    });
}

namespace {

double MemberDouble(const zuv::webrtc::RtcStats& s, const char* name)
{
    auto it = s.members.find(name);
    if (it == s.members.end()) return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return 0;
            else
                return static_cast<double>(v);
        },
        it->second);
}

}  // namespace

void ConferenceClient::OnPublishStats(const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                                      const zuv::webrtc::RtcStatsReport& report)
{
    for (const auto* s : report.ofType("outbound-rtp")) {
        const std::string kind = s->stringMember("kind");
        const std::string stream_id = pc->FindMappedStreamId(s->stringMember("trackIdentifier"));
        if (stream_id.empty()) {
            ZUV_RTC_LOG(Verbose, "GetLocalStreamIdByTrackId failed." << s->stringMember("trackIdentifier"));
            continue;
        }
        const std::int64_t ssrc = s->intMember("ssrc");
        PublishSample sample;
        sample.time_ms = s->timestampUs / 1000.0;
        sample.bytes_sent = static_cast<std::int64_t>(MemberDouble(*s, "bytesSent"));
        sample.packets_sent = static_cast<std::int32_t>(MemberDouble(*s, "packetsSent"));
        // The level as the engine's legacy reports give it: 0 to 32767.
        sample.audio_level = static_cast<std::int32_t>(MemberDouble(*s, "audioLevel") * 32767);
        if (kind == "audio" || kind == "video")
            ZUV_RTC_LOG(Info, PublishStatsLine(report, *s, pc->GetSessionId(), stream_id));
        HealthVerdict verdict;
        if (kind == "audio") {
            auto& h = publish_audio_health_[ssrc];
            if (!h) h = std::make_shared<PublishHealth>(true, pc->GetSessionId());
            verdict = h->Apply(sample, pc->IsPublishedStreamAudioMuted(stream_id), server_reconnecting_);
        } else if (kind == "video") {
            auto& h = publish_video_health_[ssrc];
            if (!h) h = std::make_shared<PublishHealth>(false, pc->GetSessionId());
            verdict = h->Apply(sample, pc->IsPublishedStreamVideoMuted(stream_id), server_reconnecting_);
        } else {
            ZUV_RTC_LOG(Info, "unknown type:" << kind);
            continue;
        }
        if (verdict.note == HealthVerdict::kLowLevel)
            ZUV_RTC_LOG(Warning, "Too low recording audio level. session_id:" << pc->GetSessionId() << ",ssrc:" << ssrc);
        else if (verdict.note == HealthVerdict::kReconnecting)
            ZUV_RTC_LOG(Info, "reconnecting...");
        else if (verdict.note == HealthVerdict::kSendStall && kind == "audio")
            ZUV_RTC_LOG(Warning, "No audio data sent. ssrc:" << ssrc << ", count:" << verdict.count);
        else if (verdict.note == HealthVerdict::kSendStall)
            ZUV_RTC_LOG(Warning, "No video data sent. ssrc:" << ssrc << ",count:" << verdict.count);
        HandleHealthVerdict(verdict, pc, stream_id);
        if (verdict.skip_batch) return;
    }
}

void ConferenceClient::OnSubscribeStats(const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                                        const zuv::webrtc::RtcStatsReport& report)
{
    for (const auto* s : report.ofType("inbound-rtp")) {
        const std::string kind = s->stringMember("kind");
        const std::string ssrc = std::to_string(static_cast<std::uint32_t>(s->intMember("ssrc")));
        auto& table = kind == "audio" ? subscribe_audio_health_ : subscribe_video_health_;
        if (kind != "audio" && kind != "video") continue;
        auto it = table.find(ssrc);
        if (it == table.end()) continue;
        const std::string stream_id = pc->GetRemoteStreamIdBySsrc(ssrc);
        const bool muted = kind == "audio" ? pc->IsSubcribedStreamAudioMuted(stream_id)
                                           : pc->IsSubcribedStreamVideoMuted(stream_id);
        auto status = track_status_by_ssrc_.find(ssrc);
        const bool active = status == track_status_by_ssrc_.end() || status->second == "active";
        SubscribeSample sample;
        sample.time_ms = s->timestampUs / 1000.0;
        sample.bytes_received = static_cast<std::int64_t>(MemberDouble(*s, "bytesReceived"));
        sample.frames_decoded = static_cast<std::int32_t>(MemberDouble(*s, "framesDecoded"));
        auto& h = *it->second;
        const auto verdict = h.Apply(sample, muted, active, [&] {
            pc->SetStreamVideoFrameStatus(stream_id, false);
            return pc->IsAllSubscribedStreamsNoVideoFrame();
        });
        if (h.frame_status_changed && h.has_frame) pc->SetStreamVideoFrameStatus(stream_id, true);
        LogSubscribeSample(report, *s, verdict, pc->GetSessionId(), ssrc, kind == "audio");
        if (verdict.kind == HealthVerdict::kSessionError) pc->ResetCallbacks();
        HandleHealthVerdict(verdict, pc, stream_id);
        if (verdict.skip_batch) return;
    }
}

void ConferenceClient::LogSubscribeSample(const zuv::webrtc::RtcStatsReport& report,
                                          const zuv::webrtc::RtcStats& s, const HealthVerdict& verdict,
                                          const std::string& session_id, const std::string& ssrc, bool audio)
{
    const std::int64_t packets = s.intMember("packetsReceived"), frames = s.intMember("framesDecoded");
    const auto bytes = static_cast<std::int64_t>(MemberDouble(s, "bytesReceived"));
    const auto time = static_cast<std::int64_t>(s.timestampUs / 1000.0);
    const auto elapsed = static_cast<std::int64_t>(verdict.elapsed_ms);
    switch (verdict.note) {
        case HealthVerdict::kMuted:
            ZUV_RTC_LOG(Verbose, "It is muted. session_id:" << session_id << ",ssrc:" << ssrc << ",time_stamp:" << time);
            break;
        case HealthVerdict::kNoFrameYet:
            ZUV_RTC_LOG(Info, "SubscribeStatsInfo: No frame data. session_id:"
                                  << session_id << ",ssrc:" << ssrc << ",packets_received:" << packets
                                  << ",frames_decoded:" << frames << ",bytes_received:" << bytes
                                  << ",elapsed_ms:" << elapsed);
            break;
        case HealthVerdict::kReceiveStall:
            ZUV_RTC_LOG(Warning, (audio ? "No decoded audio data. session_id:" : "No decoded video data. session_id:")
                                     << session_id << ",ssrc:" << ssrc << ",packets_received:" << packets
                                     << ",bytes_received:" << bytes << ",frames_decoded:" << frames
                                     << ",time_stamp:" << time << (audio ? ",audio_level:" : "")
                                     << (audio ? std::to_string(static_cast<std::int64_t>(MemberDouble(s, "audioLevel") * 32767)) : "")
                                     << ",elapsed_ms:" << elapsed);
            break;
        default:
            if (verdict.recorded && packets > 0) ZUV_RTC_LOG(Info, SubscribeStatsLine(report, s, session_id));
            break;
    }
}

void ConferenceClient::HandleHealthVerdict(const HealthVerdict& verdict,
                                           const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                                           const std::string& stream_id)
{
    if (verdict.kind == HealthVerdict::kNone) return;
    auto e = std::make_shared<Exception>(verdict.code, verdict.message);
    if (verdict.kind == HealthVerdict::kConferenceError)
        NotifyConferenceError(pc->GetSessionId(), stream_id, e);
    else
        NotifyPccError(pc->GetSessionId(), stream_id, pc->GetPccUid(), e, false);
}

void ConferenceClient::NotifyConferenceError(const std::string& session_id, const std::string& stream_id,
                                             std::shared_ptr<Exception> exception)
{
    ZUV_RTC_LOG(Warning, "session_id:" << session_id << ",stream_id:" << stream_id
                                       << ",exception:" << exception->Message());
    std::weak_ptr<ConferenceClient> weak = weak_from_this();
    Post([weak, session_id, stream_id, exception] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " weak_this is nullptr. session_id : " << session_id);
            return;
        }
        self->NotifyDirect(
            [&](ConferenceClientObserver& o) { o.OnConferenceError(session_id, stream_id, exception); });
    });
}

}  // namespace zuv::rtc::conference
