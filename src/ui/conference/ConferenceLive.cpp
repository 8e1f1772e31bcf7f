// Live streaming and the live share: the stream of the meeting's own window that feeds a live
// stream or a cloud recording.

#include <RecordService.h>

#include <QFileInfo>
#include <QWidget>
#include <thread>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ConferenceText.h"
#include "util/Singleton.h"

namespace {

constexpr int kLive = 1;
constexpr int kNoLive = 7;

bool cloudRecording()
{
    RecordService* records = RecordService::getInstance();
    return records && records->isCloudRecording();
}

}  // namespace

void ConferenceManager::setSelfWindowIdQuery(std::function<unsigned long long()> query)
{
    m_selfWindowId = std::move(query);
}

void ConferenceManager::checkIfNeedAutoStartLive()
{
    {
        std::lock_guard<std::mutex> guard(m_autoLiveLock);
        ++m_autoLiveRuns;
    }
    std::thread([this] {
        bool start = false;
        if (ZUVSDK::ITenantInfo* info = tenant())
            start = info->isAutoLive() && isSelfHost() && m_liveStreamController &&
                    m_liveStreamController->canStartLiveStream();
        if (start) {
            // The live stream information belongs to the main thread.
            onMain([this] {
                m_liveStreamInfo.bannerId.clear();
                if (m_liveStreamController) m_liveStreamController->startLiveStream(&m_liveStreamInfo);
            });
        }
        std::lock_guard<std::mutex> guard(m_autoLiveLock);
        --m_autoLiveRuns;
        m_autoLiveDone.notify_all();
    }).detach();
}

void ConferenceManager::waitForAutoLive()
{
    std::unique_lock<std::mutex> lock(m_autoLiveLock);
    m_autoLiveDone.wait(lock, [this] { return m_autoLiveRuns == 0; });
}

void ConferenceManager::startLive()
{
    if (m_liveStreamController) m_liveStreamController->startLiveStream(&m_liveStreamInfo);
}

void ConferenceManager::stopLive()
{
    m_liveStreamInfo.thirdFlag = false;
    if (m_liveStreamController) m_liveStreamController->stopLiveStream();
}

bool ConferenceManager::canStartLive()
{
    return m_liveStreamController && m_liveStreamController->canStartLiveStream();
}

bool ConferenceManager::isInLiving()
{
    return currentLiveStatus() == kLive;
}

int ConferenceManager::currentLiveStatus()
{
    return m_liveStreamController ? m_liveStreamController->getCurrentLiveStatus() : kNoLive;
}

bool ConferenceManager::canPublishLiveStream()
{
    if (m_roomMode.load() != 2) {
        outputLog(5, QStringLiteral("[%1] not in class mode.").arg(QStringLiteral("canPublishLiveStream")));
        return false;
    }
    ZUVSDK::ITenantInfo* info = tenant();
    const bool tenantAnswer = info && info->isPublishLiveStream();
    if (m_liveStreamController && currentLiveStatus() == kLive && info && info->isLiveMode())
        return Singleton<AppData>::instance()->liveWithBoard;
    return tenantAnswer;
}

bool ConferenceManager::updateLiveStreamStatus(bool checkAutoLive)
{
    const QString name = QStringLiteral("updateLiveStreamStatus");
    outputLog(3, QStringLiteral("[%1] in, need check auto live:%2.").arg(name).arg(checkAutoLive ? 1 : 0));
    if (!isInMeeting()) {
        outputLog(5, QStringLiteral("[%1] is not in meeting.").arg(name));
        return false;
    }
    if (!isSelfHost()) {
        outputLog(5, QStringLiteral("[%1] is not host, can not publish live stream.").arg(name));
        stopCustomizedShare();
        return false;
    }
    if (m_liveStreamController && currentLiveStatus() != kNoLive) {
        check2StartCustomizedShare();
        return true;
    }
    if (checkAutoLive && isAutoLiveEnabled()) {
        if (m_liveStreamController) m_liveStreamController->startLiveStream(&m_liveStreamInfo);
        return true;
    }
    if (cloudRecording()) return check2StartCustomizedShare();
    stopCustomizedShare();
    return false;
}

bool ConferenceManager::check2StartCustomizedShare()
{
    const QString name = QStringLiteral("check2StartCustomizedShare");
    outputLog(3, QStringLiteral("[%1] in.").arg(name));
    auto refuse = [&](const char* line) {
        outputLog(5, QString::fromLatin1(line).arg(name));
        stopCustomizedShare();
        return false;
    };
    if (!isSelfHost()) return refuse("[%1] is not host, can not publish live stream.");
    if (m_roomMode.load() != 2) return refuse("[%1] can not publish live stream in meeting mode.");
    if (!canPublishLiveStream()) return refuse("[%1] can not publish live stream.");
    if (m_shareController && sharingOn()) return refuse("[%1]is in sharing.");
    if ((m_liveStreamController && currentLiveStatus() == kLive) || cloudRecording()) {
        if (Singleton<AppData>::instance()->customizedShareState == 1) {
            outputLog(5, QStringLiteral("[%1]live stream already started.").arg(name));
            return true;
        }
        return startCustomizedShare(nullptr);
    }
    return refuse("[%1] not in living or cloud recording.");
}

bool ConferenceManager::startCustomizedShare(void*)
{
    unsigned long long windowId = 0;
    if (m_selfWindowId) {
        windowId = m_selfWindowId();
    } else if (QWidget* window = Singleton<AppData>::instance()->mainWindow()) {
        windowId = window->winId();
    }
    if (windowId == 0) {
        outputLog(3, QStringLiteral("[%1]:start customize stream failed. self window id:%2")
                         .arg(QStringLiteral("startCustomizedShare"))
                         .arg(windowId));
        return false;
    }
    if (!m_shareController) return false;
    const ZUVSDK::tagRectangle whole{};
    return m_shareController->startScreenCaptureByScreenRect(static_cast<int>(windowId), whole) ==
           ZUVSDK::SDKERR_SUCCESS;
}

void ConferenceManager::stopCustomizedShare()
{
    const QString name = QStringLiteral("stopCustomizedShare");
    outputLog(3, QStringLiteral("[%1]in.").arg(name));
    if (Singleton<AppData>::instance()->customizedShareState != 0) {
        if (m_shareController) m_shareController->stopCustomizedShare();
    } else {
        outputLog(5, QStringLiteral("[%1]live stream already stopped.").arg(name));
    }
}

void ConferenceManager::pauseLiveStream(bool pause)
{
    if (!m_shareController) return;
    if (pause)
        m_shareController->pauseCustomizedShare();
    else
        m_shareController->resumeCustomizedShare();
}

bool ConferenceManager::enableLiveLink(bool enable)
{
    return m_liveStreamController && m_liveStreamController->enableLiveLink(enable) == ZUVSDK::SDKERR_SUCCESS;
}

bool ConferenceManager::replyAppliedLinkUser(bool accept, std::string uid, std::string userId,
                                             std::string accountType, std::string userName,
                                             unsigned long long bid)
{
    return m_liveStreamController && m_liveStreamController->replyAppliedLinkUser(
                                         accept, uid.c_str(), userId.c_str(), accountType.c_str(),
                                         userName.c_str(), bid) == ZUVSDK::SDKERR_SUCCESS;
}

void ConferenceManager::playLiveBackgroundMusic()
{
    auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    const QString path = general ? fromWide(general->getLiveBackgroundMusic()) : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_liveStreamController) return;
    m_liveStreamController->playBackgroundMusic(toWide(path).c_str());
}

void ConferenceManager::stopPlayLiveBackgroundMusic()
{
    if (m_liveStreamController) m_liveStreamController->stopPlayBackgroundMusic();
}
