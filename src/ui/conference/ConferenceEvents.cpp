// The conference manager's SDK event handlers. They run on the thread that raises the event (for
// engine events "webrtc.callback"): everything they need of the SDK records is read there, and the
// hubs, the application data and the wrapper listeners are reached on the main thread, in event order,
// unless the meeting was reset since the event came (onMain).

#include <ApplyJoinService.h>
#include <ChatService.h>
#include <QMeetingService.h>
#include <QUIService.h>
#include <RecordService.h>
#include <RosterService.h>

#include <QJsonDocument>
#include <QLocale>

#include "AppConfig.h"
#include "AppData.h"
#include "ConferenceManager.h"
#include "ConferenceText.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/MacWidgetHelper.h"
#include "util/MeetingSession.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// A video record of the conference manager's own, one per wrapper listener and call.
class UserVideoCopy : public ZUVSDK::IUserVideo {
public:
    UserVideoCopy(std::wstring userId, std::wstring deviceId, int status, int type, int count)
        : m_userId(std::move(userId)),
          m_deviceId(std::move(deviceId)),
          m_status(status),
          m_type(type),
          m_count(count)
    {
    }
    // Reads all five values at once and copies the texts, so the source record can be deleted as
    // soon as the constructor is done. fanOutVideo relies on that.
    explicit UserVideoCopy(ZUVSDK::IUserVideo& from)
        : UserVideoCopy(wideOrEmpty(from.getUserId()), wideOrEmpty(from.getDeviceId()), from.getVideoStatus(),
                        from.getVideoType(), from.getVideoCount())
    {
    }
    // The pointer leads into this copy and dies with it. A listener that needs the text after its
    // call must copy it.
    const wchar_t* getUserId() override { return m_userId.c_str(); }
    const wchar_t* getDeviceId() override { return m_deviceId.c_str(); }
    int getVideoStatus() override { return m_status; }
    int getVideoType() override { return m_type; }
    int getVideoCount() override { return m_count; }

private:
    std::wstring m_userId;
    std::wstring m_deviceId;
    int m_status;
    int m_type;
    int m_count;
};

// Shows a vector of strings through the SDK's list interface. The pointers from item() lead into
// strings this object owns, so they end with it, and an index out of range gives null.
class WideTextList : public ZUVSDK::IList<wchar_t*> {
public:
    explicit WideTextList(std::vector<std::wstring> items) : m_items(std::move(items)) {}
    int count() override { return static_cast<int>(m_items.size()); }
    wchar_t* item(int index) override
    {
        return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)].data() : nullptr;
    }

private:
    std::vector<std::wstring> m_items;
};

// Both a missing track list and an empty one mean that the camera is off.
bool hasCameraTrack(ZUVSDK::IParticipantInfo& record)
{
    ZUVSDK::IList<ZUVSDK::ITrackInfo*>* tracks = record.getTrackList(ZUVSDK::TRACK_CAMERA);
    return tracks && tracks->count() > 0;
}

// Uses as few digits as will read back to the same value: 0.5 is logged as 0.5 and not as
// 0.500000.
QString shortest(float value)
{
    return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
}

EventProperty meetingProperty()
{
    return {SensorsDataInMeeting::meeting_id_key, SensorsDataInMeeting::meeting_id, EVENT_VALUE_STRING};
}

}  // namespace

// The handlers below call this from inside onMain or onMainAnySession, so the listeners are
// reached on the main thread. A new handler must do the same and not call it straight from the
// event. The body is defined here, so other source files cannot instantiate it.
template <class Fn>
void ConferenceManager::fanOut(Fn&& fn)
{
    m_wrapperListeners.notify(std::forward<Fn>(fn));
}

void ConferenceManager::addSDKWrapperEventListener(ISDKMeetingEventWrapper* listener)
{
    m_wrapperListeners.addSink(listener);
}

void ConferenceManager::removeSDKWrapperEventListener(ISDKMeetingEventWrapper* listener)
{
    m_wrapperListeners.removeSink(listener);
}

// The maker runs in onUserLeft on the thread that raises the event, not on the main thread,
// because it needs the SDK record while that still exists.
void ConferenceManager::setParticipantJsonMaker(
    std::function<bool(ZUVSDK::IParticipantInfo*, QJsonObject&)> maker)
{
    m_participantJson = std::move(maker);
}

// --- meeting, share, recording, live, chat and sync events ------------------------------------------

void ConferenceManager::onMeetingStatusChanged(ZUVSDK::MeetingStatus status, const char* message, int code)
{
    // Asked for on the event's thread, like the rest of the SDK's data, and carried over as a
    // plain value. Without tenant information D3D drawing counts as on.
    ZUVSDK::ITenantInfo* info = tenant();
    const bool render = info ? info->isD3drender() : true;
    onMain([status, text = fromUtf8(message), code, render] {
        // Set before the hub speaks, so whoever reacts to the new status already finds the drawing
        // choice in the configuration.
        Singleton<AppConfig>::instance()->setUseD3DRender(render ? 1 : 0);
        if (QMeetingService* hub = QMeetingService::getInstance())
            hub->notifyMeetingStatusChanged(status, text, code);
    });
}

void ConferenceManager::onMeetingError(int code, const char* message)
{
    onMain([code, text = fromUtf8(message)] {
        if (QMeetingService* hub = QMeetingService::getInstance()) hub->notifyMeetingError(code, text);
    });
}

void ConferenceManager::onRoomModeChanged(const char* mode, bool forced)
{
    // Stored at once and not through onMain, so it already holds before the hub's signal goes out.
    m_roomModeLocked = forced;
    // "class" gives 2; every other text, and null, gives 1. The null test must stay in front,
    // since building a std::string from null is undefined.
    const int value = mode && std::string(mode) == "class" ? 2 : 1;
    onMain([value, forced] {
        if (QMeetingService* hub = QMeetingService::getInstance())
            emit hub->sgnRoomModeChanged(value, forced);
    });
}

void ConferenceManager::onDisplayModeChanged(ZUVSDK::DisplayMode mode)
{
    outputLog(2, QStringLiteral("[%1]:mode:%2.").arg(QStringLiteral("onDisplayModeChanged")).arg(mode));
    onMain([mode] {
        // Written before the signal, so that slots reading the application data see the new mode.
        Singleton<AppData>::instance()->displayMode = mode;
        if (QUIService* hub = QUIService::getInstance()) emit hub->SgnDisplayModeChanged(mode);
    });
}

void ConferenceManager::onSharingStatusChanged(ZUVSDK::SharingStatus status, const wchar_t* userId)
{
    // A change of sharing ends the video pin. It is cleared right here, so that an active-speaker
    // event that follows closely is not held back by a pin from before the change.
    m_videoLocked = false;
    onMain([status, user = fromWide(userId)] {
        if (QMeetingService* hub = QMeetingService::getInstance())
            hub->notifySharingStatusChanged(status, user);
    });
}

void ConferenceManager::onComputerSoundShareStatus(bool on)
{
    onMain([on] {
        if (QMeetingService* hub = QMeetingService::getInstance()) emit hub->PCSoundStatusChanged(on);
    });
}

void ConferenceManager::onRecordingStatus(bool self, ZUVSDK::RecordingStatus status)
{
    onMain([self, status] {
        if (RecordService* hub = RecordService::getInstance()) hub->setIsLocalRecording(self, status);
    });
}

void ConferenceManager::onCloudRecordingStatus(bool, ZUVSDK::RecordingStatus status)
{
    // Only the start status means that the cloud recording runs; any other status switches the
    // flag off. Whose recording it is does not matter here.
    onMain([on = status == ZUVSDK::Recording_Start] {
        if (RecordService* hub = RecordService::getInstance()) hub->setIsCloudRecording(on);
    });
}

void ConferenceManager::onRecordPrivilegeChanged(bool allowed)
{
    // A host does not pass the change on; RecordService hears of it only on the other
    // participants' clients.
    if (isSelfHost()) return;
    onMain([allowed] {
        if (RecordService* hub = RecordService::getInstance()) hub->onRecordPrivilegeChanged(allowed);
    });
}

void ConferenceManager::onLiveStatusChange(ZUVSDK::LiveStatus status)
{
    onMain([status] {
        if (QMeetingService* hub = QMeetingService::getInstance()) emit hub->liveStatusChanged(status);
    });
}

void ConferenceManager::onLiveStreamStatusChanged(ZUVSDK::LiveStreamStatus status)
{
    onMain([status] {
        // As with the display mode, the stored state changes first and the signal follows.
        Singleton<AppData>::instance()->customizedShareState = status;
        if (QMeetingService* hub = QMeetingService::getInstance()) emit hub->liveStreamStatusChanged(status);
    });
}

void ConferenceManager::onChatStautsChangedNotification(ZUVSDK::tagChatStatus* status)
{
    if (!status) return;
    // The structure is copied because the SDK's pointer is not relied on after the event returns.
    // The lambda is mutable since the hub takes a pointer it could write through.
    onMain([copy = *status]() mutable {
        if (RosterService* hub = RosterService::getInstance()) hub->notifyChatroomMuteStatusChanged(&copy);
    });
}

void ConferenceManager::onChatResetNotification(const char* groupId, const char* conversationId)
{
    if (!groupId || !conversationId) return;
    onMain([first = fromUtf8(groupId), second = fromUtf8(conversationId)] {
        if (ChatService* hub = ChatService::getInstance()) hub->notifyToResetChatroom(first, second);
    });
}

void ConferenceManager::onSnapFileReceived(const wchar_t* first, const wchar_t* second)
{
    if (!first || !second) return;
    onMain([this, a = std::wstring(first), b = std::wstring(second)] {
        fanOut([&](ISDKMeetingEventWrapper* sink) { sink->onSnapFileReceived(a.c_str(), b.c_str()); });
    });
}

void ConferenceManager::onSyncDataReceived(const wchar_t* first, const wchar_t* second)
{
    // wideOrEmpty makes null and empty text alike, so two flags remember which arguments were
    // null. With a null first and "x" as second, the listeners get null and "x", just as the SDK
    // sent them.
    onMain([this, a = wideOrEmpty(first), b = wideOrEmpty(second), hasA = first != nullptr,
            hasB = second != nullptr] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            sink->onSyncDataReceived(hasA ? a.c_str() : nullptr, hasB ? b.c_str() : nullptr);
        });
    });
}

void ConferenceManager::onTextMessageReceived(const wchar_t* sender, const wchar_t* message)
{
    if (!sender || !message) return;
    onMain([from = fromWide(sender), text = fromWide(message)] {
        if (QMeetingService* hub = QMeetingService::getInstance()) emit hub->textMessageReceived(from, text);
    });
}

// --- participant events -----------------------------------------------------------------------------

void ConferenceManager::onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* userId,
                                   const wchar_t*)
{
    // The list and the last argument are not used; the id alone leads to the record. A user whose
    // record cannot be found reaches neither the roster nor the listeners.
    if (!isInMeeting() || !userId) return;
    ZUVSDK::IParticipantInfo* p = recordOf(userId);
    if (!p) return;
    // The record is read here, while the controller still holds it.
    struct Joined {
        // Holds only copies, so it can cross to the main thread without the SDK record. The braces
        // that follow fill the members by position: a member added or moved here needs the same
        // change there. audioOn is the reverse of what the SDK reports, so a muted user arrives
        // with false.
        QString meetingUid, userId, participantId, thirdPartyUid, userName;
        bool onStage, authorized, whiteMute, blackMute, audioOn, videoOn, handUp;
        int reward, osType;
        quint64 joinTime;
        bool host, myself, sip;
    } j{fromWide(p->getMeetingUid()),
        fromWide(p->getUserId()),
        fromWide(p->getParticipantId()),
        fromWide(p->getThirdPartyUid()),
        fromWide(p->getUserName()),
        p->isOnStage(),
        p->isAuthorized(),
        p->isWhiteMute(),
        p->isBlackMute(),
        !p->isAudioMuted(),
        hasCameraTrack(*p),
        p->isHandUp(),
        p->getReward(),
        p->getOsType(),
        static_cast<quint64>(p->getJoinTime()),
        p->isHost(),
        p->isMyself(),
        p->isSipUser()};
    onMain([j] {
        // The host does not pass through admission, so a joining host is not reported to it.
        if (!j.host)
            if (ApplyJoinService* admission = ApplyJoinService::getInstance())
                admission->notifyUserJoined(j.meetingUid, j.userId, j.userName);
        // Again a long list by position, with several neighbours of the same type, where a swap
        // would still compile.
        auto record = QSharedPointer<StudentInfo>::create(
            j.meetingUid, j.userId, j.participantId, j.thirdPartyUid, j.userName, j.onStage, j.authorized,
            j.whiteMute, j.blackMute, j.audioOn, j.videoOn, j.handUp, j.reward, j.osType, j.joinTime, j.host,
            j.myself, j.sip);
        if (RosterService* roster = RosterService::getInstance()) roster->notifyUserJoined(record);
        MacWidgetHelper::notifyParticipantNumberChanged();
    });
    // After the roster: the video area reads the participant it makes a tile for.
    onMain([this, id = wideOrEmpty(userId)] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            // Listeners get an empty list and a null last argument and must look the user up by
            // id. The list is made anew for each one, because the parameter is a reference it may
            // change.
            std::vector<ZUVSDK::IParticipantInfo*> none;
            sink->onUserJoin(none, id.c_str(), nullptr);
        });
    });
}

void ConferenceManager::onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* userId,
                                   const wchar_t*)
{
    if (!isInMeeting() || !userId) return;
    const QString id = fromWide(userId);
    struct Left {
        // Stays false when the controller no longer has the record. The departure is still
        // announced then, with nothing but the id.
        bool known = false;
        QString participantId, userName, meetingUid, thirdPartyUid, avatarUrl, json;
        int reward = 0;
        bool host = false, onStage = false, authorized = false;
    } l;
    ZUVSDK::IParticipantInfo* p = recordOf(userId);
    if (p) {
        // Filled by position too; the empty text keeps the place of the JSON, which is added
        // below.
        l = Left{true,
                 fromWide(p->getParticipantId()),
                 fromWide(p->getUserName()),
                 fromWide(p->getMeetingUid()),
                 fromWide(p->getThirdPartyUid()),
                 fromWide(p->getAvatarUrl()),
                 QString(),
                 p->getReward(),
                 p->isHost(),
                 p->isOnStage(),
                 p->isAuthorized()};
        QJsonObject object;
        // The text stays empty when no maker is set or the maker returns false.
        if (m_participantJson && m_participantJson(p, object))
            l.json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    onMain([id, l] {
        // Built from the id alone, so the roster can be told of the departure even for a user
        // without a record; the details follow only if they could be read.
        auto record = QSharedPointer<StudentInfo>::create(id, id, QString());
        record->userId = id;
        if (l.known) {
            // Needs the meeting uid, so admission hears of the departure only for a user whose
            // record was found.
            if (ApplyJoinService* admission = ApplyJoinService::getInstance())
                admission->notifyUserOffline(l.meetingUid);
            record->participantId = l.participantId;
            record->userName = l.userName;
            record->meetingUid = l.meetingUid;
            record->thirdPartyUid = l.thirdPartyUid;
            record->avatarUrl = l.avatarUrl;
            record->reward = l.reward;
            record->host = l.host;
            record->onStage = l.onStage;
            record->authorized = l.authorized;
            record->participantJson = l.json;
        }
        if (RosterService* roster = RosterService::getInstance()) roster->notifyUserOffline(id, record);
        MacWidgetHelper::notifyParticipantNumberChanged();
    });
    // The departed user's meeting user id goes along: the open tools name the user by both ids.
    onMain([this, wid = wideOrEmpty(userId), meetingUid = l.meetingUid.toStdWString()] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            std::vector<ZUVSDK::IParticipantInfo*> none;
            sink->onUserLeft(none, wid.c_str(), meetingUid.c_str());
        });
    });
}

// The lambda copies the locals named in the call. An SDK pointer would be copied as a mere pointer
// and could be stale by the time the lambda runs, so the handlers turn texts into QString first
// and name only those. The roster is fetched on the main thread, and if there is none the event is
// dropped.
#define TO_ROSTER(call)                                                         \
    onMain([=] {                                                                \
        if (RosterService* roster = RosterService::getInstance()) roster->call; \
    })

void ConferenceManager::onHostChangeNotification(const wchar_t* userId)
{
    if (!isInMeeting() || !userId) return;
    const QString id = fromWide(userId);
    onMain([id] {
        if (RosterService* roster = RosterService::getInstance()) {
            // The flag tells the roster that the host changed; onUserRoleChanged sends false. The
            // reset comes after the role change, so it works on the new role.
            roster->notifyUserRoleChanged(id, true);
            roster->reset();
        }
    });
}

void ConferenceManager::onUserRoleChanged(const wchar_t* userId)
{
    if (!isInMeeting() || !userId) return;
    const QString id = fromWide(userId);
    onMain([id] {
        if (RosterService* roster = RosterService::getInstance()) {
            roster->notifyUserRoleChanged(id, false);
            roster->reset();
        }
    });
}

void ConferenceManager::onLowOrRaiseHandStatusChanged(const wchar_t* userId, bool lowered, bool flag)
{
    if (!isInMeeting()) return;
    // A null id is passed on as empty text and not dropped. The listeners are called before the
    // roster here, so during their call the roster does not yet have the new state of the hand.
    onMain([this, id = wideOrEmpty(userId), lowered, flag] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            sink->onLowOrRaiseHandStatusChanged(id.c_str(), lowered, flag);
        });
        if (RosterService* roster = RosterService::getInstance())
            roster->notifyUserRaiseHandStatusChanged(QString::fromStdWString(id), lowered, flag);
    });
}

void ConferenceManager::onUserNameChanged(const wchar_t* userId, const wchar_t* name)
{
    if (!isInMeeting() || !userId || !name) return;
    // Taken on the event's thread, because by the time the lambda runs the number may be that of
    // the next session. If it was 5 here and is 6 there, the own name is still stored, but the
    // listeners and the roster are not told. onMain would have dropped the lambda altogether.
    const quint64 session = MeetingSession::current();
    onMainAnySession([this, session, id = std::wstring(userId), newName = std::wstring(name)] {
        // One's own name, renamed by the host too, is the one a rejoin asks for, even when the rename
        // came just before the drop; the screens hear it in its own session only.
        if (id == ownUserId()) m_ownUserName = QString::fromStdWString(newName);
        if (!MeetingSession::isCurrent(session)) return;
        fanOut([&](ISDKMeetingEventWrapper* sink) { sink->onUserNameChanged(id.c_str(), newName.c_str()); });
        if (RosterService* roster = RosterService::getInstance())
            roster->notifyNameChanged(QString::fromStdWString(id), QString::fromStdWString(newName));
    });
}

void ConferenceManager::onIsOnStageChanged(const wchar_t* userId, bool onStage)
{
    if (!isInMeeting()) return;
    const QString id = fromWide(userId);
    // Runs on the main thread later; the id was copied above for that reason.
    TO_ROSTER(notifyOnStageStatusChanged(id, onStage));
}

void ConferenceManager::onAuthorizedChnaged(const wchar_t* userId, bool authorized)
{
    if (!isInMeeting()) return;
    const QString id = fromWide(userId);
    TO_ROSTER(notifyAuthorizedChanged(id, authorized));
}

void ConferenceManager::onMuteChatChanged(const wchar_t* userId, bool whiteMute, bool blackMute)
{
    const QString id = fromWide(userId);
    TO_ROSTER(notifyChatMutedStatusChanged(id, whiteMute, blackMute));
}

void ConferenceManager::onRewardChanged(const wchar_t* userId, int reward)
{
    const QString id = fromWide(userId);
    TO_ROSTER(notifyRewardChanged(id, reward));
}

void ConferenceManager::onNetworkQualityChanged(const wchar_t* userId, int quality)
{
    const QString id = fromWide(userId);
    TO_ROSTER(notifyNetworkQualityChanged(id, quality));
}

void ConferenceManager::onPhoneCallStatusChanged(const wchar_t* userId, bool inCall)
{
    const QString id = fromWide(userId);
    TO_ROSTER(notifyPhoneCallStatusChanged(id, inCall));
}

void ConferenceManager::onUserClientTypeChanged(const wchar_t* userId, int type)
{
    const QString id = fromWide(userId);
    // Type 0 is the PC. The roster gets only this yes or no, so types 1 and 2 look the same to it.
    const bool notPc = type != 0;
    TO_ROSTER(notifyClientTypeChanged(id, notPc));
}

void ConferenceManager::onListParticipantData(const wchar_t* request, const wchar_t* data)
{
    // Only the data is required; a missing request text is passed on to the roster all the same.
    if (!data) return;
    const QString first = fromWide(request);
    const QString second = fromWide(data);
    TO_ROSTER(notifyListParticipantData(first, second));
}

void ConferenceManager::onUserApplyLink(const char* json)
{
    onMain([text = fromUtf8(json)] {
        // The JSON is parsed on the main thread, because the parser belongs to the hub; the
        // event's thread only copies the text.
        if (ApplyJoinService* admission = ApplyJoinService::getInstance())
            admission->addApplier(admission->convertInfoFromJson(text));
    });
}

void ConferenceManager::onUserApplyUnlink(const char* json)
{
    onMain([text = fromUtf8(json)] {
        if (ApplyJoinService* admission = ApplyJoinService::getInstance())
            admission->notifyApplierCancled(admission->convertInfoFromJson(text));
    });
}

void ConferenceManager::onLinkStatusChanged(ZUVSDK::LinkStatus status)
{
    // The meeting service hands the room's status turned over (the server's 1, open, arrives as 0);
    // the switch takes 1 for open.
    onMain([open = status == 0 ? 1 : 0] {
        if (ApplyJoinService* admission = ApplyJoinService::getInstance())
            admission->updateLinkSwitcher(open);
    });
}

// --- audio, video and device events ------------------------------------------------------------------

void ConferenceManager::onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed)
{
    if (!isInMeeting() || !userId) return;
    const QString id = fromWide(userId);
    // Queued before the listeners' call below. As onMain keeps the order, a bar or tile that reads
    // the roster finds the new microphone state there.
    TO_ROSTER(notifyUserAudioStatusChanged(id, muted, byHost, failed));
    // The bars and tiles follow the microphone too.
    onMain([this, wid = wideOrEmpty(userId), muted, byHost, failed] {
        fanOut([&](ISDKMeetingEventWrapper* sink) { sink->onUserAudioStatusChange(wid.c_str(), muted, byHost, failed); });
    });
}

void ConferenceManager::onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* speakers)
{
    if (!isInMeeting() || !speakers) return;
    std::vector<std::wstring> ids;
    // The list and its texts are the SDK's, so the ids are copied out before the event returns.
    for (int i = 0; i < speakers->count(); ++i) ids.push_back(wideOrEmpty(speakers->item(i)));
    onMain([this, ids] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            // Each listener gets a list of its own, because item() gives out writable text and one
            // listener's change must not reach the next.
            WideTextList list(ids);
            sink->onUserActiveAudioChange(&list);
        });
    });
}

void ConferenceManager::onHostRequestStartAudio()
{
    onMain([] {
        if (QMeetingService* hub = QMeetingService::getInstance()) hub->notifyHostRequestStartAudio();
    });
}

void ConferenceManager::onHostMuteAllAudio(bool allMuted, bool allowUnmuteBySelf)
{
    // Both arguments are plain flags, so the macro can copy them as they are.
    TO_ROSTER(notifyConferenceAudioMuteUpdate(allMuted, allowUnmuteBySelf));
}

void ConferenceManager::onAudioVolumeIndication(const wchar_t* userId, unsigned int volume, int reserved)
{
    // Null turns into empty text, so listeners can compare the id without testing the pointer.
    onMain([this, id = wideOrEmpty(userId), volume, reserved] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            sink->onAudioVolumeIndication(id.c_str(), volume, reserved);
        });
    });
}

void ConferenceManager::onAudioEchoNotification()
{
    onMain([] {
        if (QMeetingService* hub = QMeetingService::getInstance()) emit hub->sgnAudioHowling();
    });
}

// The controller allocates a video record for the manager alone: it is copied and released here,
// and each wrapper listener gets a copy of its own for the length of its call.
void ConferenceManager::fanOutVideo(ZUVSDK::IUserVideo* video,
                                    void (ZUVSDK::IMeetingVideoCtrlEvent::*handler)(ZUVSDK::IUserVideo*))
{
    if (!video) return;
    // The order matters: the copy has to be complete before the delete, and after that the record
    // must not be touched.
    UserVideoCopy copy(*video);
    delete video;
    // The handler is a pointer to a method of the base interface. The listener is cast to that
    // base for the call, which is virtual and so lands in the listener's own override.
    onMain([this, copy, handler] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            UserVideoCopy own(copy);
            (static_cast<ZUVSDK::IMeetingVideoCtrlEvent*>(sink)->*handler)(&own);
        });
    });
}

void ConferenceManager::onUserVideoAvalible(ZUVSDK::IUserVideo* video)
{
    // The record has been deleted when this returns.
    fanOutVideo(video, &ZUVSDK::IMeetingVideoCtrlEvent::onUserVideoAvalible);
}

void ConferenceManager::onUserVideoRemoved(ZUVSDK::IUserVideo* video)
{
    fanOutVideo(video, &ZUVSDK::IMeetingVideoCtrlEvent::onUserVideoRemoved);
}

void ConferenceManager::onUserVideoStatusChange(const wchar_t* userId, ZUVSDK::IUserVideo* video)
{
    if (!userId || !video) return;
    // Read before the record is deleted below, for the log and the roster; the listeners' values
    // come from the copy.
    const int status = video->getVideoStatus();
    const QString id = fromWide(userId);
    const QString device = fromWide(video->getDeviceId());
    outputLog(2, QStringLiteral("[%1]:userId:%2, devId:%3, video status:%4.")
                     .arg(QStringLiteral("onUserVideoStatusChange"), id, device)
                     .arg(status));
    UserVideoCopy copy(*video);
    delete video;
    // 0 is a running camera and anything else is off, with 2 meaning off by the host. Status 1
    // thus gives off without byHost, and status 2 gives both.
    const bool off = status != 0;
    const bool byHost = status == 2;
    TO_ROSTER(notifyUserVideoStatusChanged(id, device, off, byHost));
    // After the roster: the camera button reads the participant's record.
    onMain([this, wid = wideOrEmpty(userId), copy] {
        fanOut([&](ISDKMeetingEventWrapper* sink) {
            UserVideoCopy own(copy);
            sink->onUserVideoStatusChange(wid.c_str(), &own);
        });
    });
}

void ConferenceManager::onHostRequestStartVideo()
{
    onMain([] {
        if (QMeetingService* hub = QMeetingService::getInstance()) hub->notifyHostRequestStartVideo();
    });
}

void ConferenceManager::onActiveSpeakerVideoUserChanged(const wchar_t* userId)
{
    onMain([id = fromWide(userId)] {
        if (QMeetingService* hub = QMeetingService::getInstance())
            hub->notifyActiveSpeakerVideoUserChanged(id);
    });
}

void ConferenceManager::onActiveVideoUserChanged(const wchar_t* userId)
{
    // The id is stored for each change, even when the listeners are not told, so the stored value
    // follows the speaker during a share or a pin too.
    const std::wstring id = wideOrEmpty(userId);
    {
        // The lock is held for the assignment alone, and the block ends it before the sharing and
        // speech questions are asked.
        std::lock_guard<std::mutex> guard(m_textLock);
        m_activeVideoUserId = QString::fromStdWString(id);
    }
    const bool sharing = m_shareController && sharingOn();
    const bool speech = isSpeechExcitationTurnOn();
    const bool locked = m_videoLocked.load();
    outputLog(3, QStringLiteral("[%1]:userId:%2, speech on:%3, is sharing:%4, video pin:%5.")
                     .arg(QStringLiteral("onActiveVideoUserChanged"), QString::fromStdWString(id))
                     .arg(speech ? 1 : 0)
                     .arg(sharing ? 1 : 0)
                     .arg(locked ? 1 : 0));
    // The picture follows the speaker only if the speech switch is on, no video is pinned and
    // nobody is sharing. With the switch on and a share running, the new speaker is stored and
    // logged, and the listeners hear nothing.
    if (!speech || locked || sharing) return;
    onMain([this, id] {
        fanOut([&](ISDKMeetingEventWrapper* sink) { sink->onActiveVideoUserChanged(id.c_str()); });
    });
}

void ConferenceManager::onExternalVideoCaptureStateChanged(const wchar_t* deviceId, int state)
{
    const QString id = fromWide(deviceId);
    outputLog(2, QStringLiteral("[%1]:guid:%2, state:%3.")
                     .arg(QStringLiteral("onExternalVideoCaptureStateChanged"), id)
                     .arg(state));
    // A capture device's state, the machine's as the device lists are.
    onMainAnySession([id, state] {
        if (QMeetingService* hub = QMeetingService::getInstance())
            hub->notifyExternalVideoCaptureStateChanged(id, state);
    });
}

// The devices and the camera's background are the machine's, not the meeting's: a change told
// before a rejoin holds after it.
#define TO_MEETING_HUB(call)                                                  \
    onMainAnySession([=] {                                                    \
        if (QMeetingService* hub = QMeetingService::getInstance()) hub->call; \
    })

void ConferenceManager::onComputerCameraDeviceChanged(int count)
{
    TO_MEETING_HUB(notifyCameraDeviceCountChanged(count));
}

void ConferenceManager::onDefaultCameraDeviceChanged(const wchar_t* id, const wchar_t* name)
{
    // Converted before the macro, whose lambda would otherwise copy only the SDK's pointers.
    const QString device = fromWide(id), label = fromWide(name);
    TO_MEETING_HUB(notifyCameraDeviceChanged(device, label));
}

void ConferenceManager::onVirtualBGVideoPlayError(ZUVSDK::VirtualBGError error)
{
    TO_MEETING_HUB(notifyVirtualBGVideoPlayEvent(error));
}

void ConferenceManager::onComputerMicDeviceChanged(int count)
{
    TO_MEETING_HUB(notifyMicDeviceCountChanged(count));
}

void ConferenceManager::onComputerSpeakerDeviceChanged(int count)
{
    TO_MEETING_HUB(notifySpeakerDeviceCountChanged(count));
}

void ConferenceManager::onDefaultMicphoneDeviceChanged(const wchar_t* id, const wchar_t* name)
{
    // Named apart from the parameters, so that the lambda copies the converted texts and not the
    // pointers.
    const QString device = fromWide(id), label = fromWide(name);
    TO_MEETING_HUB(notifyMicphoneDeviceChanged(device, label));
}

void ConferenceManager::onDefaultSpeakerDeviceChanged(const wchar_t* id, const wchar_t* name)
{
    const QString device = fromWide(id), label = fromWide(name);
    TO_MEETING_HUB(notifySpeakerDeviceChanged(device, label));
}

#undef TO_MEETING_HUB
#undef TO_ROSTER

void ConferenceManager::onMicSpkVolumnChanged(unsigned int micVolume, unsigned int speakerVolume)
{
    // The devices' volumes: the machine's.
    onMainAnySession([this, micVolume, speakerVolume] {
        fanOut([&](ISDKMeetingEventWrapper* sink) { sink->onMicSpkVolumnChanged(micVolume, speakerVolume); });
    });
}

// --- media statistics ---------------------------------------------------------------------------------

void ConferenceManager::onAudioStatsReceived(ZUVSDK::IAudioStats* stats)
{
    if (!stats) return;
    // The reading stands between begin and end, and end comes after the usage event is sent. A
    // return added in between would have to call end first.
    stats->begin();
    const std::wstring id = wideOrEmpty(stats->getUserId());
    const int level = stats->getLevel();
    const int bitrate = stats->getBitrate();
    const int loss = stats->getLossRate();
    const int rtt = stats->getRtt();
    const float frozen = stats->getFrozenRate();
    outputLog(2, QStringLiteral("[%1]:uid:%2,level:%3,bitrate:%4,lossRate:%5,rtt:%6,frozen:%7.")
                     .arg(QStringLiteral("onAudioStatsReceived"), QString::fromStdWString(id))
                     .arg(level)
                     .arg(bitrate)
                     .arg(loss)
                     .arg(rtt)
                     .arg(shortest(frozen)));
    // The level is divided by 32767, so 32767 is reported as 1 and 16384 as about 0.5.
    std::vector<EventProperty> properties{
        meetingProperty(),
        {"audio_level", formatDobleValue(level / 32767.0, 2), EVENT_VALUE_NUMBER},
        {"bitrate", std::to_string(bitrate), EVENT_VALUE_NUMBER}};
    std::string event;
    // The own statistics describe what is sent and carry the round trip time. Those of others
    // describe what arrives, so they name the user and add loss and freezing.
    if (isMySelf(id)) {
        event = "com_meeting_outbound_audio";
        properties.emplace_back("rtt", std::to_string(rtt), EVENT_VALUE_NUMBER);
    } else {
        event = "com_meeting_inbound_audio";
        properties.emplace_back("uid", QString::fromStdWString(id).toStdString(), EVENT_VALUE_STRING);
        // The loss is a percentage and goes out as a fraction: 5 becomes 0.05. The divisor is
        // 100.0 because whole-number division would turn every loss below 100 into 0. The freeze
        // rate is sent undivided.
        properties.emplace_back("packets_lost", formatDobleValue(loss / 100.0, 2), EVENT_VALUE_NUMBER);
        properties.emplace_back("freeze_rate", formatDobleValue(frozen, 2), EVENT_VALUE_NUMBER);
    }
    SensorsDataInMeeting::addEvent(event, properties);
    stats->end();
}

void ConferenceManager::onVideoStatsReceived(ZUVSDK::IVideoStats* stats)
{
    if (!stats) return;
    // As with the audio statistics, each way out from here on has to pass end.
    stats->begin();
    const std::wstring id = wideOrEmpty(stats->getUserId());
    const QString device = fromWide(stats->getDeviceId());
    const int source = stats->getSourceType();
    const int bitrate = stats->getBitrate();
    const int width = stats->getWidth();
    const int height = stats->getHeight();
    const int frameRate = stats->getFrameRate();
    const int rtt = stats->getRtt();
    const float frozen = stats->getFrozenRate();
    const int loss = stats->getLossRate();
    const int bandwidth = stats->getSendBandwidth();
    outputLog(2,
              QStringLiteral(
                  "[%1]:uid:%2,source:%3,bitrate:%4,frame:%5,rtt:%6,frozen:%7,sendBandwidth:%8,lossRate:%9.")
                  .arg(QStringLiteral("onVideoStatsReceived"), QString::fromStdWString(id))
                  .arg(source)
                  .arg(bitrate)
                  .arg(frameRate)
                  .arg(rtt)
                  .arg(shortest(frozen))
                  .arg(bandwidth)
                  .arg(loss));
    // Source 2 is reported as a screen share and any other source as a camera. The size goes out
    // as one text, so 1280 by 720 becomes 1280x720.
    std::vector<EventProperty> properties{
        meetingProperty(),
        {"source", source == 2 ? "screen-cast" : "camera", EVENT_VALUE_STRING},
        {"device_id", device.toStdString(), EVENT_VALUE_STRING},
        {"bitrate", std::to_string(bitrate), EVENT_VALUE_NUMBER},
        {"resolution", QStringLiteral("%1x%2").arg(width).arg(height).toStdString(), EVENT_VALUE_STRING},
        {"frame_rate", std::to_string(frameRate), EVENT_VALUE_NUMBER}};
    std::string event;
    // The send bandwidth is reported only for the user's own video, next to the round trip time;
    // other users' videos get the sender's id, loss and freeze rate instead.
    if (isMySelf(id)) {
        event = "com_meeting_outbound_video";
        properties.emplace_back("rtt", std::to_string(rtt), EVENT_VALUE_NUMBER);
        properties.emplace_back("send_band_width", std::to_string(bandwidth), EVENT_VALUE_NUMBER);
    } else {
        event = "com_meeting_inbound_video";
        properties.emplace_back("uid", QString::fromStdWString(id).toStdString(), EVENT_VALUE_STRING);
        // Scaled as for audio: a loss of 12 is sent as 0.12.
        properties.emplace_back("packets_lost", formatDobleValue(loss / 100.0, 2), EVENT_VALUE_NUMBER);
        properties.emplace_back("freeze_rate", formatDobleValue(frozen, 2), EVENT_VALUE_NUMBER);
    }
    SensorsDataInMeeting::addEvent(event, properties);
    stats->end();
}
