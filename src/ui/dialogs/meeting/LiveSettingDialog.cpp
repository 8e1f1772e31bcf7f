/*
 * Hosts the live settings web page in a widget and answers the calls its script makes. The
 * constructor takes the preview picture, creates the page, connects its calls to handleBridge()
 * and loads the address last. Broadcast name and banner live in file-level variables, so they are
 * shared by all dialogs and outlast each of them. Starting and stopping go through
 * ConferenceManager and end with sgnClosed; the widget does not close itself.
 */
#include "LiveSettingDialog.h"

#include <QBuffer>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "AppData.h"
#include "ConferenceManager.h"
#include "WebBridge.h"
#include "ZUVApp.h"
#include "ZUVWebWidget.h"
#include "hubs/QUIService.h"
#include "native/MacWindowPicker.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// Holds the name last sent with startBroadcast. The constructor fills it from the stream info
// while it is empty, so a name chosen earlier wins in a later dialog.
QString g_strName;
QString g_strBannerId;
// Set by the first show of any dialog in the process, not once per dialog. That first show keeps
// the idle flag given to the constructor.
bool g_shownOnce = false;

QString pngBase64(const QPixmap& picture)
{
    // A null picture gives an empty string, so preview_url is then sent empty. Otherwise the
    // result is bare Base64 without a "data:" prefix.
    if (picture.isNull()) return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

QString LiveSettingDialog::allowedOrigin(const QString& server)
{
    // StrictMode rejects a malformed address instead of repairing it. A bad address, an http
    // scheme or a missing host all end in the empty string, which the constructor turns into an
    // empty set of origins.
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) return QString();
    return ZUVWebWidget::originOf(url);
}

QString LiveSettingDialog::pageAddress(const QString& server, const QString& appId)
{
    // The query has to stand before the '#', since everything after that belongs to the fragment.
    // The server string is joined as it is, so it must bring no query or fragment of its own.
    return server + QStringLiteral("?mox-app-id=") + appId + QStringLiteral("#/live-setting-v2");
}

LiveSettingDialog::LiveSettingDialog(LiveStreamInfo* info, QWidget* parent, bool idle)
    : QWidget(parent), m_info(info), m_idle(idle)
{
    setObjectName("LiveSettingDialog");
    resize(425, 290);
    setWindowTitle(tr("Live settings"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frameLive");
    frame->setFrameShape(QFrame::NoFrame);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName("verticalLayout_2");
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);

    if (m_info && g_strName.isEmpty()) g_strName = QString::fromWCharArray(m_info->getName());
    // Taken once here, so the picture is ready when the page first asks for it; later answers send
    // the same one.
    makePreview();

    m_page = new ZUVWebWidget(this, QString(), QStringLiteral("QCefBridge"), QSize(0, 0));
    inner->addWidget(m_page);
    // Connected before loadUrl(), so a call made early by the page is not lost. With this as
    // context the connection ends when the dialog is destroyed.
    connect(m_page, &ZUVWebWidget::sigJsCalled, this,
            [this](const QString& method, const QJsonObject& data, const QString& callbackId) {
                handleBridge(method, data, callbackId, m_page);
            });
    const QString server = ZUVApp::getInstance()->getStringForKey(QStringLiteral("APP/LIVE_SETTING_SERVER"));
    // The page gets the broadcast controls: only the configured server's own https pages may use them.
    const QString origin = allowedOrigin(server);
    // Set before loading, so the restriction is in place when the first page can call.
    m_page->setAllowedOrigins(origin.isEmpty() ? QSet<QString>{} : QSet<QString>{origin});
    m_page->loadUrl(pageAddress(server, ConferenceManager::getInstance()->getMoxAppID()), QString());
}

// Picks the picture by what is being shown: the local share, somebody else's share or, with no
// sharing, the main window. When no source is found m_preview stays null.
void LiveSettingDialog::makePreview()
{
    AppData* app = Singleton<AppData>::instance();
    ConferenceManager* cm = ConferenceManager::getInstance();
    const QSize box(app->Scale(515), app->Scale(290));
    QPixmap picture;
    if (cm->isMeetingInSharing()) {
        if (!app->leftPanel) return;
        if (cm->isSelfSharing()) {
            const ShareSourceInfo& source = app->shareSource;
            if (source.type == 2) {
                // Screens are matched by name, and grabWindow(0) takes the whole screen. If no
                // connected screen has the name, the picture stays null.
                for (QScreen* screen : QGuiApplication::screens())
                    if (screen->name() == source.systemName) {
                        picture = screen->grabWindow(0);
                        break;
                    }
            } else if (source.type == 1) {
                picture = QPixmap(MacWindowPicker::getThumbForWindow(std::uint32_t(source.id)));
            }
        } else if (QWidget* view = app->otherShareView) {
            // Grabbed as a widget: asking a child for its window id would make it a native window.
            picture = view->grab();
        }
    } else if (QWidget* main = app->mainWindow()) {
        picture = getWindowThumbnail(main->winId());
    }
    // Fits the picture inside the box without distortion. With a box of 515 by 290, a 1000 by 1000
    // picture becomes 290 by 290.
    if (!picture.isNull()) m_preview = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QJsonObject LiveSettingDialog::broadcastInfo() const
{
    QJsonObject answer;
    answer["name"] = g_strName;
    answer["banner_id"] = g_strBannerId;
    answer["status"] = m_idle ? 0 : 1;
    answer["preview_url"] = pngBase64(m_preview);
    return answer;
}

void LiveSettingDialog::onReload()
{
    m_page->reload();
}

// Method names are compared without regard to case. The page is passed in, so the answer goes to
// the page that asked.
void LiveSettingDialog::handleBridge(QString method, const QJsonObject& data, QString callbackId, ZUVWebWidget* page)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (method.compare(QLatin1String("getBroadcastInfo"), Qt::CaseInsensitive) == 0) {
        callbackToJS(callbackId, broadcastInfo(), page);
    } else if (method.compare(QLatin1String("startBroadcast"), Qt::CaseInsensitive) == 0) {
        // A missing key reads as an empty string: the name then falls back to the stream info
        // below, while an earlier banner is cleared.
        g_strName = data.value("name").toString();
        g_strBannerId = data.value("banner_id").toString();
        if (m_info) {
            if (g_strName.isEmpty()) g_strName = QString::fromWCharArray(m_info->getName());
            // Filled in before startLive(), so name and banner are in place when the broadcast
            // starts.
            m_info->thirdFlag = false;
            m_info->name = g_strName.toStdWString();
            m_info->bannerId = g_strBannerId.toStdWString();
        }
        cm->startLive();
        if (QUIService* ui = QUIService::getInstance()) emit ui->liveButtonDisabled();
        emit sgnClosed();
    } else if (method.compare(QLatin1String("stopBroadcast"), Qt::CaseInsensitive) == 0) {
        cm->stopLive();
        emit sgnClosed();
    } else {
        // The dispatcher answers what it cannot handle itself: one answer per call.
        handleCommonBridge(method, data, callbackId, page);
    }
}

void LiveSettingDialog::showEvent(QShowEvent* event)
{
    // From the second show on, the flag is read from the live status again. A status of 3, for
    // example, makes m_idle false, and broadcastInfo() then answers status 1.
    if (!g_shownOnce) {
        g_shownOnce = true;
    } else {
        const int status = ConferenceManager::getInstance()->currentLiveStatus();
        ConferenceManager::getInstance()->outputLog(
            3, QStringLiteral("[%1]:current status %2.").arg(QStringLiteral("showEvent")).arg(status));
        // Same sense as at opening: idle while there is no broadcast or no live service.
        m_idle = status == 0 || status == 7;
    }
    QWidget::showEvent(event);
}
