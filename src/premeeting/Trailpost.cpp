/*
 * Fetches a log-upload command over HTTP and starts the helper program with arguments built from
 * the answer. startUploadLog() sends the request and hangs the addresses and token on the reply as
 * properties. OnGetLogUploadCommandCompletely() reads them back, checks the answer and launches
 * the helper. A network error, a body that is not a JSON object, a malformed serial number or a
 * missing helper each end the attempt with a warning, and nothing here retries.
 */
#include "Trailpost.h"

#include "system/HelperPrograms.h"

#include "MacHelper.h"
#include "ZUVApp.h"
#include "TrustedNetwork.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUrl>

namespace {

constexpr quint64 kSevenDays = 604800;

// Each call keeps its own addresses and token with its reply, so overlapping sign-ins cannot
// mix them up.
const char* const kLogUrl = "zuv_logUrl";
const char* const kFileUrl = "zuv_fileUrl";
const char* const kToken = "zuv_token";

// Accepts the time as a JSON number or as a decimal string. Any other type, a missing field or
// text that is not a whole number gives 0, which uploadArguments() turns into a start and end of
// 0.
qint64 readCreateTime(const QJsonValue& v)
{
    if (v.isDouble()) {
        // Outside the 64-bit range the conversion would be undefined.
        const double d = v.toDouble();
        return d > -9.2e18 && d < 9.2e18 ? static_cast<qint64>(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

Trailpost* Trailpost::getInstance()
{
    static Trailpost* instance = new Trailpost();
    return instance;
}

Trailpost::Trailpost()
{
    setObjectName(QStringLiteral("Trailpost"));
}

QString Trailpost::programPath()
{
    return zuv::platform::HelperPrograms::find(QStringLiteral("trailpost"));
}

bool Trailpost::isPlainSerialNumber(const QString& serial)
{
    // The value comes from the server: one that reads as an option would shift the helper's arguments.
    if (serial.startsWith(QLatin1Char('-')))
        return false;
    // Compares against ASCII ranges, so letters and digits of other scripts are refused too. An
    // empty serial skips the loop and passes.
    for (const QChar c : serial) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                           || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!plain)
            return false;
    }
    return true;
}

QStringList Trailpost::uploadArguments(qint64 createTimeMs, const QString& serialNumber, const QString& token,
                                       const QString& logUrl, const QString& fileUrl, const QString& productName)
{
    // The command's time is in milliseconds, the helper's in seconds. For example 1700000000000
    // gives the end 1700000000 and the start 1699395200, seven days earlier; zero or a negative
    // time gives 0 for both.
    const quint64 seconds = createTimeMs > 0 ? static_cast<quint64>(createTimeMs) / 1000 : 0;
    // Below seven days the unsigned difference would wrap to a time far in the future.
    const quint64 start = seconds > kSevenDays ? seconds - kSevenDays : 0;
    // Each option is followed by its value as a separate entry, so values need no shell quoting.
    // Only the token is percent-encoded; the addresses go through as they came.
    return {QStringLiteral("--startTime"), QString::number(start),
            QStringLiteral("--endTime"), QString::number(seconds),
            QStringLiteral("--serialNumber"), serialNumber,
            QStringLiteral("--token"), QString::fromLatin1(QUrl::toPercentEncoding(token)),
            QStringLiteral("--logUrl"), logUrl,
            QStringLiteral("--fileUrl"), fileUrl,
            QStringLiteral("--productName"), productName};
}

void Trailpost::startUploadLog(QString logUrlIn, QString tokenIn, QString fileUrlIn)
{
    qInfo().noquote() << "start upload log, request:" << logUrlIn << "file:" << fileUrlIn;
    // These members hold the latest call's values only. The reply handler must read the reply's
    // properties instead, since a second sign-in may have overwritten the members by then.
    logUrl = logUrlIn;
    token = tokenIn;
    fileUrl = fileUrlIn;

    // The instance lives until the process ends, so the application owns the manager: a request still
    // out when the application ends goes with it rather than finishing after everything it needs has gone.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    connect(manager, &QNetworkAccessManager::finished, this, &Trailpost::OnGetLogUploadCommandCompletely);
    QNetworkRequest request(QUrl(logUrl + QStringLiteral("/v2/api/commands?os_name=mac"), QUrl::TolerantMode));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("mox-app-id", ZUVApp::getInstance()->getAppId().toUtf8());
    request.setRawHeader("zuv-meeting-token", token.toUtf8());
    TrustedNetwork::applyTo(request);
    QNetworkReply* reply = manager->get(request);
    // Setting these after get() is in time, because finished is delivered from the event loop and
    // not from within get().
    reply->setProperty(kLogUrl, logUrl);
    reply->setProperty(kFileUrl, fileUrl);
    reply->setProperty(kToken, token);
}

void Trailpost::OnGetLogUploadCommandCompletely(QNetworkReply* reply)
{
    if (!reply)
        return;
    QNetworkAccessManager* manager = reply->manager();
    const QByteArray body = reply->readAll();
    // Covers every return below. Both objects go through deleteLater() because this slot runs
    // inside a signal the manager is still emitting, and the reply's properties are still read
    // further down.
    const auto done = qScopeGuard([&] {
        reply->deleteLater();
        if (manager)
            manager->deleteLater();
    });
    if (reply->error() != QNetworkReply::NoError) {
        qWarning("failed to get the log upload command, data is %s", body.constData());
        return;
    }
    qInfo("successful to get the log upload command, data is %s", body.constData());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning("invalide return");
        return;
    }
    const QJsonObject command = doc.object();
    const qint64 createTime = readCreateTime(command.value(QStringLiteral("create_time")));
    const QJsonValue serialValue = command.value(QStringLiteral("serial_number"));
    // A missing or non-string serial number becomes empty, which the check below accepts, so the
    // helper then gets an empty value.
    const QString serial = serialValue.isString() ? serialValue.toString() : QString();
    if (!isPlainSerialNumber(serial)) {
        qWarning("refused a log upload command with a malformed serial number");
        return;
    }
    const QStringList args = uploadArguments(createTime, serial,
                                             reply->property(kToken).toString(),
                                             reply->property(kLogUrl).toString(),
                                             reply->property(kFileUrl).toString(), MacHelper::getExecutableName());
    const QString program = programPath();
    if (program.isEmpty()) {
        qWarning("log upload helper trailpost is not installed");
        return;
    }
    MacHelper::startNewProcess(program, args);
}
