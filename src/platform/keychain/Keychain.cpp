// glib names a struct member "signals", which Qt defines as a macro: include it first.
#include <libsecret/secret.h>

#include "Keychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>
#include <sys/stat.h>

namespace zuv::platform {

Q_LOGGING_CATEGORY(lcKeychain, "zuv.keychain")

namespace {

std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

const SecretSchema* schema()
{
    static const SecretSchema s = {
        "org.zuv.ZUVMeeting.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// True when the error means "no Secret Service here" rather than a failure of the store itself.
bool serviceMissing(const GError* error)
{
    return error && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR
                     || error->domain == SECRET_ERROR);
}

} // namespace

Keychain::Keychain(QString service, Backend backend, QString fileStore)
    : service(std::move(service)), backend(backend),
      filePath(fileStore.isEmpty() ? defaultFileStore() : std::move(fileStore))
{
}

QString Keychain::defaultFileStore()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secrets.json");
}

bool Keychain::setSecret(const QString& account, const QString& secret)
{
    std::lock_guard lock(storeMutex());
    if (backend != Backend::File) {
        GError* error = nullptr;
        const QByteArray label = (service + QStringLiteral(" ") + account).toUtf8();
        const gboolean ok = secret_password_store_sync(
            schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.toUtf8().constData(), nullptr, &error,
            "service", service.toUtf8().constData(), "account", account.toUtf8().constData(), nullptr);
        if (ok) {
            used = Backend::SecretService;
            // A copy left in the fallback file from a run without the service must not linger.
            fileSet(account, std::nullopt);
            return true;
        }
        qCWarning(lcKeychain).noquote() << "secret service store failed:" << (error ? error->message : "unknown");
        const bool fallBack = backend == Backend::Auto && serviceMissing(error);
        if (error)
            g_error_free(error);
        if (!fallBack)
            return false;
    }
    used = Backend::File;
    return fileSet(account, secret);
}

std::optional<QString> Keychain::secret(const QString& account) const
{
    std::lock_guard lock(storeMutex());
    if (backend != Backend::File) {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "service",
                                                   service.toUtf8().constData(), "account",
                                                   account.toUtf8().constData(), nullptr);
        if (value) {
            used = Backend::SecretService;
            const QString result = QString::fromUtf8(value);
            secret_password_free(value);
            return result;
        }
        const bool fallBack = backend == Backend::Auto;
        if (error) {
            qCWarning(lcKeychain).noquote() << "secret service lookup failed:" << error->message;
            g_error_free(error);
        }
        if (!fallBack)
            return std::nullopt;
    }
    used = Backend::File;
    return fileGet(account);
}

bool Keychain::removeSecret(const QString& account)
{
    std::lock_guard lock(storeMutex());
    bool ok = true;
    if (backend != Backend::File) {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "service", service.toUtf8().constData(), "account",
                                   account.toUtf8().constData(), nullptr);
        if (error) {
            ok = backend == Backend::Auto && serviceMissing(error);
            g_error_free(error);
        }
    }
    return fileSet(account, std::nullopt) && ok;
}

std::optional<QString> Keychain::fileGet(const QString& account) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue v = all.value(service).toObject().value(account);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

bool Keychain::fileSet(const QString& account, const std::optional<QString>& secret)
{
    QJsonObject all;
    {
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly))
            all = QJsonDocument::fromJson(file.readAll()).object();
        else if (!secret)
            return true;  // nothing stored, nothing to remove
    }
    QJsonObject entries = all.value(service).toObject();
    if (secret)
        entries.insert(account, *secret);
    else if (!entries.contains(account))
        return true;
    else
        entries.remove(account);
    all.insert(service, entries);

    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    // Created 0600 before any byte is written, so the secret is never readable by others.
    const mode_t old = umask(077);
    QSaveFile out(filePath);
    const bool opened = out.open(QIODevice::WriteOnly);
    umask(old);
    if (!opened) {
        qCWarning(lcKeychain).noquote() << "cannot write secret file" << filePath;
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    if (!out.commit())
        return false;
    ::chmod(QFile::encodeName(filePath).constData(), 0600);
    return true;
}

} // namespace zuv::platform
