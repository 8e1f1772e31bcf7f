#pragma once

#include <QString>

#include <optional>

namespace zuv::platform {

// The user's credential store: the Secret Service (libsecret) when one runs on the session bus,
// otherwise a file readable by the user only (0600) in the user's data folder. Secrets never go
// to a plain settings file. Blocking calls; any thread, one call at a time per process.
class Keychain
{
public:
    enum class Backend { Auto, SecretService, File };

    // service: the application's name for the entry group ("ZUVMeeting"); fileStore: path of the
    // fallback file (default: <AppDataLocation>/secrets.json).
    explicit Keychain(QString service, Backend backend = Backend::Auto, QString fileStore = {});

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
    mutable Backend used = Backend::Auto;
};

} // namespace zuv::platform
