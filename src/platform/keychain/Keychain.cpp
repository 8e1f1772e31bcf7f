// glib names a struct member "signals", which Qt defines as a macro: include it first.
#include <libsecret/secret.h>

#include "Keychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace zuv::platform {

Q_LOGGING_CATEGORY(lcKeychain, "zuv.keychain")

namespace {

// One lock for all Keychain objects of the process, since several may share a file and fileSet
// reads, changes and rewrites it whole.
std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

// The search matches on this schema as well as on the two attributes, so renaming it or either
// attribute would leave secrets already stored unfound.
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

// How one call to the Secret Service ended.
enum class Outcome { Done, NotThere, Unavailable, Failed };

// What a call to the service has to say, logged by the caller once it has the answer. A worker
// whose caller gave up says nothing: it may end after main() has returned, when logging is gone.
struct CallNote {
    bool warning;
    QString line;
};
// Points at the worker's own list while its work runs and is null on other threads, where note()
// therefore drops the line.
thread_local QList<CallNote>* callNotes = nullptr;

void note(bool warning, const QString& line)
{
    if (callNotes)
        callNotes->append({warning, line});
}

struct ServiceAnswer {
    // A default-built answer means no usable service: the busy, time-out and no-connection paths
    // return {} and rely on this value.
    Outcome outcome = Outcome::Unavailable;
    std::optional<QString> secret;
};

// A call that outlived its time limit may still run; later calls skip the service meanwhile.
std::atomic<bool> serviceBusy{false};

// Runs work(cancellable) on a worker and waits at most limitMs for it. On time-out the call is
// cancelled and left to finish on its own.
ServiceAnswer withTimeLimit(int limitMs, std::function<ServiceAnswer(GCancellable*)> work)
{
    // Tests and sets in one step, so at most one worker runs. The worker clears the flag, not the
    // waiting caller, so after a time-out it stays set until the late call really ends.
    if (serviceBusy.exchange(true)) {
        qCWarning(lcKeychain) << "secret service still busy with an earlier call";
        return {};
    }
    // Owned jointly by caller and worker: a caller that gave up may return while the worker still
    // uses the cancellable, and whichever lets go last releases it.
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        ServiceAnswer answer;
        QList<CallNote> notes;
        GCancellable* cancellable = g_cancellable_new();
        ~Shared() { g_object_unref(cancellable); }
    };
    auto shared = std::make_shared<Shared>();
    // Detached, because joining would bring back the unlimited wait. The work must own what it
    // uses, as it can outlive the caller's frame.
    std::thread([shared, work = std::move(work)] {
        QList<CallNote> notes;
        callNotes = &notes;
        ServiceAnswer answer = work(shared->cancellable);
        callNotes = nullptr;
        // Answer, notes and done change under one lock, so a caller that sees done sees all of
        // them. The busy flag is cleared before that caller can go on, so its next call is not
        // refused because of this one.
        std::lock_guard lock(shared->m);
        shared->answer = std::move(answer);
        shared->notes = std::move(notes);
        shared->done = true;
        serviceBusy = false;
        shared->cv.notify_all();
    }).detach();
    std::unique_lock lock(shared->m);
    // The predicate also covers a worker that finished before the wait began. With limitMs 500, a
    // worker done after 200 ms gives its answer then; one that needs 800 ms yields Unavailable at
    // about 500 ms, and nobody reads its late answer.
    if (!shared->cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return shared->done; })) {
        g_cancellable_cancel(shared->cancellable);
        qCWarning(lcKeychain) << "secret service did not answer within" << limitMs << "ms";
        return {};
    }
    for (const CallNote& n : shared->notes) {
        if (n.warning)
            qCWarning(lcKeychain).noquote() << n.line;
        else
            qCInfo(lcKeychain).noquote() << n.line;
    }
    return shared->answer;
}

// Takes over the error and frees it, so the caller must not touch it afterwards. Null means no
// error and is ignored, which lets callers pass the result unchecked.
void noteError(const char* what, GError* error)
{
    if (error) {
        note(true, QString::fromUtf8(what) + QLatin1Char(' ') + QString::fromUtf8(error->message));
        g_error_free(error);
    }
}

// Null on failure; otherwise the caller owns a reference and must release it.
SecretService* connectService(GCancellable* cancellable)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
    noteError("no secret service:", error);
    return service;
}

// The unlocked items of ours for the account; locked ones are left alone (unlocking would prompt).
GList* unlockedItems(SecretService* service, const QByteArray& group, const QByteArray& account,
                     GCancellable* cancellable, bool* failed)
{
    // The table has no free functions and only borrows its strings, so group and account must stay
    // alive until the search has ended.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(group.constData()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.constData()));
    GError* error = nullptr;
    // Asks for every match instead of the first, with the secrets loaded along, so that
    // serviceLookup can read them from the items.
    GList* items = secret_service_search_sync(service, schema(), attributes,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                              cancellable, &error);
    g_hash_table_unref(attributes);
    *failed = error != nullptr;
    noteError("secret service search failed:", error);
    GList* unlocked = nullptr;
    // Each item's reference is either dropped here or moved into the new list, so only the old
    // list's cells are freed below. Prepending reverses the order: matches A, B (locked), C become
    // C, A.
    for (GList* it = items; it; it = it->next) {
        auto* item = SECRET_ITEM(it->data);
        if (secret_item_get_locked(item))
            g_object_unref(item);
        else
            unlocked = g_list_prepend(unlocked, item);
    }
    g_list_free(items);
    return unlocked;
}

void freeItems(GList* items)
{
    g_list_free_full(items, g_object_unref);
}

ServiceAnswer serviceStore(const QString& group, const QString& account, const QString& secret,
                           GCancellable* cancellable)
{
    SecretService* service = connectService(cancellable);
    if (!service)
        return {};
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, cancellable, &error);
    noteError("no default collection:", error);
    // A missing or locked collection ends as Unavailable before the secret is handed over.
    const bool usable = collection && !secret_collection_get_locked(collection);
    if (!usable)
        note(false, QLatin1String(collection ? "default collection locked" : "no default collection"));
    if (collection)
        g_object_unref(collection);
    g_object_unref(service);
    if (!usable)
        return {};
    const QByteArray label = (group + QStringLiteral(" ") + account).toUtf8();
    // The error is still null here, as GLib requires: a failed collection lookup gave no
    // collection and has already returned. The attribute names must match schema(), the final null
    // ends the argument list, and the toUtf8() temporaries live until the call returns.
    const gboolean ok = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.toUtf8().constData(), cancellable, &error,
        "service", group.toUtf8().constData(), "account", account.toUtf8().constData(), nullptr);
    if (ok)
        return {Outcome::Done, {}};
    noteError("secret service store failed:", error);
    return {Outcome::Failed, {}};
}

ServiceAnswer serviceLookup(const QString& group, const QString& account, GCancellable* cancellable)
{
    SecretService* service = connectService(cancellable);
    if (!service)
        return {};
    bool failed = false;
    GList* items = unlockedItems(service, group.toUtf8(), account.toUtf8(), cancellable, &failed);
    // The answer if no item yields a secret: Unavailable after a failed search, NotThere after one
    // that ran. An empty stored text still counts as found, because the optional is then set.
    ServiceAnswer answer{failed ? Outcome::Unavailable : Outcome::NotThere, {}};
    for (GList* it = items; it && !answer.secret; it = it->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(it->data));
        if (value) {
            answer = {Outcome::Done, QString::fromUtf8(secret_value_get_text(value))};
            secret_value_unref(value);
        }
    }
    freeItems(items);
    g_object_unref(service);
    return answer;
}

ServiceAnswer serviceRemove(const QString& group, const QString& account, GCancellable* cancellable)
{
    SecretService* service = connectService(cancellable);
    if (!service)
        return {};
    bool failed = false;
    GList* items = unlockedItems(service, group.toUtf8(), account.toUtf8(), cancellable, &failed);
    // Finding nothing to delete counts as Done, so removing an absent secret succeeds.
    ServiceAnswer answer{failed ? Outcome::Unavailable : Outcome::Done, {}};
    for (GList* it = items; it; it = it->next) {
        GError* error = nullptr;
        // One failure fixes the outcome as Failed, but the loop goes on: if the second of three
        // deletions fails, the first and third items are still gone.
        if (!secret_item_delete_sync(SECRET_ITEM(it->data), cancellable, &error)) {
            noteError("secret service remove failed:", error);
            answer.outcome = Outcome::Failed;
        }
    }
    freeItems(items);
    g_object_unref(service);
    return answer;
}

} // namespace

// In the initializers the names in parentheses are the parameters, not the members. An empty
// fileStore selects the default path.
Keychain::Keychain(QString service, Backend backend, QString fileStore)
    : service(std::move(service)), backend(backend),
      filePath(fileStore.isEmpty() ? defaultFileStore() : std::move(fileStore))
{
}

QString Keychain::defaultFileStore()
{
    // Qt builds this location from the organization and application names, so they must be set
    // before a Keychain takes the default path.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secrets.json");
}

bool Keychain::setSecret(const QString& account, const QString& secret)
{
    // Held during the wait for the service too, so calls on other Keychain objects may block for
    // that long.
    std::lock_guard lock(storeMutex());
    if (backend != Backend::File) {
        // A local copy keeps this out of the lambda: after a time-out the worker may still run
        // when the Keychain is gone.
        const QString group = service;
        const ServiceAnswer answer = withTimeLimit(serviceTimeLimitMs, [group, account, secret](GCancellable* c) {
            return serviceStore(group, account, secret, c);
        });
        if (answer.outcome == Outcome::Done) {
            used = Backend::SecretService;
            // A copy left in the fallback file from a run without the service must not linger.
            fileSet(account, std::nullopt);
            return true;
        }
        // Auto: whatever kept the service from taking it (a dismissed prompt, a locked or missing
        // collection, no answer) leaves the secret to the file, as without a service.
        if (backend != Backend::Auto)
            return false;
    }
    // Set before the write, so it names the file even when fileSet fails.
    used = Backend::File;
    return fileSet(account, secret);
}

std::optional<QString> Keychain::secret(const QString& account) const
{
    std::lock_guard lock(storeMutex());
    if (backend != Backend::File) {
        const QString group = service;
        const ServiceAnswer answer = withTimeLimit(
            serviceTimeLimitMs, [group, account](GCancellable* c) { return serviceLookup(group, account, c); });
        // Without a secret, whatever the outcome, Auto goes on to the file, where setSecret may
        // have put it when the service did not take it.
        if (answer.secret) {
            used = Backend::SecretService;
            return answer.secret;
        }
        if (backend != Backend::Auto)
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
        const QString group = service;
        const ServiceAnswer answer = withTimeLimit(
            serviceTimeLimitMs, [group, account](GCancellable* c) { return serviceRemove(group, account, c); });
        // Done is a success for either backend. Unavailable passes only for Auto, which can work
        // from the file alone; Failed makes the result false for both.
        ok = answer.outcome == Outcome::Done || (backend == Backend::Auto && answer.outcome == Outcome::Unavailable);
    }
    // The file comes first so that its copy is removed even when the service failed; with the
    // operands swapped, && would skip it.
    return fileSet(account, std::nullopt) && ok;
}

std::optional<QString> Keychain::fileGet(const QString& account) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The layout is service, then account, then secret. Invalid JSON or a missing level turns into
    // an empty object, so it ends as nullopt below without checks of its own.
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue v = all.value(service).toObject().value(account);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Rewrites the whole file, keeping the entries of other services and accounts; nullopt removes the
// account. Callers must hold storeMutex, or two writers starting from the same content would lose
// one change.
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
    // This is a copy, hence the insert back into all below. With {"a":{"x":"1"}}, service a,
    // account y and secret 2, the file becomes {"a":{"x":"1","y":"2"}}. Removing an account that
    // is not listed returns without writing.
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
    // Writes go to a temporary file that commit() renames over the old one, so a failure before
    // that leaves the stored secrets as they were.
    QSaveFile out(filePath);
    const bool opened = out.open(QIODevice::WriteOnly);
    // Restored before the early return, so a failed open does not leave the process with the
    // narrow mask.
    umask(old);
    if (!opened) {
        qCWarning(lcKeychain).noquote() << "cannot write secret file" << filePath;
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: commit() fails if an earlier write did.
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    if (!out.commit())
        return false;
    ::chmod(QFile::encodeName(filePath).constData(), 0600);
    return true;
}

} // namespace zuv::platform
