#pragma once

// Rules for the pictures a user adds to the application (camera backgrounds, window skins): the
// size that is accepted and the name a copy gets in the user's folder.

#include <QDateTime>
#include <QSize>
#include <QString>

// 40 000 to 4 000 000 pixels (200 x 200 up to 2000 x 2000 for a square).
bool userImageSizeAccepted(const QSize& size);
// folder/name, or folder/yyyyMMdd-HHmmss-name when that name is taken.
QString userImageCopyTarget(const QString& folder, const QString& fileName, const QDateTime& now);
