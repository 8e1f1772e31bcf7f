/*
 * Turns a network address, a local file or a ready QImage into m_image and derives from it what is
 * drawn: presetImage and zoom scale m_image into m_pixmap, and paintEvent places that pixmap by
 * m_origin and m_pan. A network picture runs from loadImage through request to replyFinished,
 * which stores the decoded image, sends the next hop of a redirect or calls fail. m_load numbers
 * the loads; a reply carries the number it was requested under and is ignored once the two differ.
 * While m_image is null, m_message is drawn in its place.
 */
#include "ImageView.h"

#include "ApplicationBound.h"
#include "TrustedNetwork.h"
#include "util/CLibpngWarp.h"
#include "util/MacWidgetHelper.h"
#include "util/UiLog.h"
#include "util/Utils.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWheelEvent>
#include "window/TranslucentWindow.h"

ImageView::ImageView(QWidget* parent) : ZUVWidgetExt(parent)
{
    setObjectName("ImageView");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Precise, so it never says so before the half second is over.
    m_doubleClickArms.setSingleShot(true);
    m_doubleClickArms.setTimerType(Qt::PreciseTimer);
    // One millisecond past the strict "more than 500" test in mouseDoubleClickEvent, so the
    // property turns true only when a double click would really be accepted.
    m_doubleClickArms.setInterval(501);
    connect(&m_doubleClickArms, &QTimer::timeout, this, [this] { setProperty("closesOnDoubleClick", true); });
    ZUVWidgetExt::setFixedSize(1280, 720);
    zuv::platform::makeTranslucentWindow(this);
    MacWidgetHelper::putItOnScreenTop(this);
    hide();
    m_close = new QPushButton(this);
    m_close->setObjectName("btnClose");
    m_close->setFixedSize(16, 17);
    // The cuts from top and bottom add up to 51 in all three states, so the visible strip keeps
    // its height and moves down the image by 17, the height of the button, for hover and again for
    // pressed.
    m_close->setStyleSheet("QPushButton#btnClose{border-image: url(:/Resources/theme1/annotate/icon_close.png) 0 0 51 0;}"
                           "QPushButton#btnClose:hover{border-image: url(:/Resources/theme1/annotate/icon_close.png) 17 0 34 0;}"
                           "QPushButton#btnClose:pressed{border-image: url(:/Resources/theme1/annotate/icon_close.png) 34 0 17 0;}");
    m_prev = new QPushButton("<", this);
    m_prev->setObjectName("btnPrevImage");
    m_prev->hide();
    m_next = new QPushButton(">", this);
    m_next->setObjectName("btnNextImage");
    m_next->hide();
    connect(m_close, &QPushButton::clicked, this, &ImageView::dismiss);
    connect(m_prev, &QPushButton::clicked, this, &ImageView::showPrevious);
    connect(m_next, &QPushButton::clicked, this, &ImageView::showNext);
    // Redirects are followed here, a few hops over http/https only.
    m_manager = new QNetworkAccessManager(this);
    ApplicationBound::endWithApplication(m_manager);
    // With automatic redirects the 302 branch of replyFinished would not be reached, and its hop
    // limit and scheme check would not apply.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Connected once on the manager, so the first request of a load and each redirect hop end in
    // the same slot.
    connect(m_manager, &QNetworkAccessManager::finished, this, &ImageView::replyFinished);
}

// True says that the index was in range, not that the picture could be loaded. On a bad index the
// list and the picture shown before stay as they are.
bool ImageView::loadImage(QList<QVariant>& addresses, int index)
{
    if (index < 0 || index >= addresses.size()) {
        qCWarning(lcZuvUi) << "loadImage" << ",index out of range:" << index << ",count:" << addresses.size();
        return false;
    }
    // A copy of the list: showPrevious and showNext step through it later, independent of what the
    // caller does with his.
    m_addresses = addresses;
    m_index = index;
    m_count = addresses.size();
    loadImage(m_addresses.at(index).toString());
    m_prev->setEnabled(index > 0);
    m_next->setEnabled(index < m_count - 1);
    return true;
}

// Hop count and load number travel as request attributes, since replyFinished gets nothing but the
// reply and reads them back from reply->request().
void ImageView::request(const QUrl& url, int hops)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::User, hops);
    request.setAttribute(kLoadAttribute, m_load);
    TrustedNetwork::applyTo(request);
    // The pointer is null once the manager has ended with the application; the load is then
    // dropped without a message.
    if (!m_manager)
        return;
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The announced total refuses a large answer early; it is -1 when the server names no
        // length, so the bytes received are counted as well.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            // Told apart from an abort at the application's end, which says nothing.
            reply->setProperty("tooLarge", true);
            // abort() raises finished at once, which runs replyFinished inside this call; the
            // property has to be set before it.
            reply->abort();
        }
    });
}

bool ImageView::loadImage(const QString& address)
{
    // The size is a query of the picture server's; in a data address it would be part of the picture.
    const bool data = address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
    const QString full = data ? address : address + "&size=960";
    qCInfo(lcZuvUi) << "loadImage" << full;
    if (isValidUrl(full)) {
        // Raised before request() stamps the number on the new load, so that answers to earlier
        // loads no longer match. A redirect hop does not raise it, as it belongs to the same load.
        ++m_load;
        request(QUrl(full), 0);
        return true;
    }
    if (QFile::exists(full)) {
        m_image.load(full);
        presetImage();
        return true;
    }
    return false;
}

void ImageView::setImage(const QImage& image)
{
    m_image = image;
    // Cleared before presetImage, which publishes the message along with the sizes.
    m_message.clear();
    presetImage();
}

// The reason goes to the log only; the window shows one general text for every failure.
// imageChanged is raised here too, so a listener must look at message() to tell a failure from a
// new picture.
void ImageView::fail(const QString& why)
{
    // The picture of another entry must not stand for the one asked for.
    qCWarning(lcZuvUi) << "replyFinished" << "," << why;
    m_image = QImage();
    m_message = tr("The picture could not be loaded.");
    presetImage();
    emit imageChanged();
}

// Tries the decoders in turn: Qt's own from memory, then the libpng wrapper for a body it
// recognises as PNG, and last an image reader on a temporary file. A null image means that none
// could read it.
QImage ImageView::decodeBody(const QByteArray& body)
{
    QPixmap pixmap;
    if (pixmap.loadFromData(body))
        return pixmap.toImage().copy();
    // A body recognised as PNG ends here whether it decodes or not; the temporary file is left to
    // other formats.
    if (CLibpngWarp::Check_is_png(reinterpret_cast<const unsigned char*>(body.constData()),
                                  static_cast<unsigned long>(body.size()))) {
        const QImage image = imageFromPng(body);
        if (!image.isNull())
            return image;
        return image;
    }
    qCInfo(lcZuvUi) << "replyFinished" << ",load image failed";
    // A per-user temporary file, never a fixed name in a folder shared by all users.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    // The X's are replaced by a unique ending, and the file is removed when this object goes out
    // of scope, on the early returns too.
    QTemporaryFile file(folder + "/preview-XXXXXX");
    if (!file.open())
        return QImage();
    file.write(body);
    file.flush();
    // Writing leaves the position at the end, and the reader starts from the current position.
    file.seek(0);
    QImageReader reader(&file);
    // The temporary name has no suffix that could tell the format.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        qCInfo(lcZuvUi) << "can not read...." << reader.errorString();
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        qCInfo(lcZuvUi) << "open is failed...." << reader.errorString();
        return QImage();
    }
    if (image.isNull())
        qCInfo(lcZuvUi) << "replyFinished" << ",fromImageReader failed";
    return image;
}

void ImageView::replyFinished(QNetworkReply* reply)
{
    // Scheduled first, so that every return below frees the reply; it stays usable until control
    // is back in the event loop.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    qCInfo(lcZuvUi) << "replyFinished" << ",code:" << status << ",url:" << target;
    // An answer for an entry left before it came must not take the place of the one shown now.
    if (reply->request().attribute(kLoadAttribute).toULongLong() != m_load)
        return;
    // A data address has no status of its own; decoded without error it stands for a 200.
    const bool data = reply->url().scheme() == QLatin1String("data") && reply->error() == QNetworkReply::NoError;
    // Must come before the cancel test: breaking off a large answer ends in OperationCanceledError
    // as well, and would otherwise pass without a message.
    if (reply->property("tooLarge").toBool()) {
        fail(QStringLiteral("answer larger than %1 bytes refused").arg(kMaxBodyBytes));
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        qCWarning(lcZuvUi) << "replyFinished" << ",canceled";
    } else if (status == 200 && reply->error() != QNetworkReply::NoError) {
        // A body cut off still decodes, half of it grey.
        fail(QStringLiteral("body cut off: ") + reply->errorString());
    } else if (status == 200 || data) {
        const QByteArray body = reply->readAll();
        const QImage image = body.isEmpty() ? QImage() : decodeBody(body);
        if (image.isNull())
            return fail(QStringLiteral("not a picture"));
        m_image = image;
        m_message.clear();
        presetImage();
        emit imageChanged();
    } else if (status == 302) {
        // The first request carries 0, so the first redirect makes 1 and the fifth makes 5, which
        // is still followed; a sixth is refused.
        const int hops = reply->request().attribute(QNetworkRequest::User).toInt() + 1;
        // A relative target is completed from the address that answered. The scheme is tested
        // after that, so a redirect cannot lead to a file: or data: address.
        const QUrl next = reply->url().resolved(target);
        if (hops <= kMaxRedirects && (next.scheme() == "http" || next.scheme() == "https"))
            request(next, hops);
        else
            fail(QStringLiteral("redirect refused: ") + next.toString());
    } else {
        fail(QStringLiteral("status %1, %2").arg(status).arg(reply->errorString()));
    }
}

// Gives a box, not the final size: the caller scales into it with the aspect ratio kept, so one
// side may be left loose. In a 1280 x 720 window, 1920 x 1080 gets 1279 x 719 and ends as 1278 x
// 719; 400 x 300 gets 400 x 719 and stays 400 x 300, so a small picture is not enlarged. A square
// one takes the portrait branch.
QSize ImageView::fitBox(const QSize& image, const QSize& window)
{
    const int w = image.width(), h = image.height(), W = window.width(), H = window.height();
    if (h < w)
        return w > W - 1 ? QSize(W - 1, (W - 1) * h / w) : QSize(w, H - 1);
    return h > H - 1 ? QSize((H - 1) * w / std::max(1, h), H - 1) : QSize(W - 1, h);
}

void ImageView::presetImage()
{
    if (!m_image.isNull()) {
        m_pixmap = QPixmap::fromImage(m_image.scaled(fitBox(m_image.size(), size()), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation));
        m_displayed = m_pixmap.size();
        // The zoom limits follow the picture's own size, not the fitted one: 1920 x 1080 may range
        // from 384 x 216 to 9600 x 5400.
        m_minimum = QSize(m_image.width() / 5, m_image.height() / 5);
        m_maximum = QSize(m_image.width() * 5, m_image.height() * 5);
    } else {
        m_pixmap = QPixmap();
        m_displayed = QSize();
    }
    publish();
    update();
}

void ImageView::publish()
{
    // What the window shows, for the automation probe: no pixel says it.
    const auto text = [](const QSize& s) { return s.isValid() ? QString("%1x%2").arg(s.width()).arg(s.height()) : QString(); };
    setProperty("imageSize", m_image.isNull() ? QString() : text(m_image.size()));
    setProperty("displayedSize", m_image.isNull() ? QString() : text(m_displayed));
    // Measured against the original width: 1920 shown 1278 wide gives 67.
    setProperty("zoomPercent", m_image.isNull() || m_image.width() == 0
                                   ? QString()
                                   : QString::number(qRound(100.0 * m_displayed.width() / m_image.width())));
    setProperty("message", m_message);
}

void ImageView::dismiss()
{
    // Makes a reply still on its way fail the load check in replyFinished; the transfer itself is
    // not broken off.
    ++m_load;
    m_addresses.clear();
    m_index = 0;
    m_count = 0;
    m_image = QImage();
    m_message.clear();
    presetImage();
    hide();
}

void ImageView::showWnd()
{
    show();
    raise();
    m_shown.start();
    setProperty("closesOnDoubleClick", false);
    m_doubleClickArms.start();
}

// A step is 12/11 or 11/12 in whole numbers: a width of 1100 goes to 1200 or 1008. The limits are
// tested before the step, not after, so one step may pass them: with a maximum of 4800, 4800 still
// grows to 5236. From there only the way back is open, and it leads to 4799.
QSize ImageView::zoomTarget(const QSize& d, const QSize& mn, const QSize& mx, int delta)
{
    const QSize in(d.width() * 12 / 11, d.height() * 12 / 11);
    const QSize out(d.width() * 11 / 12, d.height() * 11 / 12);
    const bool inside = mn.width() <= d.width() && d.width() <= mx.width() && mn.height() <= d.height() &&
                        d.height() <= mx.height();
    if (inside)
        return delta > 0 ? in : out;
    if (d.width() >= mx.width() && d.height() >= mx.height())
        return delta < 0 ? out : d;
    if (d.width() <= mn.width() && d.height() <= mn.height())
        return delta > 0 ? in : d;
    return d;
}

void ImageView::zoom(int delta)
{
    if (m_image.isNull())
        return;
    QSize displayed = m_displayed;
    if (displayed.isEmpty())
        displayed = m_image.size();
    const QSize target = zoomTarget(displayed, m_minimum, m_maximum, delta);
    if (target == displayed)
        return;
    // Scaled from m_image each time, not from the last pixmap, so repeated steps do not add up
    // their blur.
    m_pixmap = QPixmap::fromImage(m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Keeping the aspect ratio may give a size slightly under the target; the next step starts
    // from the real one.
    m_displayed = m_pixmap.size();
    publish();
    update();
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    // zoomTarget looks only at the sign, so pixels and wheel angles can stand in for each other.
    zoom(event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y());
}

void ImageView::showPrevious()
{
    if (m_count == 0)
        return;
    // From entry 1 or 0 the step ends at the first entry, where there is nothing further back.
    if (m_index <= 1) {
        m_index = 0;
        m_prev->setEnabled(false);
    } else {
        --m_index;
    }
    m_next->setEnabled(true);
    loadImage(m_addresses.at(m_index).toString());
}

void ImageView::showNext()
{
    if (m_count == 0)
        return;
    ++m_index;
    if (m_index >= m_count - 1) {
        m_index = m_count - 1;
        m_next->setEnabled(false);
    }
    m_prev->setEnabled(true);
    loadImage(m_addresses.at(m_index).toString());
}

void ImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(76, 76, 76, 220));
    if (m_image.isNull()) {
        if (!m_message.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, m_message);
        }
        painter.end();
        ZUVWidgetExt::paintEvent(event);
        return;
    }
    const int W = displayWidth(), H = displayHeight();
    const int dw = m_displayed.width(), dh = m_displayed.height();
    // The corner that centres the picture; negative on an axis where the picture is larger than
    // the window. 1600 x 900 in 1279 x 719 gives (-161, -91). mouseMoveEvent reads it to choose
    // between panning and moving the window.
    m_origin = QPoint(W / 2 - dw / 2, H / 2 - dh / 2);
    if (m_moved) {
        m_pan += m_step;
        m_moved = false;
    }
    // Keeps the pan within the distance from the centred place to the edge. With an origin of -161
    // it runs from -161 to 161, so the picture's edge can reach the window's edge but not come
    // further in.
    auto limit = [](int pan, int origin) {
        const int bound = std::abs(origin);
        if (std::abs(pan) >= bound)
            return pan >= 2 ? bound : -bound;
        return pan;
    };
    m_pan = QPoint(limit(m_pan.x(), m_origin.x()), limit(m_pan.y(), m_origin.y()));
    if (m_origin.x() > 0 && m_origin.y() > 0) {
        painter.drawPixmap(m_origin, m_pixmap);
        return;
    }
    // For one axis: where to start in the window (t), where in the pixmap (s), and how much to
    // draw (e). With origin -161, pan -161, frame 1279 and displayed 1600, t is 1, s is 322 and e
    // is 1278, which is the far end of the picture. Source and target get the same extent, so
    // nothing is scaled here.
    auto axis = [](int origin, int pan, int frame, int displayed, int* t, int* s, int* e) {
        *t = std::max(origin + pan, 1);
        *s = std::max(-(origin + pan), 1);
        *e = std::min({frame - *t, displayed - *s, frame});
    };
    int tx, sx, ex, ty, sy, ey;
    axis(m_origin.x(), m_pan.x(), W, dw, &tx, &sx, &ex);
    axis(m_origin.y(), m_pan.y(), H, dh, &ty, &sy, &ey);
    painter.drawPixmap(QRect(tx, ty, ex, ey), m_pixmap, QRect(sx, sy, ex, ey));
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_last = event->position().toPoint();
        // Taken in screen coordinates, because the window moves under the pointer while it is
        // dragged and local positions would shift with it.
        m_pressPoint = event->globalPosition().toPoint();
        m_pressFrame = frameGeometry().topLeft();
    }
    ZUVWidgetExt::mousePressEvent(event);
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressed) {
        // A picture larger than the window on either axis is panned; a smaller one lets the drag
        // move the window. paintEvent adds the step to m_pan and limits it.
        if (m_origin.x() < 0 || m_origin.y() < 0) {
            setCursor(Qt::SizeAllCursor);
            const QPoint p = event->position().toPoint();
            m_step = p - m_last;
            m_last = p;
            m_moved = true;
            event->accept();
            update();
        } else {
            move(event->globalPosition().toPoint() - m_pressPoint + m_pressFrame);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent*)
{
    // Clicks still arriving while the window comes up must not close it. The clock is invalid
    // until showWnd has run. Unlike dismiss, hide() keeps the picture, the list and a load under
    // way.
    if (m_shown.isValid() && m_shown.elapsed() > 500)
        hide();
}

void ImageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
}

void ImageView::enterEvent(QEnterEvent*)
{
    // With a single picture there is nowhere to step, so the buttons stay hidden.
    if (m_addresses.size() >= 2) {
        m_prev->show();
        m_next->show();
    }
}

void ImageView::leaveEvent(QEvent*)
{
    m_prev->hide();
    m_next->hide();
}

// The buttons are in no layout, so their places are worked out from the window size here.
void ImageView::resizeEvent(QResizeEvent*)
{
    m_close->move(width() - m_close->width() - 2, 2);
    m_next->move(width() - m_next->width() - 5, (height() - m_next->height()) / 2);
    m_prev->move(5, (height() - m_prev->height()) / 2);
}
