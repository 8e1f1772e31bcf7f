#include "ApplicationBound.h"

#include <QCoreApplication>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <mutex>

namespace {

std::mutex& boundLock()
{
    static std::mutex m;
    return m;
}

QList<QPointer<QNetworkAccessManager>>& bound()
{
    static QList<QPointer<QNetworkAccessManager>> list;
    return list;
}

QPointer<QObject>& routineFor()
{
    static QPointer<QObject> app;
    return app;
}

void end(QNetworkAccessManager* manager)
{
    // Nobody is left to take an aborted reply's answer.
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
        reply->disconnect();
    manager->disconnect();
    delete manager;
}

// Runs first in the application's destructor, while the application still exists: a manager's
// network thread that still delivers while it is stopped then has an application to deliver to.
void endBound()
{
    QList<QPointer<QNetworkAccessManager>> managers;
    {
        std::lock_guard lock(boundLock());
        managers.swap(bound());
    }
    for (const QPointer<QNetworkAccessManager>& manager : managers) {
        if (manager)
            end(manager);
    }
}

}  // namespace

namespace ApplicationBound {

void endWithApplication(QNetworkAccessManager* manager)
{
    QObject* app = QCoreApplication::instance();
    if (!app || !manager)
        return;
    {
        std::lock_guard lock(boundLock());
        // Managers already gone leave the list, or it would grow by one for every request made.
        bound().removeIf([](const QPointer<QNetworkAccessManager>& held) { return held.isNull(); });
        bound().append(manager);
        // The application's end routines are its own: each application gets the routine once.
        if (routineFor() != app) {
            routineFor() = app;
            qAddPostRoutine(&endBound);
        }
    }
    // Tied to the manager: an owner that goes first takes the manager and this connection with it.
    QObject::connect(app, &QObject::destroyed, manager, [manager] { end(manager); });
}

}  // namespace ApplicationBound
