/*
 * Carries a screenshot from the snipping tool to the chat. The end of a capture arrives as a
 * notification, is queued to this object's thread and ends in p_dealImage, which passes the
 * picture through a short-lived file to the current bridge. A bridge registers itself at each
 * start, so the latest one to ask gets the result.
 */
#include "CaptureMac.h"

#include <BundleInfo.h>
#include <SnipManager.h>
#include <system/NotificationCenter.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

using zuv::platform::NotificationCenter;

CaptureMac* CaptureMac::shareInstance()
{
    static CaptureMac* instance = new CaptureMac;  // lives until the process ends
    return instance;
}

CaptureMac::CaptureMac()
{
    m_starter = [] { SnipManager::sharedInstance()->startCapture(); };
    // The notification can come on another thread, so the observer only takes the image out and
    // queues the rest. The pointer is tested again when the queued call runs.
    QPointer<CaptureMac> self(this);
    m_token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotifyCaptureEnd), [self](const QString&, const QVariantMap& info) {
            const QImage image = info.value(QStringLiteral("image")).value<QImage>();
            QMetaObject::invokeMethod(
                self.data(),
                [self, image] {
                    if (self) self->p_dealImage(image);
                },
                Qt::QueuedConnection);
        });
}

CaptureMac::~CaptureMac()
{
    NotificationCenter::defaultCenter().removeObserver(m_token);
}

void CaptureMac::setStarter(std::function<void()> starter)
{
    m_starter = std::move(starter);
}

void CaptureMac::startCapture()
{
    if (m_starter) {
        m_starter();
        return;
    }
    qInfo() << "[startCapture] no screenshot tool";
    // Posted without a picture, so it takes the same path as a cancelled capture: the image is
    // null and the chat just comes to the front.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotifyCaptureEnd));
}

void CaptureMac::cancelCapture()
{
    SnipManager::sharedInstance()->endCapture();
}

void CaptureMac::setCallback(CaptureMacBridge* bridge)
{
    m_callback = bridge;
}

QString CaptureMac::captureFolder()
{
    return BundleInfo::appdataFolder() + QStringLiteral("/screencapture");
}

void CaptureMac::p_dealImage(const QImage& image)
{
    // Comes before the null test so that the chat returns to the front after a cancelled capture
    // too.
    if (m_callback) m_callback->bringChatFront();
    if (image.isNull()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "png") || png.isEmpty()) return;

    // The picture is the user's screen: only the user may read it, and it does not outlive the load.
    const QString folder = captureFolder();
    if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = QStringLiteral("%1/%2").arg(folder, QStringLiteral("capture"));
    // A file left from an earlier run has to go first, because NewOnly refuses to open an existing
    // path.
    QFile::remove(path);
    QFile file(path);
    // The write counts only if opening, the full length and the flush all succeed; a partial file
    // is removed.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(png) == png.size() && file.flush();
    file.close();
    if (!written) {
        qInfo().noquote() << QStringLiteral("(%1:%2 %3): write capture faled:%4")
                                 .arg(QFileInfo(QString::fromLatin1(__FILE__)).fileName())
                                 .arg(__LINE__)
                                 .arg(QStringLiteral("p_dealImage"), path);
        QFile::remove(path);
        return;
    }
    // The pixmap is decoded fully here, so the file can be removed before the bridge gets the
    // picture.
    QPixmap pixmap(QDir::cleanPath(path));
    QFile::remove(path);
    if (m_callback) m_callback->onCaptureEnded(pixmap);
}

CaptureMacBridge::CaptureMacBridge(QWidget* chatWidget) : m_chatWidget(chatWidget) {}

CaptureMacBridge::~CaptureMacBridge()
{
    // A capture that ends later must not reach a bridge that is gone.
    CaptureMac* capture = CaptureMac::shareInstance();
    // Another bridge may have registered since, and its registration must stay.
    if (capture->callback() == this) capture->setCallback(nullptr);
}

void CaptureMacBridge::startCapture()
{
    CaptureMac* capture = CaptureMac::shareInstance();
    capture->setCallback(this);
    capture->startCapture();
}

void CaptureMacBridge::bringChatFront()
{
    if (!m_chatWidget) return;
    QWidget* top = m_chatWidget->window();
    top->raise();
    top->activateWindow();
}

void CaptureMacBridge::onCaptureEnded(QPixmap& pixmap)
{
    emit captureEnded(pixmap);
}
