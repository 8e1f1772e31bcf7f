/*
 * Turns each bus notification name into calls on the pre-meeting window, and logs the payload
 * first through loggable(). init() must run before anything reaches on_sig_notify, as it makes the
 * connection. The one state kept between notifications is joined: JOINMEETING clears it, a
 * successful JOINMEETINGRESULT sets it, and MEETINGENDED reads it to decide whether the web join
 * is reported as failed.
 */
#include "PremeetingManager.h"

#include "PreMeetingService.h"
#include "PreMeetingVC.h"
#include "PreMeetingWC.h"
#include "analytics/SensorsDataInMeeting.h"
#include "ZUVApp.h"
#include "ZUVApplication.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The join request carries the sign-in data and the attendee key: neither goes to the log.
QString loggable(const QString& name, const QString& notify)
{
    if (name == QLatin1String("OPENFROMWEB"))
        return ZUVApplication::loggableUrl(QUrl(notify, QUrl::TolerantMode));
    if (name != QLatin1String("JOINMEETING"))
        return notify;
    // A payload that does not parse gives an empty object, so the log shows "{}" and not the raw
    // text.
    QJsonObject o = QJsonDocument::fromJson(notify.toUtf8()).object();
    o.remove(QStringLiteral("meetingAuth"));
    o.remove(QStringLiteral("attendeeKey"));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

PremeetingManager* PremeetingManager::getInstance()
{
    static PremeetingManager* instance = new PremeetingManager();
    return instance;
}

PremeetingManager::PremeetingManager()
{
    setObjectName(QStringLiteral("PremeetingManager"));
}

PremeetingManager::~PremeetingManager() = default;

void PremeetingManager::init()
{
    // A second call would connect the bus twice and double every reaction.
    if (initialised)
        return;
    initialised = true;
    // With AutoConnection a signal emitted on another thread is queued to this object's thread, so
    // the window calls below run there.
    connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, this, &PremeetingManager::on_sig_notify, Qt::AutoConnection);

    static QTranslator* translator = nullptr;
    if (!translator)
        translator = new QTranslator();
    QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/translations/main_en_US.qm");
    if (ZUVApp::getInstance()->isChinese())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/translations/main_zh_CN.qm");
    // installTranslator takes no ownership, so the translator is static and never deleted. When
    // the file does not load, nothing is installed and texts stay as written in the source.
    if (translator->load(path))
        QCoreApplication::installTranslator(translator);
}

void PremeetingManager::on_sig_notify(QString name, QString notify)
{
    qInfo("received notify name: %s notify:%s", qUtf8Printable(name), qUtf8Printable(loggable(name, notify)));

    if (name == QLatin1String("APPSTARTED")) {
        PreMeetingWC::shareInstance()->showPreMeeting();
    } else if (name == QLatin1String("MEETINGENDED")) {
        PreMeetingWC* wc = PreMeetingWC::shareInstance();
        wc->showPreMeeting();
        wc->notifyWebMeetigEnded();
        // No success since the last JOINMEETING: the join is reported as failed, with an empty
        // message because no reason is known here.
        if (!joined)
            wc->notifyWebJoinResult(false);
    } else if (name == QLatin1String("OPENFROMWEB")) {
        const QUrlQuery query(QUrl(notify, QUrl::TolerantMode));
        const QString action = query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        const QString conferenceId = query.queryItemValue(QStringLiteral("conference_id"), QUrl::FullyDecoded);
        if (action == QLatin1String("join") && !conferenceId.isEmpty()) {
            PreMeetingService* service = PreMeetingWC::shareInstance()->vc()->preMeetingService();
            service->setJoinFromWebMeetingId(conferenceId);
            service->showJoinFromWeb();
        }
    } else if (name == QLatin1String("JOINMEETINGRESULT")) {
        const QJsonDocument doc = QJsonDocument::fromJson(notify.toLocal8Bit());
        // An unreadable payload is dropped whole: the window hears of no result and joined keeps
        // its value.
        if (doc.isNull())
            return;
        const QJsonValue result = doc.object().value(QStringLiteral("result"));
        // Only a JSON true counts; a missing result, 1 or "true" is a failure.
        const bool success = result.isBool() && result.toBool();
        PreMeetingWC::shareInstance()->notifyWebJoinResult(
            success, doc.object().value(QStringLiteral("errorMessage")).toString());
        if (success)
            joined = true;
    } else if (name == QLatin1String("JOINMEETING")) {
        joined = false;
    } else if (name == QLatin1String("HIDEPREMEETING")) {
        PreMeetingWC::shareInstance()->hidePremeeting();
    } else if (name == QLatin1String("FORCEQUIT")) {
        SensorsDataInMeeting::Shutdown();
        PreMeetingWC::shareInstance()->forceQuit();
    }
}
