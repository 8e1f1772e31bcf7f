/*
 * Wraps one QSettings object in a mutex, because a single QSettings instance may not be used by
 * several threads at once. The lock covers one call, so a contains followed by a value can see
 * another thread's change in between.
 */
#include "UserDefaults.h"

#include <QStandardPaths>

namespace zuv::platform {

// Built on first use; C++ makes that initialisation thread-safe.
UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ZUVMeeting/defaults.ini",
          QSettings::IniFormat))
{
}

UserDefaults::UserDefaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->value(key, fallback);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_settings->setValue(key, value);
}

void UserDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_settings->remove(key);
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key);
}

// Writes pending changes to the file and takes in those other processes made.
void UserDefaults::sync()
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
}

QString UserDefaults::fileName() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

}  // namespace zuv::platform
