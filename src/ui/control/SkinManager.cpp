/*
 * Looks up the UI's images by key, keeps the chosen background, draws stretched bubble pixmaps and
 * builds the role suffixes for names. SkinManager owns one Skin and one handler registry for as
 * long as it lives; a background change goes through it to the Skin's copy and then to AppConfig,
 * which also supplies the starting value. NinePatch uses none of that state, and the suffix
 * functions depend only on their two flags and the installed translation.
 */
#include "SkinManager.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>

#include "AppConfig.h"
#include "util/Singleton.h"

namespace {

const QHash<QString, QString>& icons()
{
    // Built on the first call and shared by every Skin from then on. Two keys may name the same
    // file, as IconFullScreen and IconExpandAll do, so replacing a picture can change more than
    // one key.
    static const QHash<QString, QString> table{
        {"IconReset", ":/res/menu/reset_view.svg"},
        {"IconRewards", ":/res/menu/reward.svg"},
        {"IconAuthorize", ":/res/menu/authorize_on.svg"},
        {"IconDeauthorize", ":/res/menu/authorize_off.svg"},
        {"IconDownstage", ":/res/menu/downstage.svg"},
        {"IconDownstageAll", ":/res/menu/downstage_all.svg"},
        {"IconGrid", ":/res/menu/grid.svg"},
        {"IconSpeaker", ":/res/menu/speaker.svg"},
        {"IconSkin", ":/res/menu/skin.svg"},
        {"IconAllMicOn", ":/res/menu/all_mic_on.svg"},
        {"IconAllMicOff", ":/res/menu/all_mic_off.svg"},
        {"IconMicroClose", ":/res/menu/mic_off.svg"},
        {"IconMicroOpen", ":/res/menu/mic_on.svg"},
        {"IconCameraOpen", ":/res/menu/video_on.svg"},
        {"IconCameraClose", ":/res/menu/video_off.svg"},
        {"IconNameEdit", ":/res/menu/change_name.svg"},
        {"IconSetHost", ":/res/menu/set_host.svg"},
        {"IconSetAudience", ":/res/menu/set_audience.svg"},
        {"IconSetAttendee", ":/res/menu/set_attendee.svg"},
        {"IconKickout", ":/res/menu/kickout.svg"},
        {"IconHandup", ":/res/menu/icon_handup.png"},
        {"IconHandDown", ":/res/menu/handdown.svg"},
        {"IconChat", ":/res/menu/chat.svg"},
        {"IconChatMute", ":/res/menu/chat_mute.svg"},
        {"IconChatUnmute", ":/res/menu/chat_unmute.svg"},
        {"IconChatBadge", ":/res/menu/icon_chat_badge.png"},
        {"IconInvite", ":/res/menu/invitation.svg"},
        {"IconRecord", ":/res/menu/record.svg"},
        {"IconRecordStop", ":/res/menu/record_stop.svg"},
        {"IconRecordPause", ":/res/menu/record_pause.svg"},
        {"IconRecordResume", ":/res/menu/record_resume.svg"},
        {"IconStartLive", ":/res/menu/start_live.svg"},
        {"IconStopLive", ":/res/menu/stop_live.svg"},
        {"IconSettings", ":/res/menu/settings.svg"},
        {"IconMainSettings", ":/res/menu/settings.svg"},
        {"IconMainNotes", ":/res/menu/notes.svg"},
        {"IconMainFeedback", ":/res/menu/feedback.svg"},
        {"IconApplyJoin", ":/res/menu/link.svg"},
        {"IconApplyJoinBadge", ":/res/menu/icon_handup_badge.png"},
        {"IconNotes", ":/res/menu/notes.svg"},
        {"IconHold", ":/res/menu/icon_placeholder.svg"},
        {"IconCallInvite", ":/res/menu/invite_call.svg"},
        {"IconLinkInvite", ":/res/menu/invite_link.svg"},
        {"IconExpandAll", ":/res/menu/expand_all.svg"},
        {"IconCollapseAll", ":/res/menu/collapse_all.svg"},
        {"IconFullScreen", ":/res/menu/expand_all.svg"},
        {"IconLocalRecord", ":/res/menu/local_record.svg"},
        {"IconCloudRecord", ":/res/menu/cloud_record.svg"},
        {"IconClassMode", ":/res/menu/class_mode.svg"},
        {"IconMeetingMode", ":/res/menu/meeting_mode.svg"},
        {"IconAbout", ":/res/menu/about.svg"},
        {"LoadingGif", ":/res/common/loading.gif"},
        {"IconSelected", ":/res/common/icon_select.svg"},
    };
    return table;
}

}  // namespace

Skin::Skin() : m_background(Singleton<AppConfig>::instance()->backgroundImage()) {}

QString Skin::GetIcon(const QString& key) const
{
    // An unknown key gives an empty string, not a fallback icon.
    return icons().value(key);
}

QString Skin::GetBitmap(const QString& key) const
{
    if (key == QLatin1String("defaultBk")) return QStringLiteral(":/res/share/default.png");
    // Read from AppConfig at each call, not from m_background: a change made on the Skin alone
    // shows in currentBackground() but not here.
    if (key == QLatin1String("MainBackground")) return Singleton<AppConfig>::instance()->backgroundImage();
    return QString();
}

void Skin::changeBackground(const QString& path)
{
    qInfo("%s", qPrintable(QStringLiteral("changeBackground ,skin: %1").arg(path)));
    m_background = path;
}

void SkinEventHandlerMgr::addHandler(SkinEventHandler* handler)
{
    // Keeps each handler once, which is why removeHandler can stop at the first match.
    if (!m_handlers.contains(handler)) m_handlers.append(handler);
}

void SkinEventHandlerMgr::removeHandler(SkinEventHandler* handler)
{
    m_handlers.removeOne(handler);
}

SkinManager* SkinManager::Instance()
{
    static SkinManager instance;
    return &instance;
}

SkinManager::SkinManager() : m_skin(new Skin), m_handlers(new SkinEventHandlerMgr) {}

SkinManager::~SkinManager()
{
    delete m_skin;
    delete m_handlers;
}

void SkinManager::changeBackground(const QString& path)
{
    if (!m_skin) return;
    // Both stores have to change: the Skin's copy serves currentBackground(), while the AppConfig
    // value serves GetBitmap and the next Skin to be built.
    m_skin->changeBackground(path);
    Singleton<AppConfig>::instance()->setBackgroundImage(path);
}

QPixmap* SkinManager::NinePatch(QString path, int tcw, int th, int bcw, int bh, int width, int height)
{
    return NinePatch(QPixmap(path), tcw, th, bcw, bh, width, height);
}

QPixmap* SkinManager::NinePatch(const QPixmap& source, int tcw, int th, int bcw, int bh, int width, int height)
{
    auto* result = new QPixmap(width, height);
    // A zero width or height leaves the pixmap null, and a painter cannot draw on one. The caller
    // still gets an object to delete.
    if (result->isNull()) return result;
    // A new pixmap starts with undefined content, so whatever the pieces leave uncovered has to be
    // cleared first.
    result->fill(Qt::transparent);
    const int W = source.width(), H = source.height();
    const QRect bounds(0, 0, W, H);
    auto piece = [&](int x, int y, int w, int h) { return source.copy(QRect(x, y, w, h).intersected(bounds)); };
    // A target without area, such as a width of 20 less two corners of 12, becomes a null pixmap,
    // which drawPixmap skips.
    auto scaled = [](const QPixmap& p, int w, int h) {
        return p.isNull() || w <= 0 || h <= 0 ? QPixmap()
                                              : p.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    int middle = H - th - bh;
    // When the top and bottom bands use up the source, as with 40 rows and bands of 20 and 20, two
    // rows from th down serve as the middle.
    if (middle <= 0) middle = 2;
    QPainter painter(result);
    painter.drawPixmap(0, 0, piece(0, 0, tcw, th));
    painter.drawPixmap(tcw, 0, scaled(piece(tcw, 0, W - 2 * tcw, th), width - 2 * tcw, th));
    painter.drawPixmap(width - tcw, 0, piece(W - tcw, 0, tcw, th));
    painter.drawPixmap(0, th, scaled(piece(0, th, width, middle), width, height - th - bh));
    painter.drawPixmap(0, height - bh, piece(0, H - bh, bcw, bh));
    // With a source 100 wide, bcw 10 and a width of 300, the 20 source columns 10 to 29 stretch to
    // 120 and fill 10 to 129; the fixed piece takes 130 to 169, the right stretch 170 to 289 and
    // the corner 290 to 299.
    painter.drawPixmap(bcw, height - bh, scaled(piece(bcw, H - bh, W / 2 - 20 - bcw, bh), width / 2 - 20 - bcw, bh));
    painter.drawPixmap(width / 2 - 20, height - bh, piece(W / 2 - 20, H - bh, 40, bh));
    painter.drawPixmap(width / 2 + 20, height - bh,
                       scaled(piece(W / 2 + 20, H - bh, W / 2 - 20 - bcw, bh), width / 2 - 20 - bcw, bh));
    painter.drawPixmap(width - bcw, height - bh, piece(W - bcw, H - bh, bcw, bh));
    return result;
}

GlobalService* GlobalService::getInstance()
{
    static GlobalService instance;
    return &instance;
}

namespace {
QString combine(const QString& a, const QString& b, bool translated)
{
    if (!a.isEmpty() && !b.isEmpty())
        return (translated ? QCoreApplication::translate("QApplication", "(%1,%2)") : QStringLiteral("(%1,%2)"))
            .arg(a, b);
    // Exactly one of the two is empty here, so the pattern yields the other alone in brackets,
    // with no stray comma.
    if (!a.isEmpty() || !b.isEmpty())
        return (translated ? QCoreApplication::translate("QApplication", "(%1%2)") : QStringLiteral("(%1%2)"))
            .arg(a, b);
    return QString();
}
}  // namespace

// Before translation, both flags give "(host,me)", isMe alone "(me)" and neither an empty string.
// The bracket pattern is translated as well, so a language can bring its own punctuation.
QString GlobalService::getUserRole(bool isMe, bool isHost) const
{
    const QString a = isHost ? QCoreApplication::translate("QApplication", "host") : QString();
    const QString b = isMe ? QCoreApplication::translate("QApplication", "me") : QString();
    return combine(a, b, true);
}

// The second flag works in reverse: false adds the audience label. So (true, false) gives
// "(audience,me)" and (true, true) gives "(me)". Only the words are translated here; the brackets
// and comma stay fixed.
QString GlobalService::getUserRoleInRoster(bool isMe, bool notAudience) const
{
    const QString a = notAudience ? QString() : QCoreApplication::translate("QApplication", "audience");
    const QString b = isMe ? QCoreApplication::translate("QApplication", "me") : QString();
    return combine(a, b, false);
}
