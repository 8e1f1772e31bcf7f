#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

namespace zuv::platform {

// The user's defaults: one INI file per user under the XDG configuration folder
// ("ZUVMeeting/defaults.ini"). Thread-safe.
class UserDefaults {
public:
    static UserDefaults& standard();
    // A store over an explicit file, for tests and tools.
    explicit UserDefaults(const QString& filePath);

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    void sync();
    QString fileName() const;

private:
    UserDefaults();
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace zuv::platform
