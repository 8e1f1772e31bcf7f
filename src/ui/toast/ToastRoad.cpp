/*
 * Connects the toasts to the running conference: user lookups, hand and stage actions, logging and
 * the clock are passed to ConferenceManager, QUIService or Qt.
 */
#include "ToastRoad.h"

#include <QDateTime>

#include "ConferenceManager.h"
#include "hubs/QUIService.h"

namespace {
class ConferenceToastRoad : public ToastRoad {
public:
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }
    // No value means the participant is unknown; an empty string means one who is present but has
    // no name.
    std::optional<QString> userName(const QString& userId) override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(userId.toStdWString());
        if (!p) return std::nullopt;
        const wchar_t* name = p->getUserName();
        return name ? QString::fromWCharArray(name) : QString();
    }
    void putDownAllHands() override { cm()->putDownAllHands(); }
    bool isUserOnStage(const QString& userId) override { return cm()->isUserOnStage(userId); }
    // Goes through downstage() with true as its second argument.
    void putOnStage(const QString& userId) override { cm()->downstage(userId, true); }
    void unmuteMicrophone(const QString& userId) override { cm()->controlUserDevice(userId.toStdWString(), 2, false); }
    void showParticipantList() override
    {
        if (QUIService* ui = QUIService::getInstance()) emit ui->participantListBtnClicked();
    }
    void log(int level, const QString& text) override { cm()->outputLog(level, text); }
    // Milliseconds since the epoch; the manager stores them as tip ids and compares them to find
    // the oldest toast.
    qint64 now() override { return QDateTime::currentMSecsSinceEpoch(); }
    bool inClass() override { return cm()->roomMode() == 2; }
};
}  // namespace

std::shared_ptr<ToastRoad> makeDefaultToastRoad()
{
    return std::make_shared<ConferenceToastRoad>();
}
