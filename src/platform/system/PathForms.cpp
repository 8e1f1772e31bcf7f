#include "PathForms.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <climits>
#include <cstdlib>

namespace zuv::platform {

namespace {

// The kernel's own reading (realpath): a ".." after a link leads to the link target's parent,
// where a lexical clean-up would stay beside the link.
QString realName(const QString& path)
{
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) return {};
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

}  // namespace

QString resolvedPath(const QString& path)
{
    if (path.isEmpty()) return {};
    QString existing = path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList missing;
    // Up to the deepest part that exists; "/" always does.
    for (;;) {
        const QString real = realName(existing);
        if (!real.isEmpty()) {
            existing = real;
            break;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return QDir::cleanPath(existing);
        missing.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    if (missing.isEmpty()) return existing;
    return QDir::cleanPath(existing + QLatin1Char('/') + missing.join(QLatin1Char('/')));
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString root = resolvedPath(folder);
    const QString file = resolvedPath(path);
    // "/" ends in its separator already; any other folder gets one, so "/data/app" never
    // admits "/data/application".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return file.size() > prefix.size() && file.startsWith(prefix);
}

bool isSamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && resolvedPath(a) == resolvedPath(b);
}

}  // namespace zuv::platform
