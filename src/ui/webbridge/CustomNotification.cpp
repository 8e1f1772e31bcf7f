/*
 * Turns a notification sent by a participant into a question for the local user and, when he
 * agrees, into a bridge call. showCustomNotification filters the message, asks in a modal dialog,
 * checks the sender again and queues the intent. It reaches the meeting only through the functions
 * of the road it is given; conference() builds the road for the real meeting, so another road
 * changes the surroundings but not the rules.
 */
#include "CustomNotification.h"

#include "WebBridge.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <dialogs/CustomMessageDialog.h>
#include <dialogs/HeapModal.h>
#include <util/Singleton.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QApplication>
#include <QJsonDocument>
#include <QTimer>
#include <QtDebug>

CustomNotificationRoad CustomNotificationRoad::conference()
{
    CustomNotificationRoad r;
    r.isHost = [](const QString& userId) {
        if (userId.isEmpty()) return false;
        ZUVSDK::IParticipantInfo* p = ConferenceManager::getInstance()->getParticipantById(userId.toStdWString());
        return p != nullptr && p->isHost();
    };
    // The common dispatcher's intents name no sender; the notice's id is in the log line of the run.
    r.runIntent = [](const QString& method, const QJsonObject& params, const QString&) {
        // With an empty callback id and no caller the dispatcher's answer goes nowhere:
        // callbackToJS returns at once.
        handleCommonBridge(method, params, QString(), nullptr);
    };
    r.parent = [] { return Singleton<AppData>::instance()->mainWindow(); };
    return r;
}

void showCustomNotification(const QJsonObject& message, const CustomNotificationRoad& road)
{
    const QString action = message.value(QStringLiteral("action")).toString();
    // A message without an action reads as the empty string and leaves here too, without a log
    // line.
    if (action.compare(QLatin1String("notification"), Qt::CaseInsensitive) != 0) return;
    const QString sender = message.value(QStringLiteral("senderId")).toString();
    // isHost is called without a test for emptiness, so a road has to supply it; parent and
    // runIntent may be left empty.
    if (!road.isHost(sender)) {
        qInfo().noquote() << "[handleCustomMessage] not from the host, dropped:" << sender.left(64);
        return;
    }
    const QJsonObject data = message.value(QStringLiteral("data")).toObject();
    const QJsonObject intent = data.value(QStringLiteral("intent")).toObject();
    const QString method = intent.value(QStringLiteral("methodName")).toString();
    const QJsonObject params = intent.value(QStringLiteral("params")).toObject();
    bool opensPage = false;
    for (const char* allowed : {"openWebPage", "openPlugin", "openWebWindow"})
        opensPage = opensPage || method.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0;
    if (!opensPage) {
        qInfo().noquote() << "[handleCustomMessage] intent is no page to open, dropped:" << method.left(64);
        return;
    }

    // On the heap: closing the window it belongs to while the question is open deletes it.
    auto* dialog = new CustomMessageDialog(road.parent ? road.parent() : nullptr);
    dialog->setMessage(data.value(QStringLiteral("title")).toString(),
                       data.value(QStringLiteral("content")).toString(), false);
    dialog->setBtnConfirmText(data.value(QStringLiteral("button")).toString());
    dialog->setBtnCancelText(QApplication::translate("QApplication", "Ignore"));
    // Anything but the confirm result 1 ends here. The dialog is not touched after this call, as
    // it may be deleted by then.
    if (execHeapModal(dialog) != 1) return;
    // The question can stay open for long: the sender must still be in the meeting.
    if (!road.isHost(sender)) {
        qInfo().noquote() << "[handleCustomMessage] sender no longer host, not run:" << sender.left(64);
        return;
    }
    qInfo().noquote() << "[handleCustomMessage] run" << method << "from" << sender;
    // Everything is captured by copy, because message and road may be gone when the event loop
    // runs this.
    QTimer::singleShot(0, qApp, [run = road.runIntent, method, params, sender] {
        if (run) run(method, params, sender);
    });
}
