/*
 * Holds free functions for widgets, nearly all without state of their own. A style sheet is read
 * from a file, gets its placeholders expanded by ReplaceTheme and is then put on a widget.
 * Centring a window and keeping it on screen rest on two pure calculations, centredTopLeft and
 * insideScreenPosition, fed with screen or window rectangles. The click debounce runs on
 * GetTickCount, whose replaceable clock is the only mutable state shared here and sits behind a
 * mutex; the time of the last accepted click lives on the clicked object itself.
 */
#include "Utils.h"

#include "CLibpngWarp.h"
#include "QtAPIAdaption.h"
#include "UiLog.h"
#include "window/MappedPlace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <vector>

// ---- style sheets ----

const QMap<QString, QString>& ThemeSheetMap()
{
    static const QMap<QString, QString> map = {
        {"$QScrollBarH", ":/qss/QScrollBarH.qss"},
        {"$QScrollBarV", ":/qss/QScrollBarV.qss"},
        {"$ShareContainer", ":/qss/ShareContainer.qss"},
        {"$VideoContainer", ":/qss/VideoContainer.qss"},
        {"$VideoDockArea", ":/qss/VideoDockArea.qss"},
    };
    return map;
}

QString ReadQssFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Expands the placeholders in key order, in place. A sheet file that can't be read yields an empty
// string, so its placeholder simply disappears. A placeholder inside an inserted sheet is expanded
// only if its key sorts after the one just replaced.
void ReplaceTheme(QString& sheet)
{
    const auto& map = ThemeSheetMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        sheet.replace(it.key(), ReadQssFile(it.value()), Qt::CaseSensitive);
}

QString ScaleSheet(const QString& sheet, int)
{
    return sheet;
}

// The dpi is only logged. An unreadable file gives an empty sheet, which clears whatever sheet the
// widget had.
void ReloadStyleSheet(QWidget* widget, const QString& sheetFile, int dpi)
{
    qCInfo(lcZuvUi) << "ReloadStyleSheet" << ",sheetFile:" << sheetFile << ",dpi:" << dpi;
    if (!widget)
        return;
    QString sheet = ReadQssFile(sheetFile);
    ReplaceTheme(sheet);
    widget->setStyleSheet(sheet);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The sheet is named after the class of the widget passed in but is applied to its top-level
// window, so a child's class decides how the whole window looks.
void handleDPIChanged(QWidget* widget, int dpi)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (!window || !window->isWindow())
        return;
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    ReloadStyleSheet(window, QString(":/qss/%1.qss").arg(className), dpi);
    qCInfo(lcZuvUi) << "handleDPIChanged" << ",class:" << className << ",dpi:" << dpi;
}

void updateStyle(QWidget* widget)
{
    if (!widget)
        return;
    // Qt does not re-evaluate property selectors when a dynamic property changes; unpolishing and
    // polishing forces it. Call this after setting a property that a sheet selects on, or the old
    // look stays.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void updateWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->update();
    // The made-up Leave event drops a hover state that would otherwise stick when the widget moved
    // or was covered without the mouse leaving it. It is delivered synchronously, so a stack
    // object will do.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

// ---- placement ----

QPoint centredTopLeft(const QRect& area, int w, int h)
{
    // QRect's right() is left + width - 1, hence the matching w - 1 below. A 400 wide window on a
    // 1920 wide area at 0: the centre is 1919 / 2 = 959, minus 399 / 2 = 199, gives 760. The sum
    // is taken in 64 bits so that extreme coordinates cannot overflow.
    const qint64 cx = (static_cast<qint64>(area.left()) + area.right()) / 2;
    const qint64 cy = (static_cast<qint64>(area.top()) + area.bottom()) / 2;
    return QPoint(static_cast<int>(cx - (w - 1) / 2), static_cast<int>(cy - (h - 1) / 2));
}

// Centres over the given parent, else over the widget's own parent, else (none, or it is hidden)
// on the primary screen.
void setWidgetCenter(QWidget& widget, QWidget* parent, int x, int y)
{
    QRect area = QtAPIAdaption::availableGeometry(&widget);
    if (!parent)
        parent = widget.parentWidget();
    if (parent && !parent->isHidden())
        area = parent->geometry();
    // A position other than (0, 0) wins over centring; (0, 0) itself means "centre it".
    if (x != 0 || y != 0) {
        widget.move(x, y);
        return;
    }
    widget.move(centredTopLeft(area, widget.width(), widget.height()));
}

void setWidgetCenter(QWidget* widget, QWidget* parent)
{
    if (widget)
        setWidgetCenter(*widget, parent, 0, 0);
}

void setWidgetCenter(QWidget* widget)
{
    if (widget)
        setWidgetCenter(*widget, widget->parentWidget(), 0, 0);
}

void setDialogCenter(QWidget* dialog, QWidget* parent)
{
    if (!dialog)
        return;
    QWidget* window = dialog->window();
    if (!window || !window->isWindow())
        return;
    QRect area = QtAPIAdaption::availableGeometry(window);
    // Over the window the reference lies in: a child's geometry is in its parent's coordinates.
    QWidget* reference = parent ? parent->window() : nullptr;
    if (!reference && window->parentWidget())
        reference = window->parentWidget()->window();
    if (reference && !reference->isHidden())
        area = zuv::platform::frameOf(reference);
    // For a top-level window move() places the frame's corner, so the size being centred has to
    // come from the frame as well.
    const QSize frame = zuv::platform::frameOf(window).size();
    window->move(centredTopLeft(area, frame.width(), frame.height()));
}

// Pulls g back inside a. The right and bottom overflows are corrected after the left and top ones,
// and each is clamped again, so a window larger than the area keeps its top-left corner visible.
// With a spanning 0 to 1919 and g at x 1800, 400 wide, right is 2199 and x becomes 1919 + 1800 -
// 2199 - 1 = 1519.
QPoint insideScreenPosition(const QRect& g, const QRect& a)
{
    int x = std::max(g.left(), a.left());
    int y = std::max(g.top(), a.top());
    if (g.bottom() > a.bottom())
        y = std::max(a.top(), a.bottom() + y - g.bottom() - 1);
    if (g.right() > a.right())
        x = std::max(a.left(), a.right() + x - g.right() - 1);
    return QPoint(x, y);
}

void checkWidgetInsideScreen(QWidget* widget)
{
    if (!widget || widget->isMaximized() || widget->isFullScreen())
        return;
    // The native handle exists only once the window has been created; before that there is no
    // screen to check against and the widget stays where it is.
    QWindow* handle = widget->windowHandle();
    if (!handle || !handle->screen())
        return;
    widget->move(insideScreenPosition(widget->geometry(), handle->screen()->availableGeometry()));
}

void checkInsideScreen(QWidget*) {}

void setWidgetForeground(QWidget* widget)
{
    if (widget)
        widget->showNormal();
}

void CloseModalWindow()
{
    if (!qApp)
        return;
    // The event is sent directly, so the modal widget's close handling has already run when this
    // returns.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QCloseEvent close;
        QCoreApplication::sendEvent(modal, &close);
    }
}

QPixmap getWindowThumbnail(unsigned long long windowId)
{
    // QWidget::find knows only this process's widgets; the id of another program's window gives a
    // null pixmap.
    QWidget* widget = QWidget::find(static_cast<WId>(windowId));
    return widget ? widget->grab() : QPixmap();
}

bool isWin7AeroDisabled()
{
    return false;
}

// ---- timing ----

namespace {
// Guards g_tickSource. An empty source means the system clock.
std::mutex g_tickMutex;
std::function<qint64()> g_tickSource;
} // namespace

qint64 GetTickCount()
{
    {
        // The lock is held while the source runs, so a source must not call GetTickCount or
        // SetTickCountSource itself: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_tickMutex);
        if (g_tickSource)
            return g_tickSource();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void SetTickCountSource(std::function<qint64()> source)
{
    std::lock_guard<std::mutex> lock(g_tickMutex);
    g_tickSource = std::move(source);
}

// True when the click comes within delayMs of the last accepted one. The time is kept in the
// object's "tick" property, so each object is debounced on its own, and a missing property reads
// as 0, which lets the first click through.
bool isFastClick(QObject* obj, int delayMs)
{
    if (!obj)
        return false;
    const qint64 last = obj->property("tick").toLongLong();
    const qint64 now = GetTickCount();
    qCDebug(lcZuvUi) << "\r\nlastTick=" << last << " , tick=" << now << " , delayTimeMil=" << delayMs;
    const bool fast = (now - last) <= static_cast<qint64>(delayMs);
    // Only accepted clicks move the mark, so rapid clicking cannot block forever. With a delay of
    // 300, clicks at 1000, 1200 and 1350 give accepted, fast (200), accepted (350 since 1000).
    if (!fast)
        obj->setProperty("tick", now);
    return fast;
}

// Waits by running the event loop, so timers, slots and user input are handled before it returns.
// Callers must expect their state to have changed, or the same handler to have been entered again.
// Zero or less returns at once.
void await(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

// ---- text ----

bool isDigitStr(const QString& text)
{
    // Latin-1 has one byte per UTF-16 unit, so the index fits both strings. An empty text passes
    // as all digits.
    const QByteArray latin = text.toLatin1();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() > 0xff)
            return false;
        const char c = latin.at(i);
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Groups as 3-3-rest: "123456789" with "-" becomes "123-456789" and then "123-456-789". The second
// test and position count the separator just inserted, so they hold for a separator of one
// character.
QString formatMeeingNumber(const QString& number, const QString& separator)
{
    QString text = number.trimmed();
    if (text.size() >= 4)
        text.insert(3, separator);
    if (text.size() >= 8)
        text.insert(7, separator);
    return text;
}

std::string formatDobleValue(double value, int digits)
{
    // A number for the analytics record: a point whatever the user's locale says.
    char buffer[512];
    // Six decimals are written and the tail is cut, not rounded: 2.999 with two digits gives
    // "2.99". Asking for more than six digits still gives six. The largest double needs 309 digits
    // before the point, so the buffer suffices.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    const std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    const auto dot = text.find('.');
    if (digits < 0)
        digits = 0;
    if (dot == std::string::npos)
        return text.substr(0, static_cast<size_t>(digits));
    return text.substr(0, dot + 1 + static_cast<size_t>(digits));
}

QString ElidedText(QWidget* widget, const QString& text)
{
    if (!widget)
        return {};
    const QFontMetrics metrics(widget->font());
    if (metrics.horizontalAdvance(text) > widget->width())
        return metrics.elidedText(text, Qt::ElideRight, widget->width());
    return text;
}

QString PlainToolTip(const QString& text)
{
    // Qt renders a tip as rich text whenever it looks like markup; a peer's name must not be.
    if (!Qt::mightBeRichText(text)) return text;
    // Escaping keeps the markup visible as text, and the pre style keeps its spaces and line
    // breaks as typed.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString GetNetworkQuality(int level)
{
    // Lower is better: up to 2 is good, 3 and 4 weak, 5 bad, anything above counts as a break.
    if (level <= 2)
        return "good";
    if (level <= 4)
        return "weak";
    if (level == 5)
        return "bad";
    return "break";
}

QDateTime String2Datetime(const QString& text)
{
    if (text.contains('.'))
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss.zzz");
}

std::wstring utf8_to_unicode(const char* text)
{
    if (!text)
        return {};
    return QString::fromUtf8(text).toStdWString();
}

std::wstring char_to_unicode(const char* text)
{
    return utf8_to_unicode(text);
}

std::string unicode_to_utf8(const wchar_t* text)
{
    if (!text)
        return {};
    const QByteArray utf8 = QString::fromWCharArray(text).toUtf8();
    return std::string(utf8.constData()); // ends at the first zero byte
}

bool isValidUrl(const QString&)
{
    return true;
}

// ---- images ----

QPixmap loadPixmap(const QString& path)
{
    QPixmap pixmap;
    if (pixmap.load(path))
        return pixmap;
    qCInfo(lcZuvUi) << "loadPixmap" << ",load image failed, filePath:" << path;
    QImageReader reader(path);
    // The second attempt ignores the file extension and goes by the content, so a JPEG saved under
    // a .png name still loads.
    reader.setDecideFormatFromContent(true);
    if (reader.canRead()) {
        QImage image;
        if (reader.read(&image)) {
            QPixmap converted = QPixmap::fromImage(image);
            if (!converted.isNull())
                return converted;
            qCInfo(lcZuvUi) << "loadPixmap" << ",fromImageReader failed, filePath:" << path;
        } else {
            qCInfo(lcZuvUi) << "open is failed...." << reader.errorString();
        }
    } else {
        qCInfo(lcZuvUi) << "can not read...." << reader.errorString();
    }
    return QPixmap();
}

QImage imageFromPng(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    unsigned long w = 0, h = 0;
    std::vector<unsigned char> pixels;
    if (!CLibpngWarp::Check_is_png(data, size) || CLibpngWarp::ReadPNG(data, size, &w, &h, pixels) != 0)
        return QImage();
    // This QImage only wraps the vector's memory, with four bytes per pixel and no padding between
    // rows.
    const QImage image(pixels.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w * 4),
                       QImage::Format_RGBA8888);
    return image.copy(); // the pixels vector ends here
}

// The result has the base's size, with the overlay at its bottom left: a 50 high overlay on a 200
// high base starts at y 150. What sticks out is clipped.
QPixmap stitchPixmap(const QPixmap& base, const QPixmap& overlay)
{
    QPixmap out(base.size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, base.width(), base.height(), base);
    painter.drawPixmap(0, base.height() - overlay.height(), overlay.width(), overlay.height(), overlay);
    return out;
}

bool IsImageAllWhite(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QImage image(path);
    qint64 white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // One pixel with a channel below 250 settles the answer; alpha is not looked at.
            if (c.red() < 250 || c.green() < 250 || c.blue() < 250)
                return false;
            ++white;
        }
    }
    const qint64 total = static_cast<qint64>(image.width()) * image.height();
    // A file that isn't a readable image has no pixels, and the guard makes its rate 0, hence
    // false.
    const double rate = total ? static_cast<double>(white) / total : 0.0;
    qCInfo(lcZuvUi) << "qimage: white rate:" << rate;
    return rate > 0.9;
}

void drawPartOfCovering(QPainter& painter, const QRect& target, const QImage& picture, const QSize& covered,
                        const QRect& part)
{
    if (picture.isNull() || covered.isEmpty() || target.isEmpty() || part.isEmpty()) return;
    // Instead of scaling the picture up, the part is mapped back into picture coordinates. A 400 x
    // 200 picture covering 800 x 800 would be 1600 x 800, so both factors are 0.25 and the part
    // (400, 0, 400 x 800) reads the source (100, 0, 100 x 200).
    const QSize scaled = picture.size().scaled(covered, Qt::KeepAspectRatioByExpanding);
    const qreal kx = qreal(picture.width()) / scaled.width(), ky = qreal(picture.height()) / scaled.height();
    painter.drawImage(QRectF(target), picture, QRectF(part.x() * kx, part.y() * ky, part.width() * kx, part.height() * ky));
}

// The extent is a margin on all four sides for what the effect paints outside the image: 100 x 50
// with extent 10 gives 120 x 70. The effect must be on the heap and is destroyed with the local
// scene, so it can't be used again; only for a null image does it stay the caller's.
QImage applyEffectToImage(const QImage& image, QGraphicsEffect* effect, int extent)
{
    if (image.isNull())
        return QImage();
    if (!effect)
        return image;
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(image)); // owned by the scene
    item->setGraphicsEffect(effect); // the item takes the effect
    scene.addItem(item);
    QImage result(image.size() + QSize(extent * 2, extent * 2), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    scene.render(&painter, QRectF(),
                 QRectF(-extent, -extent, image.width() + extent * 2, image.height() + extent * 2));
    painter.end();
    return result;
}

void SetDropShadowEffect(QWidget* widget, int radius)
{
    if (!widget)
        return;
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(38, 78, 119, 127));
    shadow->setBlurRadius(radius);
    // Qt deletes the widget's previous effect here, so repeated calls replace the shadow instead
    // of piling up.
    widget->setGraphicsEffect(shadow);
}

void ShowRedDot(QWidget* widget, int size, int x, int y)
{
    if (!widget)
        return;
    // The badge is found again by its object name, so showing it repeatedly moves and repaints one
    // label; HideRedDot relies on the same name.
    auto* dot = widget->findChild<QLabel*>("redDot");
    if (!dot) {
        dot = new QLabel(widget);
        dot->setObjectName("redDot");
    }
    // Measured from the size hint, not the current width: hint 80, x 0 and size 8 put the dot at
    // 72, its right edge on the hint's.
    dot->move(widget->sizeHint().width() + x - size, y);
    dot->resize(size, size);
    dot->setAlignment(Qt::AlignRight);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::transparent);
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter.drawEllipse(0, 0, size, size);
    painter.end();
    dot->setPixmap(pixmap);
    dot->show();
}

void HideRedDot(QWidget* widget)
{
    if (!widget)
        return;
    if (auto* dot = widget->findChild<QLabel*>("redDot"))
        dot->hide();
}

bool isFileNeedUpdate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const qint64 age = QDateTime::currentSecsSinceEpoch() - info.lastModified().toSecsSinceEpoch();
    // Stale after 25200 seconds, seven hours. A modification time in the future gives a negative
    // age, which wraps to a huge unsigned value and so also counts as stale.
    return static_cast<quint32>(age) >= 25200u;
}
