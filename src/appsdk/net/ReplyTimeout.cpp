/*
 * Arms a one-shot timer on a reply and, if the reply still runs when it fires, emits requestFailed
 * and aborts it.
 */
#include "ReplyTimeout.h"

#include <QNetworkReply>
#include <QTimer>

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int milliseconds) : QObject(reply)
{
    qInfo("ReplyTimeout,in");
    if (reply) {
        qInfo("ReplyTimeout,is running:%s", reply->isRunning() ? "true" : "false");
    }
    if (reply && reply->isRunning()) {
        qInfo("ReplyTimeout,start timer:%d", milliseconds);
        QTimer::singleShot(milliseconds, this, &ReplyTimeout::onTimeout);
    } else {
        // The delay lets the creator connect to the signal before a reply that is not running is
        // reported.
        QTimer::singleShot(1000, this, &ReplyTimeout::requestFailed);
    }
}

void ReplyTimeout::onTimeout()
{
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    if (reply && reply->isRunning()) {
        // Emit before the abort: the finished handler must see that the watchdog reported.
        emit requestFailed();
        reply->abort();
        // Deferred because deleting the reply deletes this object, whose slot is still running.
        reply->deleteLater();
    }
}
