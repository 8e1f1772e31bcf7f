// The single-connection engine: the publish queue over the one publication and the subscription
// loop over the one subscription. Everything but the tick itself runs on "engine.working"; the
// SDK's answers hop there before they change anything, and answers of a publication or
// subscription that was dropped meanwhile are ignored.

#include "ZUVRTCEngineSPC.h"

#include <json/json.h>

#include <algorithm>

#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;
using adapter::ZUVRTCManager;

namespace {

// Stand in for a stream id where a recovery concerns a whole connection: recoveryKey returns them,
// and their m_recoveries entries are erased once the publication accepts a stream or the
// subscription is opened.
constexpr const char* kPublicationKey = "single publication";
constexpr const char* kSubscriptionKey = "single subscription";

bool isShare(const api::ZRTCRemoteStream& s)
{
    return s.source().video == 2;
}

std::string idsText(const std::vector<std::string>& ids)
{
    Json::Value list(Json::arrayValue);
    for (const auto& id : ids) list.append(id);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, list);
}

}  // namespace

// The tick thread works on a raw this, so it must be joined before the members go; destroying a
// std::thread that is still joinable would also end the process.
ZUVRTCEngineSPC::~ZUVRTCEngineSPC()
{
    stopSubscribeThread();
}

// ---- lifecycle

void ZUVRTCEngineSPC::initJoinProperty()
{
    ZuvRtcEngine::initJoinProperty();
    stopSubscribeThread();
    // The loop's state belongs to the working queue; this runs on the joining thread. Queued
    // ahead of the join's answer, and answers of the old connection still on their way are
    // ignored: they must not pass for the new connection's subscription.
    post([](ZuvRtcEngine& e) {
        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
        ++spc.m_subscribeGeneration;
        spc.m_SPCSubscription.reset();
        spc.m_SPCIsSubscribing = false;
        spc.m_subscriptionGivenUp = false;
    });
    // In this mode no thread is started, and ticks have to be driven from outside.
    if (m_manualTicks) return;
    {
        std::lock_guard lock(m_tickMutex);
        // A previous stop leaves the flag true; without this line the new thread would leave its
        // loop at the first wait.
        m_stopTicks = false;
    }
    m_subscribeThread = std::thread([this] { subscribeThreadRunloopMethod(); });
}

void ZUVRTCEngineSPC::doEndEngine()
{
    ZuvRtcEngine::doEndEngine();
    stopSubscribeThread();
    // Raised so that answers sent for before the end are ignored when they arrive and cannot undo
    // the clearing below.
    ++m_publishGeneration;
    ++m_subscribeGeneration;
    m_SPCPublication.reset();
    m_SPCSubscription.reset();
    m_SPCIsPublishing = m_SPCIsSubscribing = false;
    m_cachedPublishEntities.clear();
    m_inFlight.reset();
    m_published.clear();
    m_cachedRemovePublish.clear();
    m_cachedMuteSubscribe.clear();
}

// Returns at once when no thread runs, so repeated calls do nothing. It joins, so it must not be
// called from the tick thread itself.
void ZUVRTCEngineSPC::stopSubscribeThread()
{
    if (!m_subscribeThread.joinable()) return;
    {
        std::lock_guard lock(m_tickMutex);
        // Set under the mutex the loop waits with: otherwise the change could fall between the
        // loop's test of the flag and its sleep, the notice would be missed, and the join would
        // last until the wait runs out.
        m_stopTicks = true;
    }
    m_tickWake.notify_all();
    m_subscribeThread.join();
}

void ZUVRTCEngineSPC::subscribeThreadRunloopMethod()
{
    rtcLog("[subscribeThreadRunloopMethod] in");
    std::unique_lock lock(m_tickMutex);
    // wait_for gives the flag's value: false after a second without a stop, which makes a tick,
    // and true once a stop is asked, which ends the loop. The first tick therefore comes a second
    // after the start.
    while (!m_tickWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopTicks; })) {
        // Released for the tick so that stopSubscribeThread can set the flag meanwhile.
        lock.unlock();
        subscribeTimerReached();
        lock.lock();
    }
}

// Hands the tick to the working queue and returns. If that queue is behind, ticks wait there as
// separate tasks, and each still counts in m_ticks.
void ZUVRTCEngineSPC::subscribeTimerReached()
{
    // Never a strong reference on this thread: the engine must not end here.
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([weak] {
        if (auto self = std::static_pointer_cast<ZUVRTCEngineSPC>(weak.lock())) self->p_checkSubscribe();
    });
}

// ---- subscription loop

api::ZRTCConferenceSubscribeOptions ZUVRTCEngineSPC::subscribeOptions()
{
    api::ZRTCConferenceSubscribeOptions options;
    options.audio = api::ZRTCConferenceAudioSubscriptionConstraints{};
    options.video = api::ZRTCConferenceVideoSubscriptionConstraints{};
    options.enableSinglePc = true;
    return options;
}

// Null when no listed stream has the id. The pointer leads into m_remoteEntities, so it must be
// used before the list changes and looked up again in a later task.
RemoteStreamEntity* ZUVRTCEngineSPC::entityOf(const std::string& streamId)
{
    for (auto& r : m_remoteEntities)
        if (r.stream && r.stream->streamId() == streamId) return &r;
    return nullptr;
}

// isSubscribing covers a stream that was asked for and, since the success answer does not clear
// it, one already in the subscription. A stream without a retry entry may go at once; a refused
// one needs fewer than kPublishAttempts failures and a tick count that has reached notBefore.
bool ZUVRTCEngineSPC::mayRequest(const RemoteStreamEntity& r) const
{
    if (!r.stream || r.isSubscribing || r.shouldBeMuted) return false;
    const auto retry = m_subscribeRetries.find(r.stream->streamId());
    return retry == m_subscribeRetries.end() ||
           (retry->second.failures < kPublishAttempts && m_ticks >= retry->second.notBefore);
}

// One step of the loop, with at most one request outstanding. Without a subscription it opens one
// with a single stream; with one it adds the wanted streams in a batch; with nothing to add it
// sends the waiting removals. m_SPCIsSubscribing is set before each request and cleared by its
// answer or by a reset, so the ticks in between change only m_ticks.
void ZUVRTCEngineSPC::p_checkSubscribe()
{
    requireWorkingQueue("p_checkSubscribe");
    // Counted even when the step ends early, because retry pauses are measured in ticks and must
    // run out while a request is outstanding.
    ++m_ticks;
    if (m_SPCIsSubscribing || m_lifeEnded || m_subscriptionGivenUp) return;
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZUVRTCEngineSPC> weak = spcWeak();
    const std::uint64_t generation = m_subscribeGeneration;
    // Builds the refusal handler for a request from the ids it carried; removal tells
    // p_subscribeRefused which state to restore. The generation is the one at sending, so a
    // refusal that arrives after a reset changes nothing.
    auto refused = [weak, generation](std::vector<std::string> ids, bool removal) {
        return [weak, generation, ids, removal](const api::ZRTCError& error) {
            rtcLog("[p_checkSubscribe] request refused: " + error.message);
            if (auto self = weak.lock())
                self->post([generation, ids, removal](ZuvRtcEngine& e) {
                    auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                    if (generation == spc.m_subscribeGeneration) spc.p_subscribeRefused(ids, removal);
                });
        };
    };
    if (!m_SPCSubscription) {
        // The subscription always starts with one stream, the first wanted one.
        for (auto& r : m_remoteEntities) {
            if (!mayRequest(r)) continue;
            // Both marks are set before the call, so that the answer, however quick, finds them in
            // place.
            m_SPCIsSubscribing = true;
            r.isSubscribing = true;
            const std::string streamId = r.stream->streamId();
            rtcLog("[p_checkSubscribe] start subscribe: " + streamId);
            client->subscribe(
                r.stream, subscribeOptions(),
                [weak, generation, streamId](std::shared_ptr<api::ZRTCConferenceSubscription> sub) {
                    rtcLog("[p_checkSubscribe] start subscribtion finished");
                    auto self = weak.lock();
                    if (!self) return;
                    self->post([generation, streamId, sub](ZuvRtcEngine& e) {
                        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                        if (generation != spc.m_subscribeGeneration) {
                            // A subscription opened for a dropped generation has no place in the
                            // engine's state, so it is stopped rather than left running.
                            if (sub) sub->stop();
                            return;
                        }
                        // Stored before the mark goes: no tick may start a second subscription.
                        spc.m_SPCSubscription = sub;
                        spc.m_SPCIsSubscribing = false;
                        spc.m_subscribeRetries.erase(streamId);
                        spc.m_recoveries.erase(kSubscriptionKey);
                        spc.p_subscribeFinished(streamId);
                    });
                },
                refused({streamId}, false));
            return;
        }
    } else {
        // The three lists run in parallel: entry n of options and of ids belongs to entry n of
        // streams.
        std::vector<std::shared_ptr<api::ZRTCRemoteStream>> streams;
        std::vector<api::ZRTCConferenceSubscribeOptions> options;
        std::vector<std::string> ids;
        for (auto& r : m_remoteEntities) {
            if (!mayRequest(r)) continue;
            r.isSubscribing = true;
            streams.push_back(r.stream);
            ids.push_back(r.stream->streamId());
            options.push_back(subscribeOptions());
        }
        if (!streams.empty()) {
            rtcLog("[p_checkSubscribe] add streams to subscribe: " + idsText(ids));
            m_SPCIsSubscribing = true;
            client->addSubscribeStreamWithSessionId(
                m_SPCSubscription->subscriptionId(), streams, options,
                [weak, generation, ids] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->post([generation, ids](ZuvRtcEngine& e) {
                        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                        if (generation != spc.m_subscribeGeneration) return;
                        spc.m_SPCIsSubscribing = false;
                        rtcLog("[p_checkSubscribe] add finished");
                        for (const auto& id : ids) {
                            // Success wipes the refusal count, so only refusals in a row lead to
                            // giving up.
                            spc.m_subscribeRetries.erase(id);
                            spc.p_subscribeFinished(id);
                        }
                    });
                },
                refused(ids, false));
            return;
        }
    }
    // Reached only when this tick had nothing to add, so additions go before removals.
    if (m_cachedMuteSubscribe.empty()) return;
    std::vector<std::string> ids;
    for (const auto& id : m_cachedMuteSubscribe) {
        // Unmarked as the removal goes out, so that a stream wanted again later passes mayRequest;
        // m_SPCIsSubscribing holds that new request back until the removal is answered. A stream
        // that has left has no entity any more, but its id is still sent.
        if (auto* r = entityOf(id)) r->isSubscribing = false;
        ids.push_back(id);
    }
    m_cachedMuteSubscribe.clear();
    // Without a subscription there is nothing to take streams out of, so the ids just collected
    // are dropped.
    if (!m_SPCSubscription || ids.empty()) return rtcLog("[p_checkSubscribe] subscription is empty or no mute streams");
    rtcLog("[p_checkSubscribe] mute streams: " + idsText(ids));
    m_SPCIsSubscribing = true;
    client->removeSubscribeStreamWithSessionId(
        m_SPCSubscription->subscriptionId(), ids,
        [weak, generation, ids] {
            auto self = weak.lock();
            if (!self) return;
            self->post([generation, ids](ZuvRtcEngine& e) {
                auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                if (generation != spc.m_subscribeGeneration) return;
                spc.m_SPCIsSubscribing = false;
                for (const auto& id : ids) spc.m_subscribeRetries.erase(id);
                rtcLog("[p_checkSubscribe] mute finished");
            });
        },
        refused(ids, true));
}

void ZUVRTCEngineSPC::p_subscribeRefused(const std::vector<std::string>& ids, bool removal)
{
    // The mark goes at once; each stream is asked again after a pause that doubles, and left out
    // after kPublishAttempts refusals in a row.
    m_SPCIsSubscribing = false;
    for (const auto& id : ids) {
        auto& retry = m_subscribeRetries[id];
        ++retry.failures;
        // The shift gives an addition a pause of 1, 2 and 4 ticks after its first, second and
        // third refusal: a first refusal at m_ticks 10 sets notBefore to 11, and a second one at
        // 11 sets it to 13. Capping the shift at 16 bounds the pause at 65536 ticks.
        retry.notBefore = m_ticks + (std::uint64_t(1) << std::min(retry.failures - 1, 16));
        auto* r = entityOf(id);
        if (retry.failures >= kPublishAttempts) {
            rtcLog("[p_checkSubscribe] stream " + id + " refused " + std::to_string(retry.failures) +
                   " times: given up");
            // A stream whose removal is given up still counts as subscribed, since it never left.
            // One whose addition is given up is unmarked, but its failure count keeps mayRequest
            // from asking again until resubscribeRemoteEntity clears the counts.
            if (r) r->isSubscribing = removal;
            continue;
        }
        if (removal) {
            // Still in the subscription: it is taken out again later.
            if (std::find(m_cachedMuteSubscribe.begin(), m_cachedMuteSubscribe.end(), id) ==
                m_cachedMuteSubscribe.end())
                m_cachedMuteSubscribe.push_back(id);
            // The mark came off when the removal was sent; it goes back on so that mayRequest does
            // not add a stream that is still in the subscription.
            if (r) r->isSubscribing = true;
        } else if (r) {
            r->isSubscribing = false;
        }
    }
}

// Does its work in a further queued task and finds the stream again by id, since the entity may
// have left by then. A share is reported through the screen-cast callback with a prefixed user id,
// other streams through callbackSubscriptionState; the views are attached afterwards in both
// cases.
void ZUVRTCEngineSPC::p_subscribeFinished(const std::string& streamId)
{
    post([streamId](ZuvRtcEngine& e) {
        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
        RemoteStreamEntity* r = spc.entityOf(streamId);
        // A stream that left meanwhile was already reported gone.
        if (!r || !r->stream) return;
        const auto& s = *r->stream;
        rtcLog("[p_subscribeFinished] subscribe onSuccess streamid:" + streamId +
               " audio:" + std::to_string(s.hasAudio()) + " video:" + std::to_string(s.hasVideo()) +
               " subscriptionid:" + (spc.m_SPCSubscription ? spc.m_SPCSubscription->subscriptionId() : "") +
               " hasRenderView:" + std::to_string(s.renderView != nullptr));
        if (isShare(s)) {
            if (auto* a = spc.adapter()) {
                const bool muted = s.isVideoMuted();
                a->onRemoteScreenCastStateChanged(kScreenCastPrefix + r->userId, streamId.c_str(), muted ? 0 : 2,
                                                  muted ? 5 : 0, 0);
            }
        } else {
            spc.callbackSubscriptionState(*r);
        }
        spc.nameRecordedTracks();
        spc.attachSubscribedViews(*r);
    });
}

void ZUVRTCEngineSPC::subscribeRemoteEntity(RemoteStreamEntity& entity)
{
    // Never subscribed on its own here: the next tick sends it when it is wanted.
    if (entity.stream) rtcLog("[subscribeRemoteEntity] subscribe stream:" + entity.stream->streamId());
}

// Forgets the stream locally at once and leaves its removal from the subscription to a later tick,
// which needs only the id. An unknown id changes nothing.
void ZUVRTCEngineSPC::removeStream(const std::string& streamId)
{
    requireWorkingQueue("removeStream");
    rtcLog("[removeStream] streamid:" + streamId);
    const auto it = std::find_if(m_remoteEntities.begin(), m_remoteEntities.end(), [&](const RemoteStreamEntity& r) {
        return r.stream && r.stream->streamId() == streamId;
    });
    if (it == m_remoteEntities.end()) return;
    rtcLog("[removeStream] stream found");
    // A copy, because the erase below destroys the listed entity while p_subscribeRemoved still
    // needs its contents.
    RemoteStreamEntity entity = *it;
    entity.shouldBeMuted = true;
    // The id may already be waiting if the video was unsubscribed before the stream left; listed
    // twice, it would be sent twice in one request.
    if (std::find(m_cachedMuteSubscribe.begin(), m_cachedMuteSubscribe.end(), streamId) == m_cachedMuteSubscribe.end())
        m_cachedMuteSubscribe.push_back(streamId);
    entity.stream->setDelegate(nullptr);
    m_remoteEntities.erase(it);
    nameRecordedTracks();
    p_subscribeRemoved(entity);
}

void ZUVRTCEngineSPC::p_subscribeRemoved(const RemoteStreamEntity& entity)
{
    if (!adapter() || !entity.stream) return;
    const auto& s = *entity.stream;
    rtcLog("[p_subscribeRemoved] streamid:" + s.streamId() + " origin:" + s.origin() +
           " type:" + std::to_string(s.source().video));
    // Told as in the other mode: the same meeting service reads it.
    reportStreamRemoved(entity);
}

// The argument is not used: with one subscription a stream cannot be subscribed afresh by itself,
// so the whole subscription is stopped and the streams are unmarked. Nothing is requested from
// here; a later tick opens a new subscription with the first stream that mayRequest lets through.
// Streams with shouldBeMuted set stay out.
void ZUVRTCEngineSPC::resubscribeRemoteEntity(const std::string&)
{
    requireWorkingQueue("resubscribeRemoteEntity");
    rtcLog("[resubscribeRemoteEntity] in");
    // Raised before the subscription is stopped, so answers to requests made on it cannot alter
    // the state of the next one.
    ++m_subscribeGeneration;
    m_SPCIsSubscribing = false;
    if (m_SPCSubscription) m_SPCSubscription->stop();
    m_SPCSubscription.reset();
    // Waiting removals were meant for the subscription just dropped, and refusal counts start
    // again with the new one.
    m_cachedMuteSubscribe.clear();
    m_subscribeRetries.clear();
    m_subscriptionGivenUp = false;
    for (auto& r : m_remoteEntities) r.isSubscribing = false;
}

// Only changes marks; sending is the loop's work. If the stream's removal has already gone out,
// isSubscribing is off and a later tick adds the stream again. If the removal was still waiting,
// isSubscribing is on and no request is needed. The first match ends the search, and shares are
// passed over.
void ZUVRTCEngineSPC::subscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId)
{
    requireWorkingQueue("subscribeRemoteVideoStream");
    rtcLog("[subscribeRemoteVideoStream] userid:" + userId + " deviceid:" + deviceId);
    for (auto& r : m_remoteEntities) {
        if (!r.stream || !r.stream->hasVideo() || r.userId != userId || r.stream->videoDeviceID() != deviceId ||
            isShare(*r.stream))
            continue;
        r.shouldBeMuted = false;
        const std::string streamId = r.stream->streamId();
        rtcLog("[subscribeRemoteVideoStream] stream found and should be unmuted:" + streamId);
        // A removal still waiting is cancelled: the stream stays in the subscription.
        std::erase(m_cachedMuteSubscribe, streamId);
        return;
    }
}

// The stream stays listed and is only queued for removal, so subscribeRemoteVideoStream can bring
// it back. The main stream, shares and streams that carry audio are not queued here.
void ZUVRTCEngineSPC::unsubscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId)
{
    requireWorkingQueue("unsubscribeRemoteVideoStream");
    rtcLog("[unsubscribeRemoteVideoStream] userid:" + userId + " deviceid:" + deviceId);
    if (userId == m_mainStreamUserId && deviceId == m_mainStreamDeviceId)
        return rtcLog("[unsubscribeRemoteVideoStream] same uid and deviceid with main stream");
    for (auto& r : m_remoteEntities) {
        if (!r.stream || !r.stream->hasVideo() || r.userId != userId || r.stream->videoDeviceID() != deviceId ||
            isShare(*r.stream))
            continue;
        const std::string streamId = r.stream->streamId();
        // A removal takes out the whole stream, so dropping the video this way would cut the
        // user's audio too.
        if (r.stream->hasAudio())
            return rtcLog("[unsubscribeRemoteVideoStream] stream found but should not be muted because has audio:" +
                          streamId);
        rtcLog("[unsubscribeRemoteVideoStream] stream found and should be muted:" + streamId);
        // Keeps mayRequest from adding the stream again once the sending of the removal has
        // cleared isSubscribing.
        r.shouldBeMuted = true;
        if (std::find(m_cachedMuteSubscribe.begin(), m_cachedMuteSubscribe.end(), streamId) ==
            m_cachedMuteSubscribe.end())
            m_cachedMuteSubscribe.push_back(streamId);
        return;
    }
}

// ---- publish queue

void ZUVRTCEngineSPC::publishBounded(std::shared_ptr<api::ZRTCLocalStream> stream, api::ZRTCPublishOptions options,
                                     StillWanted wanted, Published done, int attempt)
{
    requireWorkingQueue("publishBounded");
    options.enableSinglePc = true;
    // Even with nothing waiting, a stream goes through the queue, which keeps publish requests to
    // one at a time. The pump below sends it now if it can; if a request is outstanding, the
    // stream waits for a later pump.
    m_cachedPublishEntities.push_back({std::move(stream), std::move(options), std::move(wanted), std::move(done), attempt});
    p_checkCachedPublish();
}

// The pump for local streams. It sends at most one request, either a batch of removals or a single
// stream, and m_SPCIsPublishing blocks it until the answer is in. The answer handlers lead back
// here, directly or through pumpLater, so the queue drains by itself. A call while a request is
// outstanding does nothing but log.
void ZUVRTCEngineSPC::p_checkCachedPublish()
{
    requireWorkingQueue("p_checkCachedPublish");
    rtcLog("[p_checkCachedPublish] in isPublish:" + std::to_string(m_SPCIsPublishing) +
           " publication:" + std::to_string(m_SPCPublication == nullptr));
    if (m_SPCIsPublishing || m_lifeEnded) return;
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZUVRTCEngineSPC> weak = spcWeak();
    const std::uint64_t generation = m_publishGeneration;
    // Removals come first, while a publication exists.
    if (!m_cachedRemovePublish.empty() && m_SPCPublication) {
        std::vector<std::string> ids;
        // The list is emptied as it is sent, so ids added meanwhile wait for the next batch; a
        // refusal puts its own ids back.
        ids.swap(m_cachedRemovePublish);
        rtcLog("[p_checkCachedPublish] has cached remove publish streamId:" + idsText(ids) +
               " publicationId:" + m_SPCPublication->publicationId());
        m_SPCIsPublishing = true;
        client->removePublishStreamWithSessionId(
            m_SPCPublication->publicationId(), ids,
            [weak, generation, ids] {
                if (auto self = weak.lock())
                    self->post([generation, ids](ZuvRtcEngine& e) {
                        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                        if (generation != spc.m_publishGeneration) return;
                        spc.m_SPCIsPublishing = false;
                        for (const auto& id : ids) spc.m_removeFailures.erase(id);
                        spc.p_checkCachedPublish();
                    });
            },
            [weak, generation, ids](const api::ZRTCError& error) {
                rtcLog("[p_checkCachedPublish] removal refused: " + error.message);
                if (auto self = weak.lock())
                    self->post([generation, ids](ZuvRtcEngine& e) {
                        auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                        if (generation != spc.m_publishGeneration) return;
                        spc.m_SPCIsPublishing = false;
                        // The batch waits as long as its most refused id needs: two ids on their
                        // first and third refusal, both below the limit, give 3 and so four times
                        // publishRetryDelay. If each id was given up, it stays 0 and pumpLater
                        // goes on at once.
                        int most = 0;
                        for (const auto& id : ids) {
                            const int failures = ++spc.m_removeFailures[id];
                            if (failures >= kPublishAttempts) {
                                rtcLog("[p_checkCachedPublish] removal of " + id + " given up");
                                spc.m_removeFailures.erase(id);
                                continue;
                            }
                            most = std::max(most, failures);
                            spc.m_cachedRemovePublish.push_back(id);
                        }
                        spc.pumpLater(most);
                    });
            });
        return;
    }
    // Unwanted entries are skipped without a call of their done. The first wanted one is sent and
    // ends the loop, so those behind it keep their places.
    while (!m_cachedPublishEntities.empty()) {
        Queued item = std::move(m_cachedPublishEntities.front());
        m_cachedPublishEntities.pop_front();
        rtcLog("[p_checkCachedPublish] has cached entity:" + (item.stream ? item.stream->streamId() : ""));
        // Released or unwanted meanwhile (a share stopped before its turn): dropped unsent.
        if (!item.stream || !item.wanted(*this)) continue;
        m_SPCIsPublishing = true;
        // Copied out because the item itself moves into m_inFlight, where the answer's handler
        // picks it up together with its wanted and done.
        auto stream = item.stream;
        auto options = item.options;
        m_inFlight = std::move(item);
        auto refused = [weak, generation](const api::ZRTCError& error) {
            rtcLog("[p_checkCachedPublish] publish refused: " + error.message);
            if (auto self = weak.lock())
                self->post([generation](ZuvRtcEngine& e) {
                    auto& spc = static_cast<ZUVRTCEngineSPC&>(e);
                    // After a drop, m_inFlight may already hold a stream sent later; a late
                    // refusal must not be counted against that one.
                    if (generation != spc.m_publishGeneration || !spc.m_inFlight) return;
                    Queued failed = std::move(*spc.m_inFlight);
                    spc.m_inFlight.reset();
                    spc.m_SPCIsPublishing = false;
                    spc.p_publishRefused(std::move(failed));
                });
        };
        // Serves both calls below. publish hands over the new publication, while an addition to
        // the existing one passes null, which leaves m_SPCPublication as it is. A publication that
        // arrives for an engine already gone or for a dropped generation is stopped, since it
        // would not be stored anywhere.
        auto added = [weak, generation](std::shared_ptr<api::ZRTCConferencePublication> publication) {
            auto self = std::static_pointer_cast<ZUVRTCEngineSPC>(weak.lock());
            if (!self) {
                if (publication) publication->stop();
                return;
            }
            // Held until it has run: this may be the last reference to an engine ending now, and
            // the publication must still be stopped.
            ZUVRTCManager::shareInstance()->engineWorkingQueue().post([self, generation, publication] {
                ZUVRTCEngineSPC& spc = *self;
                if (generation != spc.m_publishGeneration || !spc.m_inFlight) {
                    if (publication) publication->stop();
                    return;
                }
                // Stored before the mark goes: no pump may start a second publication.
                if (publication) {
                    spc.m_SPCPublication = publication;
                    publication->setDelegate(spc.shared_from_this());
                }
                spc.m_SPCIsPublishing = false;
                spc.m_recoveries.erase(kPublicationKey);
                // Taken out before p_publishEntityFinished runs, because that ends in another
                // pump, which may fill m_inFlight with the next stream.
                Queued done = std::move(*spc.m_inFlight);
                spc.m_inFlight.reset();
                spc.p_publishEntityFinished(std::move(done));
            });
        };
        // The first stream accepted opens the publication; later ones join it under its id.
        if (m_SPCPublication)
            client->addPublishStreamWithSessionId(
                m_SPCPublication->publicationId(), {stream}, {options}, [added] { added(nullptr); }, refused);
        else
            client->publish(stream, options, added, refused);
        return;
    }
}

// Doubles the wait with each refusal: 1, 2 and 3 failures give one, two and four times
// publishRetryDelay, and 0 pumps at once. The wait reserves nothing, so another pump in the
// meantime may send the head of the queue sooner. The weak pointer lets the engine end while the
// delayed task is pending.
void ZUVRTCEngineSPC::pumpLater(int failures)
{
    if (failures <= 0) return p_checkCachedPublish();
    std::weak_ptr<ZUVRTCEngineSPC> weak = spcWeak();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postDelayed(
        publishRetryDelay * (1 << std::min(failures - 1, 16)), [weak] {
            if (auto self = weak.lock()) self->p_checkCachedPublish();
        });
}

// Decides what becomes of a refused stream: dropped when no longer wanted, reported through done
// with a null publication when its attempts are used up, otherwise queued again. Each way leads
// back to the pump, so one failing stream does not block those behind it for good.
void ZUVRTCEngineSPC::p_publishRefused(Queued item)
{
    if (!item.wanted(*this)) return p_checkCachedPublish();
    if (item.attempt >= kPublishAttempts) {
        // Refused for good: the stream's own failure path clears its marks and tells the user.
        rtcLog("[p_checkCachedPublish] stream " + item.stream->streamId() + " given up");
        item.done(*this, nullptr);
        return p_checkCachedPublish();
    }
    // attempt numbers the try just refused, so its old value is also the count of refusals: a
    // stream refused on attempt 1 waits for one failure and goes out next as attempt 2.
    const int failures = item.attempt++;
    // Put back in front, so that streams keep the order in which they were queued.
    m_cachedPublishEntities.push_front(std::move(item));
    pumpLater(failures);
}

void ZUVRTCEngineSPC::p_publishEntityFinished(Queued item)
{
    rtcLog("[p_publishEntityFinished] in");
    // With the adapter gone, nothing is recorded and the queue is not pumped further.
    if (!adapter()) return;
    if (!item.wanted(*this)) {
        // Unpublished while its addition was outstanding: taken out again.
        rtcLog("[p_publishEntityFinished] video entity has already been removed");
        m_cachedRemovePublish.push_back(item.stream->streamId());
    } else {
        // Recorded before done runs, so that a withdrawal made from within done finds the stream
        // here and queues its removal. The record also keeps wanted and done for a later
        // republish.
        m_published.push_back(item);
        item.done(*this, m_SPCPublication);
        nameRecordedTracks();
    }
    p_checkCachedPublish();
}

// Takes one stream out while the shared publication goes on for the others. Where the stream
// stands decides how: a waiting one leaves the queue, an accepted one gets a removal request, and
// one in flight is left to p_publishEntityFinished. done is not called for what is dropped here.
void ZUVRTCEngineSPC::withdrawPublication(LocalStreamEntity& entity)
{
    entity.publication.reset();
    if (!entity.stream) return;
    const auto stream = entity.stream;
    auto same = [&](const Queued& q) { return q.stream == stream; };
    // Not sent yet: it simply leaves the queue.
    std::erase_if(m_cachedPublishEntities, same);
    // A change in size shows that the publication had accepted the stream; only then is there
    // something to remove.
    const auto before = m_published.size();
    std::erase_if(m_published, same);
    if (m_published.size() != before) m_cachedRemovePublish.push_back(stream->streamId());
    // One in flight is taken out when its answer comes (it is no longer wanted then).
    p_checkCachedPublish();
}

// Stops the publication and gives back the streams it carried or was to carry: the one in flight
// first, then the accepted ones, then those waiting. No done is called here. The engine's own
// lists are empty afterwards, so the caller alone decides which streams are queued again or
// reported.
std::vector<ZUVRTCEngineSPC::Queued> ZUVRTCEngineSPC::dropPublication()
{
    // Answers still on their way belong to the dropped publication and are ignored.
    ++m_publishGeneration;
    if (m_SPCPublication) m_SPCPublication->stop();
    m_SPCPublication.reset();
    // No entity may keep a handle on the stopped publication; done is given the new one when a
    // stream is accepted again.
    for (auto* entity : {&m_localMixedEntity, &m_localAudioEntity, &m_localShareEntity, &m_whiteboardShareEntity})
        entity->publication.reset();
    for (auto& v : m_videoEntities) v.publication.reset();
    m_SPCIsPublishing = false;
    std::vector<Queued> all;
    if (m_inFlight) all.push_back(std::move(*m_inFlight));
    m_inFlight.reset();
    for (auto& q : m_published) all.push_back(std::move(q));
    for (auto& q : m_cachedPublishEntities) all.push_back(std::move(q));
    m_published.clear();
    m_cachedPublishEntities.clear();
    // Waiting removals and their refusal counts lose their meaning, because those streams went
    // with the publication.
    m_cachedRemovePublish.clear();
    m_removeFailures.clear();
    return all;
}

// Local streams share one publication, so renewing one of them means dropping it and queuing them
// afresh. The order of the take calls is the order of sending, and the first stream accepted opens
// the new publication. Streams that take is not called for, such as a share no longer marked as
// published, are not sent again.
void ZUVRTCEngineSPC::p_republishAllStream()
{
    requireWorkingQueue("p_republishAllStream");
    rtcLog("[p_republishAllStream] is publishing share: " + std::to_string(m_isPublishScreenshare));
    std::vector<Queued> all = dropPublication();
    // The new publication carries the share first, then the audio and the cameras, or the mixed
    // stream; the whiteboard too, which would otherwise stay marked shared but unsent.
    auto take = [&](const std::shared_ptr<api::ZRTCLocalStream>& stream) {
        if (!stream) return;
        for (auto& q : all) {
            if (q.stream != stream || !q.wanted) continue;
            Queued again = std::move(q);
            // A moved-from std::function is left in an unspecified state; set to null, it makes
            // the test above skip this entry for certain.
            q.wanted = nullptr;
            // With the new publication the stream gets its full number of attempts again.
            again.attempt = 1;
            if (again.wanted(*this)) m_cachedPublishEntities.push_back(std::move(again));
            return;
        }
    };
    if (m_isPublishScreenshare) take(m_localShareEntity.stream);
    bool mixedQueued = false;
    if (m_isSplitStreamMode) {
        take(m_localAudioEntity.stream);
        for (const auto& v : m_videoEntities) take(v.stream);
    } else {
        // Growth of the queue shows that the mixed stream was found and is still wanted. If it was
        // not, publishMixedStream takes over below, once the pump has started on what is queued.
        const auto before = m_cachedPublishEntities.size();
        take(m_localMixedEntity.stream);
        mixedQueued = m_cachedPublishEntities.size() != before;
    }
    if (m_isPublishWhiteboardShare) take(m_whiteboardShareEntity.stream);
    p_checkCachedPublish();
    if (!m_isSplitStreamMode && !mixedQueued) {
        m_isMixPublishing = false;
        publishMixedStream();
    }
}

// The audio cannot be republished by itself here; the other streams of the publication are renewed
// with it.
void ZUVRTCEngineSPC::republishLocalAudioStream()
{
    p_republishAllStream();
}

// The argument makes no difference, because the whole publication is renewed in any case.
void ZUVRTCEngineSPC::republishLocalVideoStream(const std::string&)
{
    p_republishAllStream();
}

void ZUVRTCEngineSPC::republishMixedStream()
{
    requireWorkingQueue("republishMixedStream");
    // Going on would drop the publish request that is still under way and start it again.
    if (m_isMixPublishing) return rtcLog("[republishMixedStream] return because is publishing");
    p_republishAllStream();
}

void ZUVRTCEngineSPC::republishShareStream()
{
    requireWorkingQueue("republishShareStream");
    // Without the right to publish, the share is stopped and the publication is not renewed.
    if (!hasPublishPermission()) return (void)stopPublishScreen();
    p_republishAllStream();
}

void ZUVRTCEngineSPC::stopAllpublishDuetoPermission()
{
    ZuvRtcEngine::stopAllpublishDuetoPermission();
    // Nothing waiting may go out any more but the whiteboard, which goes on without the right;
    // the removals still do, so nothing stays sent.
    const auto board = m_whiteboardShareEntity.stream;
    // Without a whiteboard stream the whole queue is cleared. The stream in flight is not touched
    // here: its wanted is asked when the answer comes.
    std::erase_if(m_cachedPublishEntities, [&](const Queued& q) { return !board || q.stream != board; });
}

// ---- recovery

std::string ZUVRTCEngineSPC::recoveryKey(const std::string& sessionId, const std::string& streamId) const
{
    // Streams in the shared connection get the same key, so trouble reported for several of them
    // meets in one recovery rather than one per stream. A session id that matches neither
    // connection falls back on the stream id.
    if (m_SPCPublication && sessionId == m_SPCPublication->publicationId()) return kPublicationKey;
    if (m_SPCSubscription && sessionId == m_SPCSubscription->subscriptionId()) return kSubscriptionKey;
    return streamId;
}

// kPublicationKey, or the id of one of the local streams tested here, concerns the publication;
// any other key is taken for the subscription. giveUp chooses between setting the whole connection
// up again and reporting it as lost.
void ZUVRTCEngineSPC::p_recover(const std::string& key, bool giveUp)
{
    auto local = [&](const LocalStreamEntity& e) { return e.stream && e.stream->streamId() == key; };
    bool isLocal = key == kPublicationKey || local(m_localAudioEntity) || local(m_localMixedEntity) ||
                   local(m_localShareEntity) ||
                   std::any_of(m_videoEntities.begin(), m_videoEntities.end(), local);
    if (isLocal) {
        if (!giveUp) {
            rtcLog("[p_recover] republish local audio");
            return p_republishAllStream();
        }
        // The publication keeps failing: every stream in it is told its real outcome.
        rtcLog("[p_recover] single publication given up");
        bool told = false;
        // Raised only while the done callbacks in this loop run.
        m_publicationLost = true;
        // The loop walks the returned list and not the engine's queues, so a done that queues or
        // withdraws a stream does not disturb it.
        for (auto& q : dropPublication()) {
            if (!q.wanted || !q.wanted(*this)) continue;
            told = true;
            q.done(*this, nullptr);
        }
        m_publicationLost = false;
        // One error covers all the streams told above, and none is sent when no stream was still
        // wanted.
        if (told && adapter()) adapter()->onError(kLocalVideoGivenUp, "media");
        return;
    }
    m_SPCIsSubscribing = false;
    if (giveUp) {
        rtcLog("[p_recover] single subscription given up");
        resubscribeRemoteEntity({});
        // Must follow the reset, which clears this flag. While it is set, p_checkSubscribe only
        // counts ticks; another resubscribeRemoteEntity or a new join lifts it.
        m_subscriptionGivenUp = true;
        // Every remote stream went with the one subscription: told once, without a name.
        if (auto* a = adapter()) {
            // Shares and streams without video get no report of their own here.
            for (const auto& r : m_remoteEntities)
                if (r.stream && r.stream->hasVideo() && r.stream->source().video != 2)
                    a->onRemoteVideoStateChanged(r.userId, r.stream->streamId().c_str(), r.stream->videoDeviceID(), 4, 0, 0);
            a->onError(kRemoteVideoGivenUp, "");
        }
        return;
    }
    // Only clears the way: the new subscription is opened by the next tick that finds a stream
    // mayRequest allows.
    resubscribeRemoteEntity({});
}

}  // namespace zuv::rtc::native
