/*
 * Checks a picture's pixel count and picks the path its copy is written to.
 */
#include "UserImages.h"

#include <QFileInfo>

bool userImageSizeAccepted(const QSize& size)
{
    // Widened to 64 bits before multiplying, so large sides cannot overflow.
    const qint64 pixels = qint64(size.width()) * size.height();
    return pixels >= 40000 && pixels <= 4000000;
}

QString userImageCopyTarget(const QString& folder, const QString& fileName, const QDateTime& now)
{
    const QString plain = folder + "/" + fileName;
    if (!QFileInfo::exists(plain)) return plain;
    return folder + "/" + now.toString("yyyyMMdd-HHmmss") + "-" + fileName;
}
