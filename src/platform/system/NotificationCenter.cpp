#include "NotificationCenter.h"

#include <algorithm>

namespace zuv::platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer)
{
    if (!observer) return 0;
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    auto subscription = std::make_shared<Subscription>(Subscription{name, std::move(observer)});
    m_list.add(*subscription);
    m_entries.push_back({token, std::move(subscription)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::shared_ptr<Subscription> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [token](const Entry& e) { return e.token == token; });
        if (it == m_entries.end()) return;
        removed = std::move(it->subscription);
        m_entries.erase(it);
    }
    // Outside the centre's lock: the call being waited for may add or remove observers.
    m_list.remove(*removed);
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    // The subscriptions are kept for the round: one removing itself from its own call is still running.
    std::vector<std::shared_ptr<Subscription>> kept;
    std::vector<ObserverList<Subscription>::Handle> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) kept.push_back(entry.subscription);
        targets = m_list.handles();
    }
    for (const auto& target : targets) {
        target.call([&](Subscription& s) {
            if (s.name.isEmpty() || s.name == name) s.observer(name, userInfo);
        });
    }
}

}  // namespace zuv::platform
