#pragma once

// The application's own localised texts, looked up by table and key ("InfoPlist", "Meeting").
// Chinese when the interface language is Chinese, else English; an unknown key returns itself.

#include <QString>

namespace BundleStrings {

QString localized(const QString& table, const QString& key, bool chinese);
QString localized(const QString& table, const QString& key);

}  // namespace BundleStrings
