#include "CustomNotification.h"

#include "WebBridge.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <dialogs/CustomMessageDialog.h>
#include <util/Singleton.h>

#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

CustomNotificationRoad CustomNotificationRoad::conference()
{
    CustomNotificationRoad r;
    r.isParticipant = [](const QString& userId) {
        return !userId.isEmpty() &&
               ConferenceManager::getInstance()->getParticipantById(userId.toStdWString()) != nullptr;
    };
    // The dispatcher takes no sender yet; the id is in the log line of the run.
    r.runIntent = [](const QString& method, const QJsonObject& params, const QString&) {
        handleCommonBridge(method, params, QString(), nullptr);
    };
    r.parent = [] { return Singleton<AppData>::instance()->mainWindow(); };
    return r;
}

void showCustomNotification(const QJsonObject& message, const CustomNotificationRoad& road)
{
    const QString action = message.value(QStringLiteral("action")).toString();
    if (action.compare(QLatin1String("notification"), Qt::CaseInsensitive) != 0) return;
    const QString sender = message.value(QStringLiteral("senderId")).toString();
    if (!road.isParticipant(sender)) {
        qInfo().noquote() << "[handleCustomMessage] not from a participant, dropped:" << sender;
        return;
    }
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QJsonObject intent = data.value(QStringLiteral("intent")).toObject();
    const QString method = intent.value(QStringLiteral("methodName")).toString();
    const QJsonObject params = intent.value(QStringLiteral("params")).toObject();

    // On the heap: closing the window it belongs to while the question is open deletes it.
    QPointer<CustomMessageDialog> dialog = new CustomMessageDialog(road.parent ? road.parent() : nullptr);
    dialog->setMessage(data.value(QStringLiteral("title")).toString(),
                       data.value(QStringLiteral("content")).toString(), false);
    dialog->setBtnConfirmText(data.value(QStringLiteral("button")).toString());
    dialog->setBtnCancelText(QApplication::translate("QApplication", "Ignore"));
    const int result = dialog->exec();
    const bool confirmed = dialog && result == 1;
    delete dialog.data();
    if (!confirmed) return;
    // The question can stay open for long: the sender must still be in the meeting.
    if (!road.isParticipant(sender)) {
        qInfo().noquote() << "[handleCustomMessage] sender left, not run:" << sender;
        return;
    }
    qInfo().noquote() << "[handleCustomMessage] run" << method << "from" << sender;
    QTimer::singleShot(0, qApp, [run = road.runIntent, method, params, sender] {
        if (run) run(method, params, sender);
    });
}
