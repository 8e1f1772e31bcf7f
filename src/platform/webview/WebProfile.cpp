#include "WebProfile.h"

#include "EngineTrust.h"
#include "system/TrustStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <unistd.h>

namespace zuv::platform {

QWebEngineProfile* WebProfile::create(const QString& storageName)
{
    trustExtraCaInEngine();
    static QHash<QString, QWebEngineProfile*> profiles;
    if (QWebEngineProfile* existing = profiles.value(storageName))
        return existing;
    auto* profile = new QWebEngineProfile(storageName, QCoreApplication::instance());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + QStringLiteral("/webprofiles/") + storageName;
    QDir().mkpath(base);
    profile->setPersistentStoragePath(base + QStringLiteral("/storage"));
    profile->setCachePath(base + QStringLiteral("/cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profiles.insert(storageName, profile);
    return profile;
}

void WebProfile::trustExtraCaInEngine()
{
    // Trusted only after the engine asked (WebPage::onCertificateError), the extra CA cost every new
    // connection a refused handshake and a question to this thread first: a request waiting for its
    // connection that long failed when the machine's network changed meanwhile, and the page said
    // the server could not be reached.
    static QSet<QByteArray> trusted;  // certificates the engine already trusts
    const QString caFile = QString::fromStdString(trustedCaFile());
    if (caFile.isEmpty())
        return;
    QList<QSslCertificate> certs = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (certs.isEmpty())
        certs = QSslCertificate::fromPath(caFile, QSsl::Der);
    std::vector<std::string> fresh;
    for (const QSslCertificate& cert : certs)
        if (!trusted.contains(cert.toDer()))
            fresh.push_back(cert.toDer().toStdString());
    if (fresh.empty())
        return;
    if (!trustAuthoritiesInEngine(fresh)) {
        static QSet<QString> told;
        if (!told.contains(caFile))
            qWarning("web profile: the web engine does not trust %s itself; its servers are let through once it asks",
                     qPrintable(caFile));
        told.insert(caFile);
        return;
    }
    for (const std::string& der : fresh)
        trusted.insert(QByteArray::fromStdString(der));
}

void WebProfile::prepareEnvironment()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const char* flag) { flags += flags.isEmpty() ? QByteArray(flag) : " " + QByteArray(flag); };
    // Chromium prints every certificate error it hands to us (the local service's CA, a company CA)
    // to the terminal; WebPage logs the ones it handles, once per host. A flag of the user's own wins.
    if (!flags.contains("--log-level"))
        add("--log-level=3");
    if (geteuid() == 0) {
        // Chromium refuses to run its sandbox as root; without it the GPU process stays off too.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!flags.contains("--disable-gpu"))
            add("--disable-gpu");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // A page is drawn through Qt Quick. Its OpenGL adaptation turns the whole window it sits in to
    // composing through OpenGL, and on an X server without a compositing manager the native child
    // windows of that window (the whiteboard's surface and every widget stacked with it: bars,
    // video tiles, tool frames) then stay black. The software adaptation paints the page as any
    // widget is painted. A backend the user chose wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

namespace {

struct X509Deleter { void operator()(X509* x) const { X509_free(x); } };
struct StoreDeleter { void operator()(X509_STORE* s) const { X509_STORE_free(s); } };
struct CtxDeleter { void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); } };
struct StackDeleter { void operator()(STACK_OF(X509)* s) const { sk_X509_pop_free(s, X509_free); } };

X509* parseCertificate(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    if (X509* der = d2i_X509(nullptr, &p, data.size()))
        return der;
    BIO* bio = BIO_new_mem_buf(data.constData(), int(data.size()));
    X509* pem = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return pem;
}

} // namespace

bool WebProfile::chainVerifies(const QList<QByteArray>& chain, const QString& host, const QString& caFile)
{
    if (chain.isEmpty() || host.isEmpty())
        return false;
    // The system store as OpenSSL finds it (SSL_CERT_FILE, SSL_CERT_DIR) plus the extra CA file.
    std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1)
        return false;
    if (!caFile.isEmpty() && QFile::exists(caFile)
        && X509_STORE_load_file(store.get(), QFile::encodeName(caFile).constData()) != 1)
        return false;
    std::unique_ptr<X509, X509Deleter> leaf(parseCertificate(chain.first()));
    if (!leaf)
        return false;
    std::unique_ptr<STACK_OF(X509), StackDeleter> intermediates(sk_X509_new_null());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (X509* c = parseCertificate(chain.at(i)))
            sk_X509_push(intermediates.get(), c);
    }
    std::unique_ptr<X509_STORE_CTX, CtxDeleter> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    const QByteArray hostUtf8 = host.toUtf8();
    QHostAddress address;
    if (address.setAddress(host)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, hostUtf8.constData()) != 1)
            return false;
    } else if (X509_VERIFY_PARAM_set1_host(param, hostUtf8.constData(), size_t(hostUtf8.size())) != 1) {
        return false;
    }
    return X509_verify_cert(ctx.get()) == 1;
}

} // namespace zuv::platform
