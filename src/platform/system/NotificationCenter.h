#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dispatch/ObserverList.h"

namespace zuv::platform {

// Process-wide named notifications with a key/value dictionary. Observers run on the
// posting thread, outside the centre's lock, so they may add or remove observers; removal
// waits for a call of that observer running on another thread.
class NotificationCenter {
public:
    using Observer = std::function<void(const QString& name, const QVariantMap& userInfo)>;
    using Token = int;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification.
    Token addObserver(const QString& name, Observer observer);
    // Once it returns the observer is not called again.
    void removeObserver(Token token);
    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Subscription {
        QString name;
        Observer observer;
    };
    struct Entry {
        Token token;
        std::shared_ptr<Subscription> subscription;
    };
    std::mutex m_mutex;  // m_entries, m_nextToken; held while the list is added to
    std::vector<Entry> m_entries;
    ObserverList<Subscription> m_list;
    Token m_nextToken = 1;
};

}  // namespace zuv::platform
