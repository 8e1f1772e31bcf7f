#pragma once

#include <QString>

#include <optional>

namespace zuv::platform {

// The user's credential store: the Secret Service (libsecret) when one runs on the session bus
// and its default collection is unlocked, otherwise a file readable by the user only (0600) in
// the user's data folder. Secrets never go to a plain settings file.
// The store never asks the desktop to unlock or create a keyring: a locked or missing collection
// counts as no service. Each call to the service runs on a worker and is given up after
// serviceTimeLimitMs, so a hung service costs the caller at most that long, never a prompt's
// minute. Any thread, one call at a time per process.
class Keychain
{
public:
    enum class Backend { Auto, SecretService, File };

    // service: the application's name for the entry group ("ZUVMeeting"); fileStore: path of the
    // fallback file (default: <AppDataLocation>/secrets.json).
    explicit Keychain(QString service, Backend backend = Backend::Auto, QString fileStore = {});

    static constexpr int kDefaultServiceTimeLimitMs = 3000;
    void setServiceTimeLimit(int milliseconds) { serviceTimeLimitMs = milliseconds; }

    bool setSecret(const QString& account, const QString& secret);
    std::optional<QString> secret(const QString& account) const;
    bool removeSecret(const QString& account);

    // Which store the last call used.
    Backend lastBackend() const { return used; }

    static QString defaultFileStore();

private:
    bool fileSet(const QString& account, const std::optional<QString>& secret);
    std::optional<QString> fileGet(const QString& account) const;

    QString service;
    Backend backend;
    QString filePath;
    int serviceTimeLimitMs = kDefaultServiceTimeLimitMs;
    mutable Backend used = Backend::Auto;
};

} // namespace zuv::platform
