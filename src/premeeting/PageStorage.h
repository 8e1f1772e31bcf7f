#pragma once

#include <QString>

#include <optional>

// The persistent key-value storage of the portal page and the secondary web windows: "UC_TOKEN"
// in the user's credential store, every other key in the user's defaults. Main thread.
class PageStorage
{
public:
    static inline const QString kUcTokenKey = QStringLiteral("UC_TOKEN");

    static PageStorage& instance();

    bool setValue(const QString& key, const QString& value);
    std::optional<QString> value(const QString& key) const;

private:
    PageStorage() = default;
    static QString defaultsKey(const QString& key);
};
