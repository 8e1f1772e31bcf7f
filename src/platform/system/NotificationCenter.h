#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

namespace zuv::platform {

// Process-wide named notifications with a key/value dictionary. Observers run on the
// posting thread, outside the centre's lock, so they may add or remove observers.
class NotificationCenter {
public:
    using Observer = std::function<void(const QString& name, const QVariantMap& userInfo)>;
    using Token = int;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification.
    Token addObserver(const QString& name, Observer observer);
    void removeObserver(Token token);
    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Entry {
        Token token;
        QString name;
        std::shared_ptr<Observer> observer;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_nextToken = 1;
};

}  // namespace zuv::platform
