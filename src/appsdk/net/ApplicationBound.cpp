#include "ApplicationBound.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace ApplicationBound {

void endWithApplication(QNetworkAccessManager* manager)
{
    QObject* app = QCoreApplication::instance();
    if (!app || !manager)
        return;
    // Tied to the manager: an owner that goes first takes the manager and this connection with it.
    QObject::connect(app, &QObject::destroyed, manager, [manager] {
        // Nobody is left to take an aborted reply's answer.
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            reply->disconnect();
        manager->disconnect();
        delete manager;
    });
}

}  // namespace ApplicationBound
