/*
 * Shows a user's picture as a circle, going from a file to m_source, from there to the scaled
 * m_display, and from that to the paint brush. setAvatarUrl chooses between a local file, the
 * cached file and the default head with a download. The downloader is shared, so finished
 * downloads reach every label and are matched by user id. Code that changes m_source has to call
 * updateImage, or the old picture stays on screen.
 */
#include "AvatarLabel.h"

#include "AppData.h"
#include "BundleInfo.h"
#include "download/DownloadUtil.h"
#include "platform/system/NotificationCenter.h"
#include "util/Singleton.h"
#include "util/UiLog.h"
#include "util/Utils.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {
const char* kDefaultHead = ":/res/common/general_headsculpture_bitmap_square.png";
const char* kHeadBackground = ":/res/common/general_bitmap_head_bg.png";

// The application's hook decides the folder; when it is unset or returns nothing, the bundle's
// thumb folder is used. The folder is created if needed and the result ends in a slash, so a file
// name can be appended directly.
QString cacheFolder()
{
    const auto& hooks = AppData::hooks();
    QString folder = hooks.thumbFilePath ? hooks.thumbFilePath() : QString();
    if (folder.isEmpty())
        folder = BundleInfo::thumbFolder();
    QDir().mkpath(folder);
    return folder.endsWith('/') ? folder : folder + '/';
}
} // namespace

QString AvatarLabel::cacheFileFor(const QString& folder, const QString& userId)
{
    // The file the video canvas reads too: one per account, never a path out of the folder.
    return BundleInfo::thumbFile(folder, userId);
}

AvatarLabel::AvatarLabel(QWidget* parent) : QLabel(parent)
{
    setImage(kDefaultHead, kHeadBackground);
    connect(Singleton<DownloadUtil>::instance(), &DownloadUtil::downloadFinished, this,
            &AvatarLabel::onDownloadFinished);
}

// An empty path leaves the current picture alone. The picture is taken over unscaled here; the
// next updateImage, for instance on resize, fits it to the label.
void AvatarLabel::setImage(const QString& imagePath, const QString& backgroundPath)
{
    if (imagePath.isEmpty())
        return;
    m_source = QPixmap(imagePath);
    m_display = m_source;
    m_background = QPixmap(backgroundPath);
}

void AvatarLabel::setName(const QString& name) { m_name = name; }
void AvatarLabel::setRenderType(RenderDataType) {}

// The user id doubles as the task id, which is how onDownloadFinished recognises its own result.
// Without a cache path there is nowhere to save, so nothing is fetched.
void AvatarLabel::requestDownload(const QString& url)
{
    if (m_cachePath.isEmpty())
        return;
    QString id = m_userId;
    QString address = url;
    QString path = m_cachePath;
    Singleton<DownloadUtil>::instance()->startDownload(id, address, path);
}

void AvatarLabel::setAvatarUrl(const QString& userId, const QString& url)
{
    m_userId = userId;
    m_cachePath = cacheFileFor(cacheFolder(), userId);
    bool loaded = false;
    const QString local = QDir::cleanPath(url);
    // The url may also name a file on disk, which then takes precedence over the cache and becomes
    // the label's cache path.
    if (!url.isEmpty() && QFileInfo(local).isFile()) {
        m_cachePath = local;
        loaded = m_source.load(local);
    } else if (!m_cachePath.isEmpty() && QFileInfo::exists(m_cachePath)) {
        // An outdated cache file is not loaded; the default head stands in until the new download
        // arrives.
        if (isFileNeedUpdate(m_cachePath))
            requestDownload(url);
        else
            loaded = m_source.load(m_cachePath);
    }
    UiOutputLog(2, QString("[%1],user(%2)load avatar:%3, result:%4.")
                       .arg("setAvatarUrl", userId, m_cachePath)
                       .arg(loaded ? 1 : 0));
    if (!loaded) {
        m_source = QPixmap(kDefaultHead);
        requestDownload(url);
    }
    updateImage();
}

void AvatarLabel::onDownloadFinished(const QString& taskId, const QString& filePath)
{
    qCInfo(lcZuvUi) << "operator()" << ",taskid:" << taskId << ",userid:" << m_userId << ",filePath:" << filePath;
    // Posted ahead of the user check, so downloads meant for other users are announced too.
    AvatarLabelMac::postDownloadFinished(taskId, filePath);
    // Also drops a late result for the previous user after setAvatarUrl has switched the label to
    // another one.
    if (taskId != m_userId)
        return;
    QPixmap picture;
    if (!picture.load(filePath)) {
        qCInfo(lcZuvUi) << ",load image failed, filePath:" << filePath;
        QImageReader reader(filePath);
        // The second attempt ignores the file's suffix and goes by its content, which helps when a
        // picture was saved under the wrong extension.
        reader.setDecideFormatFromContent(true);
        if (reader.canRead()) {
            QImage image;
            if (reader.read(&image)) {
                picture = QPixmap::fromImage(image);
                if (picture.isNull())
                    qCInfo(lcZuvUi) << ",fromImageReader failed, filePath:" << filePath;
            } else {
                qCInfo(lcZuvUi) << "open is failed...." << reader.errorString();
            }
        } else {
            qCInfo(lcZuvUi) << "can not read...." << reader.errorString();
        }
    }
    // Last attempt, from the raw bytes. An unreadable file ends here and the label keeps the
    // picture it has.
    if (picture.isNull()) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QImage image = imageFromPng(file.readAll());
        if (!image.isNull())
            picture = QPixmap::fromImage(image);
    }
    if (!picture.isNull())
        m_source = picture;
    updateImage();
}

void AvatarLabel::updateImage()
{
    if (m_source.isNull())
        return;
    // Scaling starts from m_source each time, so repeated resizes do not add up losses. The
    // picture covers the whole label: 200x100 in a 40x40 label becomes 80x40, and the surplus
    // width is cut off when painting.
    m_display = m_source.scaled(width(), height(), Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    update();
}

void AvatarLabel::enableMask(bool on)
{
    m_mask = on;
    update();
}

void AvatarLabel::setExtendText(const QString& text)
{
    m_extendText = text;
    update();
}

void AvatarLabel::resetDefault()
{
    m_source = QPixmap(kDefaultHead);
    updateImage();
}

void AvatarLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // One pixel is left free on each side so that the smoothed edge of the circle is not cut off
    // by the widget's border.
    const QRect inner(1, 1, width() - 2, height() - 2);
    // The picture fills the circle as a brush: a clip path would cut its edge without smoothing.
    QBrush picture(m_display);
    // Centres the brush: an 80 px wide picture in a 40 px label is shifted by -20, so its middle
    // part shows.
    picture.setTransform(QTransform::fromTranslate((width() - m_display.width()) / 2, (height() - m_display.height()) / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture);
    painter.drawEllipse(QRectF(inner));
    if (m_mask) {
        painter.setPen(Qt::NoPen);
        // Alpha 120 at opacity 0.5 gives an effective alpha of about 60 of 255, a light darkening.
        painter.setBrush(QColor(21, 21, 21, 120));
        painter.setOpacity(0.5);
        painter.drawEllipse(inner);
    }
    if (!m_extendText.isEmpty()) {
        QFont f = font();
        f.setPixelSize(16);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_extendText);
    }
}

void AvatarLabel::resizeEvent(QResizeEvent*)
{
    updateImage();
}

void AvatarLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
}

// Observers look the values up by these exact key strings, so a renamed key has to change on their
// side too.
void AvatarLabelMac::postDownloadFinished(const QString& userId, const QString& filePath)
{
    zuv::platform::NotificationCenter::defaultCenter().post(
        "kAvatarDownloadedNotification",
        {{"kAvatarDownloadedNotificationInfoUid", userId}, {"kAvatarDownloadedNotificationInfoPath", filePath}});
}

// Returns a circle of twice the radius in width and height, or a null pixmap for null input.
// Unlike updateImage it stretches a picture that is not square.
QPixmap pixmapToRound(const QPixmap& pixmap, int radius)
{
    if (pixmap.isNull())
        return QPixmap();
    const QSize size(2 * radius, 2 * radius);
    QBitmap mask(size);
    // In a QBitmap white means transparent and black opaque, so only the black shape drawn below
    // stays visible.
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::black);
    // The corner radii exceed half the side and Qt limits them to that half, which turns the
    // square into a circle: radius 20 gives a 40x40 disc.
    painter.drawRoundedRect(0, 0, size.width(), size.height(), 2 * radius, 2 * radius);
    // Painting has to end before the bitmap is used as a mask.
    painter.end();
    QPixmap scaled = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setMask(mask);
    return scaled;
}
