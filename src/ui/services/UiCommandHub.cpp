/*
 * Carries user commands and computer-audio changes from the interface to the rest of the
 * application. The help command collects the session's values, builds the feedback address from
 * them and hands it to the desktop. The audio notifications write the flags in AppData before they
 * emit, so a directly connected slot already reads the new state. Three public function members
 * stand between the hub and the outside; the constructor gives them their working defaults and
 * they can be replaced afterwards.
 */
#include "UiCommandHub.h"

#include <AppConfig.h>
#include <AppData.h>
#include <ConferenceManager.h>
#include <util/Singleton.h>

#include <QDesktopServices>
#include <QUrlQuery>
#include <QtDebug>

namespace {

FeedbackValues conferenceFeedbackValues()
{
    ConferenceManager* manager = ConferenceManager::getInstance();
    FeedbackValues v;
    v.address = manager->getFeedbackUrl();
    // Without an address the other values are not collected: feedbackUrl() then returns an empty
    // URL and the help click ends without opening anything.
    if (v.address.isEmpty()) return v;
    v.userId = manager->selfUserId();
    v.meetingUid = manager->getMeetingUid();
    v.moxAppId = manager->getMoxAppID();
    v.conferenceId = manager->getMeetingID();
    v.version = Singleton<AppConfig>::instance()->GetAppVersion();
    v.environment = manager->environment();
    return v;
}

}  // namespace

UiCommandHub::UiCommandHub(QObject* parent)
    : QUIService(parent),
      feedbackSource(conferenceFeedbackValues),
      urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      disconnectPCAudio([](bool flag) { ConferenceManager::getInstance()->disconnectPCAudioDevice(flag); })
{
}

UiCommandHub* UiCommandHub::instance()
{
    UiCommandHub* hub = Singleton<UiCommandHub>::instance();
    // A service that is already installed is kept; the hub takes the place only when it is free.
    if (!QUIService::getInstance()) QUIService::setInstance(hub);
    return hub;
}

QUrl UiCommandHub::feedbackUrl(const FeedbackValues& values)
{
    if (values.address.isEmpty()) return {};
    QUrl url(values.address, QUrl::TolerantMode);
    // Starts from the query already in the address, because setQuery() below replaces the whole of
    // it. An address ending in "?lang=en" keeps lang and gets user_id and the others after it.
    QUrlQuery query(url);
    const std::pair<const char*, QString> items[] = {{"user_id", values.userId},
                                                     {"uid", values.meetingUid},
                                                     {"mox-app-id", values.moxAppId},
                                                     {"platform", QStringLiteral("macos")},
                                                     {"conference_id", values.conferenceId},
                                                     {"version", values.version},
                                                     {"from", QStringLiteral("0")},
                                                     {"env", values.environment}};
    for (const auto& [key, value] : items) {
        // Encode the characters that would split or end a query value; the rest stays readable.
        QString encoded = value;
        // The percent sign must go first, or the signs put in by the later steps would be encoded
        // again. "a&b%" becomes "a&b%25" and then "a%26b%25"; in the reverse order it would end as
        // "a%2526b%25".
        encoded.replace(QLatin1Char('%'), QLatin1String("%25"))
            .replace(QLatin1Char('&'), QLatin1String("%26"))
            .replace(QLatin1Char('='), QLatin1String("%3D"))
            .replace(QLatin1Char('+'), QLatin1String("%2B"))
            .replace(QLatin1Char('#'), QLatin1String("%23"));
        query.addQueryItem(QString::fromLatin1(key), encoded);
    }
    url.setQuery(query);
    return url;
}

void UiCommandHub::notifyPCAudioConnected()
{
    Singleton<AppData>::instance()->pcAudioConnected = true;
    emit SgnPCAudioConnected();
}

void UiCommandHub::onHelpBtnClicked()
{
    const QUrl url = feedbackUrl(feedbackSource());
    if (url.isEmpty()) return;
    qInfo().noquote() << "onHelpBtnClicked" << url.toString();
    urlOpener(url);
}

void UiCommandHub::notifyPCAudioDisconnected(bool flag)
{
    AppData* data = Singleton<AppData>::instance();
    data->pcAudioConnected = false;
    // The mute state is saved before the device is disconnected, so it is the one that held while
    // the audio was still connected. Both flags are written before the signal goes out.
    data->micMutedToRestore = data->selfAudioMuted;
    disconnectPCAudio(flag);
    emit SgnPCAudioDisconnected();
}
