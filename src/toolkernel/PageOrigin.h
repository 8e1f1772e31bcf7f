#pragma once

#include <QString>
#include <QUrl>

// Origins of web pages as "scheme://host[:port]" (no port when it is the scheme's default), so
// that an allow-list of configured servers and a page's address compare as text.
namespace PageOrigin {
// Empty for an address without host; "file://" for a local file.
QString of(const QUrl& url);
// The origin of a configured server address (tolerant parsing); empty when it has none.
QString ofAddress(const QString& address);
}  // namespace PageOrigin
