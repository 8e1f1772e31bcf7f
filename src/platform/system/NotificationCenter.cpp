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
    m_entries.push_back({token, name, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [token](const Entry& entry) { return entry.token == token; });
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) {
            if (entry.name.isEmpty() || entry.name == name) targets.emplace_back(entry.token, entry.observer);
        }
    }
    for (const auto& [token, observer] : targets) {
        {
            // An observer removed by an earlier one in this round is skipped.
            std::lock_guard lock(m_mutex);
            const bool present = std::any_of(m_entries.begin(), m_entries.end(),
                                             [t = token](const Entry& e) { return e.token == t; });
            if (!present) continue;
        }
        (*observer)(name, userInfo);
    }
}

}  // namespace zuv::platform
