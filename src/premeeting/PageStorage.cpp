#include "PageStorage.h"

#include "Keychain.h"
#include "system/UserDefaults.h"

#include <QUrl>

namespace {

zuv::platform::Keychain& keychain()
{
    static zuv::platform::Keychain k(QStringLiteral("ZUVMeeting"));
    return k;
}

} // namespace

PageStorage& PageStorage::instance()
{
    static PageStorage storage;
    return storage;
}

QString PageStorage::defaultsKey(const QString& key)
{
    // Page keys may hold "/" or other characters QSettings treats as structure.
    return QStringLiteral("PageStorage/") + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

bool PageStorage::setValue(const QString& key, const QString& value)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    if (key == kUcTokenKey) {
        if (!keychain().setSecret(key, value))
            return false;
        // A copy an older version left in the clear goes away once the secure store has it.
        if (defaults.contains(defaultsKey(key))) {
            defaults.remove(defaultsKey(key));
            defaults.sync();
        }
        return true;
    }
    defaults.setValue(defaultsKey(key), value);
    defaults.sync();
    return true;
}

std::optional<QString> PageStorage::value(const QString& key) const
{
    if (key == kUcTokenKey) {
        if (auto secret = keychain().secret(key))
            return secret;
    }
    auto& defaults = zuv::platform::UserDefaults::standard();
    const QString k = defaultsKey(key);
    if (!defaults.contains(k))
        return std::nullopt;
    return defaults.value(k).toString();
}
