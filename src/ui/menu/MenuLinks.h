#pragma once

// Addresses the menus open: the feedback page with its query, and a tool's cached icon file.

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// The feedback page with the given query items, each value encoded; invalid without an address.
QUrl feedbackUrl(const QString& address, const QList<QPair<QString, QString>>& items);

// The query of the feedback page in its fixed order; env "preproduction" for the environment "pre".
QList<QPair<QString, QString>> feedbackQuery(const QString& userId, const QString& meetingUid, const QString& appId,
                                             const QString& platform, const QString& conferenceId,
                                             const QString& version, const QString& environment);

// The locally cached icon for a tool's icon address, found in `iconsFolder` by the address's file
// name; the address itself when there is none. A name that would leave the folder is never used.
QString cachedToolIcon(const QString& url, const QString& iconsFolder);
