#pragma once

// The engine kind that carries all media over one publication and one subscription, each on one
// peer connection. Local streams are never published one by one: a queue adds them to (or takes
// them out of) the one publication, one request at a time. Remote streams are only marked wanted
// or unwanted; a loop on "engine.working", ticked once a second from the engine's subscribe
// thread, starts the subscription with one stream, adds the wanted ones in one batch and takes the
// unwanted ones out. A refused request clears its mark and is tried again a bounded number of
// times, after pauses that double.

#include <condition_variable>
#include <deque>
#include <thread>

#include "InstallRtcEngine.h"
#include "ZuvRtcEngine.h"

namespace zuv::rtc::native {

class ZUVRTCEngineSPC : public ZuvRtcEngine {
public:
    ZUVRTCEngineSPC() = default;
    ~ZUVRTCEngineSPC() override;

    // Tests tick the loop by hand: no subscribe thread is started at the join.
    void setManualTicks(bool manual) { m_manualTicks = manual; }

    // ---- subscription loop
    void subscribeThreadRunloopMethod();
    void subscribeTimerReached();
    void p_checkSubscribe();
    void subscribeRemoteEntity(RemoteStreamEntity& entity) override;
    void removeStream(const std::string& streamId) override;
    void resubscribeRemoteEntity(const std::string& streamId) override;
    void subscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) override;
    void unsubscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId) override;

    // ---- publish queue
    void p_checkCachedPublish();
    void p_republishAllStream();
    void republishLocalAudioStream() override;
    void republishLocalVideoStream(const std::string& streamId) override;
    void republishMixedStream() override;
    void republishShareStream() override;
    void stopAllpublishDuetoPermission() override;

    // ---- state, read on engine.working (tests)
    bool SPCIsPublishing() const { return m_SPCIsPublishing; }
    bool SPCIsSubscribing() const { return m_SPCIsSubscribing; }
    std::shared_ptr<api::ZRTCConferencePublication> SPCPublication() const { return m_SPCPublication; }
    std::shared_ptr<api::ZRTCConferenceSubscription> SPCSubscription() const { return m_SPCSubscription; }
    const std::vector<std::string>& cachedRemovePublish() const { return m_cachedRemovePublish; }
    const std::vector<std::string>& cachedMuteSubscribe() const { return m_cachedMuteSubscribe; }
    bool subscribeThreadRunning() const { return m_subscribeThread.joinable(); }

protected:
    void initJoinProperty() override;
    void doEndEngine() override;
    void publishBounded(std::shared_ptr<api::ZRTCLocalStream> stream, api::ZRTCPublishOptions options,
                        StillWanted wanted, Published done, int attempt) override;
    void withdrawPublication(LocalStreamEntity& entity) override;
    void p_recover(const std::string& key, bool giveUp) override;
    std::string recoveryKey(const std::string& sessionId, const std::string& streamId) const override;

private:
    // A local stream queued for, sent to or part of the publication.
    struct Queued {
        std::shared_ptr<api::ZRTCLocalStream> stream;
        api::ZRTCPublishOptions options;
        StillWanted wanted;
        Published done;
        int attempt = 1;
    };
    // Failures in a row of one remote stream's requests, and the tick before which it waits.
    struct Retry {
        int failures = 0;
        std::uint64_t notBefore = 0;
    };

    void p_publishEntityFinished(Queued item);
    void p_publishRefused(Queued item);
    void p_subscribeFinished(const std::string& streamId);
    void p_subscribeRemoved(const RemoteStreamEntity& entity);
    void p_subscribeRefused(const std::vector<std::string>& streamIds, bool removal);
    void pumpLater(int failures);
    // Stops and forgets the publication; returns every stream it carried, sent or waiting.
    std::vector<Queued> dropPublication();
    void stopSubscribeThread();
    std::weak_ptr<ZUVRTCEngineSPC> spcWeak()
    {
        return std::static_pointer_cast<ZUVRTCEngineSPC>(weak_from_this().lock());
    }
    RemoteStreamEntity* entityOf(const std::string& streamId);
    bool mayRequest(const RemoteStreamEntity& entity) const;
    static api::ZRTCConferenceSubscribeOptions subscribeOptions();

    // Publish queue (engine.working).
    std::deque<Queued> m_cachedPublishEntities;
    std::optional<Queued> m_inFlight;
    std::vector<Queued> m_published;
    std::vector<std::string> m_cachedRemovePublish;
    std::map<std::string, int> m_removeFailures;
    std::shared_ptr<api::ZRTCConferencePublication> m_SPCPublication;
    bool m_SPCIsPublishing = false;
    std::uint64_t m_publishGeneration = 0;  // answers of a publication since dropped are ignored

    // Subscription loop (engine.working).
    std::shared_ptr<api::ZRTCConferenceSubscription> m_SPCSubscription;
    bool m_SPCIsSubscribing = false;
    bool m_subscriptionGivenUp = false;
    std::vector<std::string> m_cachedMuteSubscribe;
    std::map<std::string, Retry> m_subscribeRetries;
    std::uint64_t m_ticks = 0;
    std::uint64_t m_subscribeGeneration = 0;

    // The subscribe thread only ticks; its work runs on engine.working.
    bool m_manualTicks = false;
    std::thread m_subscribeThread;
    std::mutex m_tickMutex;
    std::condition_variable m_tickWake;
    bool m_stopTicks = false;
};

}  // namespace zuv::rtc::native
