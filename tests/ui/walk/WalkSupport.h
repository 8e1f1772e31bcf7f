#pragma once

// Reading a screen as a user would: its picture under <build>/test-artifacts/ui_screens_walk/<language>/,
// a window titled "Form", raw translation keys, Chinese in the English run, check boxes and buttons with neither text nor
// picture, buttons that show as an empty box, widgets of one layout lying over each other, texts cut at their widget's
// edge, a tool window's controls pushed out of it, and the texts of a web page on it; from the display's picture of the screen, a window or a widget with a
// text or a picture that shows nearly all black or nearly all white.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedLayout>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "WebView.h"
#include "window/MappedPlace.h"

namespace ui_walk {

inline const QString kResources = QStringLiteral(ZUV_BINARY_DIR "/Resources");

// The walk's desktop: empty under a plain window manager, else what its pictures' folder is named
// after ("composited" under xcompmgr, "picom_composited" under picom).
inline QString& desktop()
{
    static QString name;
    return name;
}
inline void setDesktop(const QString& name) { desktop() = name; }
inline bool composited() { return !desktop().isEmpty(); }

// The backdrop under every window of the walk: a check of 4-pixel cells of pure magenta and pure
// green, which no screen of the program paints, aligned to the screen's origin.
inline constexpr int kBackdropCell = 4;
inline QRgb backdropColour(int x, int y)
{
    return (x / kBackdropCell + y / kBackdropCell) % 2 == 0 ? qRgb(255, 0, 255) : qRgb(0, 255, 0);
}
// The backdrop's window while it shows; each screen is read with the backdrop right under it, so
// that what the screen leaves see-through shows the pattern, not a window of the program under it
// (the settings over the meeting window).
inline QPointer<QWidget>& backdropWindow()
{
    static QPointer<QWidget> window;
    return window;
}
inline bool backdropShown() { return !backdropWindow().isNull(); }

struct Language {
    const char* name;
    QStringList files;
    bool english;
};

inline const Language kLanguages[] = {
    {"en", {"ui_en_us", "zuvappsdk_en_US", "main_en_US"}, true},
    {"zh", {"ui_zh_cn", "zuvappsdk_zh_CN", "qtbase_zh_CN", "qt_zh_CN", "main_zh_CN"}, false},
};

// The translators of one language, installed while it lives.
class Translations {
public:
    explicit Translations(const Language& language)
    {
        for (const QString& file : language.files) {
            auto t = std::make_unique<QTranslator>();
            if (!t->load(kResources + "/translations/" + file + ".qm")) {
                ADD_FAILURE() << "no translation file " << file.toStdString();
                continue;
            }
            QCoreApplication::installTranslator(t.get());
            m_translators.push_back(std::move(t));
        }
    }
    ~Translations()
    {
        for (auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
    }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

inline const QRegularExpression kRawKey(QStringLiteral("^(IDS_[A-Z0-9_]+|[A-Z][a-z0-9]+(?:[A-Z][a-z0-9]*)+)$"));
inline const QRegularExpression kChinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));

inline QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

inline QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The widgets a layout places (its nested layouts' included).
inline void placedBy(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (w->isVisible()) out << w;
        } else if (QLayout* inner = item->layout()) {
            placedBy(inner, out);
        }
    }
}

// True when the part of the screen a button takes is all one colour: it shows as an empty box.
// Whether a rule of the application's sheet gives the widget a picture: a rule naming its object
// name with an image, each selector part before it naming one of its parents (by class or object
// name), so that another dialog's rule for a button of the same name does not count.
inline bool sheetPictures(const QString& sheet, const QWidget* w)
{
    const QString name = QLatin1Char('#') + w->objectName();
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    const QString rules = QString(sheet).remove(comment);
    for (auto it = rule.globalMatch(rules); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(2).contains(QLatin1String("image"))) continue;
        for (const QString& selector : m.captured(1).split(QLatin1Char(','))) {
            QStringList parts = selector.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.isEmpty() || !parts.last().contains(name)) continue;
            const QString last = parts.takeLast();
            const QString tail = last.mid(last.indexOf(name) + name.size());
            if (!tail.isEmpty() && tail.front().isLetterOrNumber()) continue;
            const bool scoped = std::all_of(parts.begin(), parts.end(), [w](const QString& part) {
                for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
                    const int hash = part.indexOf(QLatin1Char('#'));
                    const QString cls = hash < 0 ? part : part.left(hash);
                    const QString id = hash < 0 ? QString() : part.mid(hash + 1);
                    if ((cls.isEmpty() || p->inherits(cls.toLatin1().constData())) && (id.isEmpty() || p->objectName() == id))
                        return true;
                }
                return false;
            });
            if (scoped) return true;
        }
    }
    return false;
}

inline bool blank(const QImage& screen, const QRect& where)
{
    const QRect r = where.intersected(screen.rect());
    if (r.width() < 8 || r.height() < 8) return false;
    const QRgb first = screen.pixel(r.topLeft());
    auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) +
                   qAbs(qAlpha(a) - qAlpha(b)) < 24;
    };
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!near(screen.pixel(x, y), first)) return false;
    return true;
}

// The share of a rectangle's pixels that are nearly black, and nearly white.
inline std::pair<double, double> blackAndWhite(const QImage& picture, const QRect& where)
{
    const QRect r = where.intersected(picture.rect());
    if (r.isEmpty()) return {0, 0};
    qint64 black = 0, white = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 56) ++black;
            else if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 232) ++white;
        }
    const double n = double(r.width()) * r.height();
    return {black / n, white / n};
}

// Where a widget's text or picture is drawn, in its own coordinates; empty when it shows neither.
inline QRect inkArea(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // An avatar paints its round picture, never its text.
        if (!l->pixmap().isNull() || l->inherits("AvatarLabel")) return l->contentsRect();
        const QString text = plain(l->text()).trimmed();
        if (text.isEmpty()) return {};
        const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        return l->fontMetrics().boundingRect(l->contentsRect(), flags, text).intersected(l->rect());
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A picture of the program's sheet counts: a button drawn blank over it shows as a box.
        const bool sheetPicture = !w->objectName().isEmpty() && qApp->styleSheet().contains("#" + w->objectName());
        if (b->text().trimmed().isEmpty() && b->icon().isNull() && !b->styleSheet().contains("image") && !sheetPicture)
            return {};
        return b->rect();
    }
    return {};
}

// From the display's picture of a window (what the user sees, compositor or not): the window black
// as a whole, or a text or picture in it that shows nearly all black or nearly all white.
inline QStringList readInk(QWidget* top, const QImage& shown)
{
    QStringList faults;
    bool inked = false;
    const qreal ratio = shown.devicePixelRatio();
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->window() != top || w->visibleRegion().isEmpty()) continue;
        const QRect ink = inkArea(w).intersected(w->visibleRegion().boundingRect());
        if (ink.width() < 4 || ink.height() < 4) continue;
        inked = true;
        const QRect at(QRectF(QRectF(ink).translated(w->mapTo(top, QPoint(0, 0))).topLeft() * ratio,
                              QSizeF(ink.size()) * ratio).toRect());
        const auto [black, white] = blackAndWhite(shown, at);
        if (black > 0.99) faults << describe(w) + ": its text or picture shows nearly all black";
        if (white > 0.99) faults << describe(w) + ": its text or picture shows nearly all white";
    }
    if (inked && blackAndWhite(shown, shown.rect()).first > 0.9) faults << describe(top) + ": nearly all black";
    return faults;
}

// From the display's picture of a window at `origin` on the screen: where, in the part of it that
// is opaque (its shape, less its rounded corners and what `seeThrough` leaves see-through by
// design), the backdrop's pattern shows through. A block of two by two cells shows it when both its
// magenta cells are more magenta than both its green ones by a clear margin: a window of any
// colour a fifth or more see-through does, a picture of its own all but never.
inline QStringList readBackdrop(QWidget* top, const QImage& shown, QPoint origin, const QRegion& seeThrough,
                                int corner = 12)
{
    if (!backdropShown() || shown.devicePixelRatio() != 1) return {};
    QRegion opaque(top->rect());
    if (!top->mask().isEmpty()) opaque &= top->mask();
    const int w = top->width(), h = top->height();
    for (const QRect& c : {QRect(0, 0, corner, corner), QRect(w - corner, 0, corner, corner),
                           QRect(0, h - corner, corner, corner), QRect(w - corner, h - corner, corner, corner)})
        opaque -= c;
    opaque -= seeThrough;
    QImage inside(shown.size(), QImage::Format_Grayscale8);
    inside.fill(0);
    {
        QPainter painter(&inside);
        for (const QRect& r : opaque) painter.fillRect(r, Qt::white);
    }
    auto tint = [&](int x, int y) {  // mean magenta-over-green of one cell
        int sum = 0;
        for (int j = 0; j < kBackdropCell; ++j)
            for (int i = 0; i < kBackdropCell; ++i) {
                const QRgb p = shown.pixel(x + i, y + j);
                sum += (qRed(p) + qBlue(p)) / 2 - qGreen(p);
            }
        return sum / (kBackdropCell * kBackdropCell);
    };
    const int block = 2 * kBackdropCell;
    auto firstOnGrid = [block](int at) { return ((block - at % block) % block + block) % block; };
    int leaks = 0;
    QPoint first;
    for (int y = firstOnGrid(origin.y()); y + block <= shown.height(); y += block)
        for (int x = firstOnGrid(origin.x()); x + block <= shown.width(); x += block) {
            bool whole = true;
            for (int j = 0; j < block && whole; ++j)
                for (int i = 0; i < block && whole; ++i) whole = qGray(inside.pixel(x + i, y + j)) != 0;
            if (!whole) continue;
            const int c = kBackdropCell;
            const int magenta = std::min(tint(x, y), tint(x + c, y + c));
            const int green = std::max(tint(x + c, y), tint(x, y + c));
            if (magenta - green < 104) continue;
            if (leaks++ == 0) first = QPoint(x, y);
        }
    if (!leaks) return {};
    return {describe(top) + QStringLiteral(": what lies behind it shows through in %1 blocks of %2x%2, the first at %3,%4")
                                .arg(leaks).arg(block).arg(first.x()).arg(first.y())};
}

// What a window's own painting leaves clear (outside a balloon's outline, the room of a shadow,
// beside the parts of a bar), for a window that paints its shape itself.
inline QRegion leftClear(QWidget* top)
{
    const QImage own = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return QRegion(top->rect()) - QRegion(QBitmap::fromImage(own.createAlphaMask()));
}

// Counts the paint events a window gets, and notes when it goes (a pop-up closes itself when
// another window activates) and which window was active then.
struct PaintCount : QObject {
    int count = 0;
    bool hidden = false;
    bool wasActive = false;
    QString activeWhenHidden;
    QElapsedTimer since;
    qint64 hiddenAfter = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        if (event->type() == QEvent::WindowActivate) wasActive = true;
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            hiddenAfter = since.elapsed();
            QWidget* active = QApplication::activeWindow();
            activeWhenHidden = active ? describe(active) : QStringLiteral("none");
        }
        return false;
    }
};

// The display's picture of a top-level widget once it stops changing (the window system and a
// compositor draw on their own time).
// Whether the display shows what a window paints, where the window paints opaque pixels.
inline bool showsOwnPainting(const QImage& shown, const QImage& own)
{
    if (shown.size() != own.size()) return false;
    qint64 opaque = 0, same = 0;
    for (int y = 0; y < own.height(); y += 2)
        for (int x = 0; x < own.width(); x += 2) {
            const QRgb o = own.pixel(x, y), d = shown.pixel(x, y);
            if (qAlpha(o) != 255) continue;
            ++opaque;
            if (qAbs(qRed(o) - qRed(d)) + qAbs(qGreen(o) - qGreen(d)) + qAbs(qBlue(o) - qBlue(d)) < 24) ++same;
        }
    return opaque == 0 || same >= opaque * 97 / 100;
}

// The display's picture of a top-level widget once the display shows the window's painting (the
// window system and a compositor draw on their own time) and it stops changing. `drawnElsewhere`:
// the part of it (a web page, in the widget's coordinates) that is not the widget's own painting,
// left out of the comparison.
inline QImage displayPicture(QWidget* top, const QRect& drawnElsewhere = {})
{
    // Where the window is now: a window manager places a new window after it is shown.
    auto grab = [&] {
        const QRect g = top->geometry();
        return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    };
    QImage own = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!drawnElsewhere.isEmpty()) {
        QPainter painter(&own);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(drawnElsewhere, Qt::transparent);
    }
    QImage last = grab();
    // A compositor on a loaded machine may take seconds to put the new painting on the screen.
    (void)QTest::qWaitFor([&] {
        last = grab();
        return showsOwnPainting(last, own);
    }, 20000);
    // A screen that keeps changing (a clock, a level bar) is taken as it last was.
    (void)QTest::qWaitFor([&] {
        QCoreApplication::processEvents();
        QImage next = grab();
        const bool still = next == last;
        last = std::move(next);
        return still;
    }, 5000);
    return last;
}

// Where each shown widget of a window lies, and the window's own place and mask.
inline QList<QRect> layoutOf(QWidget* top)
{
    QList<QRect> rects{top->geometry(), top->mask().boundingRect()};
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == top) rects << QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    return rects;
}

// The least room a button's text leaves on each side of it.
inline constexpr int kButtonRoom = 4;

// Whether a widget's text is wider than the room it gives it, so that its end is cut off: a label
// without word wrap against its contents rectangle, a button's text and picture against the room
// inside its padding (its size hint says what it needs), a push button's text kept clear of its edges,
// each less what its parents cut off it. A text that ends in an ellipsis with the whole of it in the
// tool tip is cut on purpose. Empty when it is laid out whole.
inline QString clippedText(QWidget* w)
{
    const auto elided = [w](const QString& t) {
        return (t.endsWith(QChar(0x2026)) || t.endsWith(QLatin1String("..."))) && !w->toolTip().isEmpty();
    };
    const auto cut = [](int need, int room, const QString& text) {
        return QStringLiteral(": its text is cut (%1 pixels in %2): %3").arg(need).arg(room).arg(text);
    };
    // A widget that shows nowhere (a bar slid out of its window) shows no text to read.
    if (w->visibleRegion().isEmpty()) return {};
    // What its parents cut off it is no room: a button wider than its dialog shows only part of it.
    const int hidden = w->width() - w->visibleRegion().boundingRect().width();
    const auto touching = [](int need, int width, const QString& text) {
        return QStringLiteral(": its text runs to its edges (%1 pixels in %2): %3").arg(need).arg(width).arg(text);
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || !l->pixmap().isNull() || l->inherits("AvatarLabel")) return {};
        const QString text = plain(l->text());
        if (text.trimmed().isEmpty() || elided(text.trimmed())) return {};
        int need = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            need = std::max(need, l->fontMetrics().horizontalAdvance(line));
        const int room = l->contentsRect().width() - 2 * l->margin() - std::max(l->indent(), 0) - hidden;
        return need > room + 1 ? cut(need, room, text) : QString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const QString text = b->text();
        if (text.trimmed().isEmpty() || elided(text.trimmed())) return {};
        const int advance = b->fontMetrics().horizontalAdvance(QString(text).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
        if (auto* push = qobject_cast<QPushButton*>(w)) {
            // The style's room inside the border and padding, the picture beside the text.
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = text;
            option.icon = push->icon();
            option.iconSize = push->iconSize();
            const int room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width() - hidden;
            const int need = advance + (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
            if (need > room + 1) return cut(need, room, text);
            // Nor does it run to the button's edges.
            const int seen = push->width() - hidden;
            return need + 2 * kButtonRoom > seen ? touching(need, seen, text) : QString();
        }
        // A tool button, check box or radio button: its size hint is its text, picture, mark and padding.
        if (qobject_cast<QToolButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            const int need = b->sizeHint().width();
            const int seen = b->width() - hidden;
            return need > seen + 1 ? cut(need, seen, text) : QString();
        }
        // A button that paints itself: its text in its contents rectangle, clear of its edges.
        const int room = b->contentsRect().width() - hidden;
        if (advance > room + 1) return cut(advance, room, text);
        const int seen = b->width() - hidden;
        return advance + 2 * kButtonRoom > seen ? touching(advance, seen, text) : QString();
    }
    return {};
}

// The controls of a window (a tool's frame) that are shown but lie wholly or partly outside it,
// or outside a parent that cuts them off: a layout wider than its window pushes its last controls
// out of view, or squeezes them to less than they need, where no click reaches them (and where the
// text check, which reads only what shows, never looks). One line per control.
inline QStringList outOfReach(QWidget* window)
{
    QStringList faults;
    const auto control = [](QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) return !plain(l->text()).trimmed().isEmpty() || !l->pixmap().isNull();
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || w->inherits("QComboBox") ||
               w->inherits("QAbstractSpinBox") || w->inherits("QAbstractSlider");
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window->window() || !control(w)) continue;
        // What of it its parents up to the window leave in view.
        QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
        const QRect whole = seen;
        for (QWidget* p = w->parentWidget(); p && seen.isValid(); p = p == window ? nullptr : p->parentWidget())
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        // Or squeezed by its layout to less than it needs (a button of no width at all).
        const QSize need = w->minimumSizeHint();
        if (need.isValid() && (w->width() + 1 < need.width() || w->height() + 1 < need.height())) {
            faults << describe(w) + QStringLiteral(": out of reach, squeezed to %1x%2 of the %3x%4 it needs in %5 (%6x%7)")
                                        .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height())
                                        .arg(describe(window)).arg(window->width()).arg(window->height());
            continue;
        }
        if (seen.width() + 1 >= whole.width() && seen.height() + 1 >= whole.height()) continue;
        faults << describe(w) + QStringLiteral(": out of reach, %1 of its %2x%3 at %4,%5 in view of %6 (%7x%8)")
                                    .arg(seen.isValid() ? QStringLiteral("%1x%2").arg(seen.width()).arg(seen.height())
                                                        : QStringLiteral("none"))
                                    .arg(whole.width()).arg(whole.height()).arg(whole.x()).arg(whole.y())
                                    .arg(describe(window)).arg(window->width()).arg(window->height());
    }
    return faults;
}

// What a user would call wrong on the screen: one line per finding.
inline QStringList read(QWidget* top, bool english)
{
    const QImage screen = top->grab().toImage();
    const qreal ratio = screen.devicePixelRatio();
    QStringList faults;
    QList<QWidget*> widgets{top};
    widgets += top->findChildren<QWidget*>();
    const QString appSheet = qApp->styleSheet();
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        QStringList texts;
        if (auto* l = qobject_cast<QLabel*>(w)) texts << plain(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
        if (w->isWindow()) texts << w->windowTitle();
        // The form designer's default, which a window list or a taskbar would show (not for a tool
        // window, tip or pop-up, which they leave out).
        const bool listed = w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
        if (listed && w->windowTitle() == QLatin1String("Form")) faults << describe(w) + ": titled \"Form\"";
        if (auto* m = qobject_cast<QMenu*>(w))
            for (QAction* a : m->actions()) {
                texts << a->text();
                if (a->menu())
                    for (QAction* sub : a->menu()->actions()) texts << sub->text();
            }
        texts << w->toolTip();
        for (const QString& raw : texts) {
            const QString t = raw.trimmed();
            if (t.isEmpty()) continue;
            for (const QString& word : t.split(QRegularExpression(QStringLiteral("[\\s:,()]+")), Qt::SkipEmptyParts))
                if (kRawKey.match(word).hasMatch() && word == t) faults << describe(w) + ": raw key " + t;
            if (english && kChinese.match(t).hasMatch()) faults << describe(w) + ": Chinese text " + t;
        }
        if (const QString c = clippedText(w); !c.isEmpty()) faults << describe(w) + c;
        // A tool's window shows all of its controls at the size it has.
        if (w->inherits("ToolFrame")) faults += outOfReach(w);
        // A field's hint is read whole: a cut one ends in "...".
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->text().isEmpty() && !e->placeholderText().isEmpty()) {
            const int room = e->width() - 8 - e->textMargins().left() - e->textMargins().right();
            if (e->fontMetrics().horizontalAdvance(e->placeholderText()) > room)
                faults << describe(w) + ": its hint is cut: " + e->placeholderText();
        }
        // A check box or button says what it does by its text or its picture.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
            bool pictured = !b->icon().isNull() || b->styleSheet().contains("image");
            for (QWidget* p = w; p && !pictured && !w->objectName().isEmpty(); p = p->parentWidget())
                pictured = p->styleSheet().contains("#" + w->objectName());
            pictured = pictured || (!w->objectName().isEmpty() && sheetPictures(appSheet, w));
            // A skin button paints its own picture (an empty one still shows as an empty box below).
            pictured = pictured || w->inherits("ZUVSkinButton");
            if (b->text().trimmed().isEmpty() && (box || !pictured) && b->width() > 4 && b->height() > 4)
                faults << describe(w) + ": neither text nor picture";
            // What was painted there: a picture the sheet names but something paints over, or one
            // that does not load, leaves an empty box.
            const QRect at(w->mapTo(top, QPoint(0, 0)) * ratio, w->size() * ratio);
            if (blank(screen, at))
                faults << describe(w) + QStringLiteral(": shows an empty box at %1,%2 (%3x%4)")
                                            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        }
        // Widgets one layout sets side by side do not lie over each other.
        if (QLayout* layout = w->layout(); layout && !qobject_cast<QStackedLayout*>(layout)) {
            QList<QWidget*> placed;
            placedBy(layout, placed);
            for (int i = 0; i < placed.size(); ++i)
                for (int j = i + 1; j < placed.size(); ++j) {
                    const QRect both = placed[i]->geometry().intersected(placed[j]->geometry());
                    if (both.width() > 2 && both.height() > 2 && placed[i]->parentWidget() == placed[j]->parentWidget())
                        faults << describe(placed[i]) + " lies over " + describe(placed[j]);
                }
        }
    }
    return faults;
}

// What a web page of a screen shows a user: its lines of text, the fields' hints, the buttons'
// words and the page title.
inline QStringList pageTexts(zuv::platform::WebView* view)
{
    QVariant out;
    bool got = false;
    view->evaluateJavaScript(
        "JSON.stringify([document.title].concat(document.body.innerText.split('\\n'),"
        " Array.from(document.querySelectorAll('input,textarea')).map(e => e.placeholder || ''),"
        " Array.from(document.querySelectorAll('button')).map(e => (e.innerText || e.title ||"
        " e.getAttribute('aria-label') || (e.querySelector('img,svg') ? 'picture' : '')).trim() || '<empty button>')))",
        [&](const QVariant& v, bool) {
            out = v;
            got = true;
        });
    if (!QTest::qWaitFor([&] { return got; }, 10000)) return {QStringLiteral("<page did not answer>")};
    QStringList texts;
    for (const QJsonValue& v : QJsonDocument::fromJson(out.toString().toUtf8()).array()) texts << v.toString();
    return texts;
}

// The page's own words a user sees (headings, buttons, labels, column heads, links of the
// navigation), not the data it shows.
inline QStringList pageOwnTexts(zuv::platform::WebView* view)
{
    QVariant out;
    bool got = false;
    view->evaluateJavaScript(
        "JSON.stringify(Array.from(document.querySelectorAll('h1,h2,h3,button,label,th,nav a'))"
        ".filter(e => e.getClientRects().length).map(e => e.innerText.trim()))",
        [&](const QVariant& v, bool) {
            out = v;
            got = true;
        });
    if (!QTest::qWaitFor([&] { return got; }, 10000)) return {};
    QStringList texts;
    for (const QJsonValue& v : QJsonDocument::fromJson(out.toString().toUtf8()).array()) texts << v.toString();
    return texts;
}

// Runs a script in a page until it answers true.
inline bool pageShows(zuv::platform::WebView* page, const QString& expression)
{
    return QTest::qWaitFor([&] {
        bool got = false, yes = false;
        page->evaluateJavaScript(expression, [&](const QVariant& v, bool) {
            yes = v.toBool();
            got = true;
        });
        return QTest::qWaitFor([&] { return got; }, 30000) && yes;
    }, 30000);
}

inline QStringList readPage(zuv::platform::WebView* view, bool english)
{
    QStringList faults;
    // In Chinese, the page's own words are Chinese: English words with no Chinese beside them were
    // left untranslated.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    if (!english)
        for (const QString& t : pageOwnTexts(view))
            if (word.match(t).hasMatch() && !kChinese.match(t).hasMatch()) faults << "page: English text " + t;
    for (const QString& raw : pageTexts(view)) {
        const QString t = raw.trimmed();
        if (t == QLatin1String("<empty button>") || t.startsWith(QLatin1String("<page")))
            faults << "page: " + t;
        else if (kRawKey.match(t).hasMatch())
            faults << "page: raw key " + t;
        else if (english && kChinese.match(t).hasMatch())
            faults << "page: Chinese text " + t;
    }
    return faults;
}

// The title the window system shows for a window: its own, with the application's display name
// after it, or the application's name where it has none (as Qt hands it over).
inline QString shownTitle(const QWidget* w)
{
    const QString title = w->windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    if (!display.isEmpty() && display != QCoreApplication::applicationName() && !title.endsWith(display))
        return title.isEmpty() ? display : title + QStringLiteral(" \u2014 ") + display;
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// Room a window manager's title bar takes beside the title: its picture and buttons and their margins.
inline constexpr int kTitleBarButtons = 96;
// How far the middle of a box may lie from its window's: a frame the window manager adds once the box
// shows (a title bar) moves the middle it was centred by.
inline constexpr int kCentreSlack = 16;

// What is wrong with a box over its own window: where it stands (its frame not within the window's,
// not centred on it, placed by the window manager rather than by the program, or not kept above it) and what of it does not fit (a part of it out of the box,
// a wrapped text taller than its label, a title wider than the title bar leaves it). Waits a while for
// the window manager to place it.
inline QStringList readBox(QWidget* box, QWidget* owner)
{
    QWidget* top = owner->window();
    const auto placement = [&] {
        QStringList out;
        const QRect b = zuv::platform::frameOf(box), o = zuv::platform::frameOf(top);
        const QPoint off = b.center() - o.center();
        const QString where = QStringLiteral("at %1,%2 %3x%4 (its window at %5,%6 %7x%8)")
                                  .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                                  .arg(o.x()).arg(o.y()).arg(o.width()).arg(o.height());
        if (!o.contains(b)) out << describe(box) + ": not within its window, " + where;
        else if (std::abs(off.x()) > kCentreSlack || std::abs(off.y()) > kCentreSlack)
            out << describe(box) + ": not centred on its window, " + where;
        // This desktop's window manager centres a dialog on its window; others put it at the corner.
        if (!box->testAttribute(Qt::WA_Moved)) out << describe(box) + ": its place is left to the window manager";
        const QWindow* handle = box->windowHandle();
        if (!(box->windowFlags() & Qt::WindowStaysOnTopHint) &&
            (!handle || handle->transientParent() != top->windowHandle()))
            out << describe(box) + ": not kept above its window";
        return out;
    };
    QStringList faults;
    (void)QTest::qWaitFor([&] {
        faults = placement();
        return faults.isEmpty();
    }, 3000);
    const QRect inside = box->rect();
    for (QWidget* w : box->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != box) continue;
        const QRect r(w->mapTo(box, QPoint(0, 0)), w->size());
        if (!inside.contains(r) && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            faults << describe(w) + QStringLiteral(": runs out of its box (%1 wide)").arg(inside.width());
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && !plain(l->text()).trimmed().isEmpty() &&
                                                  l->heightForWidth(l->width()) > l->height() + 1)
            faults << describe(w) + QStringLiteral(": its wrapped text needs %1 pixels of height in %2: %3")
                                        .arg(l->heightForWidth(l->width())).arg(l->height()).arg(plain(l->text()));
    }
    if (!(box->windowFlags() & Qt::FramelessWindowHint)) {
        QFont bold = box->font();
        bold.setBold(true);
        const QString title = shownTitle(box);
        const int need = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtons;
        if (need > zuv::platform::frameOf(box).width())
            faults << describe(box) + QStringLiteral(": its title needs %1 pixels in %2: %3")
                                          .arg(need).arg(zuv::platform::frameOf(box).width()).arg(title);
    }
    return faults;
}

class Walk {
public:
    explicit Walk(const Language& language) : m_language(language)
    {
        m_folder = QStringLiteral(ZUV_BINARY_DIR "/test-artifacts/%1/%2")
                       .arg(composited() ? QStringLiteral("ui_screens_walk_") + desktop() : QStringLiteral("ui_screens_walk"),
                            QLatin1String(language.name));
        QDir().mkpath(m_folder);
    }
    // Shows the screen, saves its picture and reads it, and the web page on it if one is given.
    // `seeThrough`: the parts of the screen's window that its look leaves see-through by design.
    void look(QWidget* screen, const QString& name, zuv::platform::WebView* page = nullptr,
              const QRegion& seeThrough = {})
    {
        // The screen before goes unless this one stands on it: its picture is the display's.
        bool onIt = false;
        for (QWidget* p = screen; p && !onIt; p = p->parentWidget()) onIt = p == m_last;
        if (m_last && !onIt) m_last->hide();
        m_last = screen;
        if (QWidget* backdrop = backdropWindow()) backdrop->raise();
        // A pop-up that closes when another window activates can be closed by the window manager's
        // focus still settling from the screen before: it is shown again once, as a user would open
        // it again; closed twice, it is a fault.
        bool exposed = false, painted = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            PaintCount paints;
            screen->installEventFilter(&paints);
            paints.since.start();
            screen->show();
            screen->raise();
            screen->activateWindow();
            exposed = QTest::qWaitForWindowExposed(screen);
            QCoreApplication::processEvents();
            // Painted as it stands now, before the display is read. A screen that went meanwhile
            // gets no paint: that is said as it is, not waited for.
            paints.count = 0;
            if (screen->isVisible()) screen->update();
            painted = QTest::qWaitFor([&] { return paints.count > 0 || !screen->isVisible(); }, 10000);
            screen->removeEventFilter(&paints);
            if (!paints.hidden || paints.count) break;
            const std::string why = name.toStdString() + ": closed itself " + std::to_string(paints.hiddenAfter) +
                                    " ms after it was shown, " + (paints.wasActive ? "once active" : "never active") +
                                    "; the active window then: " + paints.activeWhenHidden.toStdString();
            if (attempt == 1) {
                ADD_FAILURE() << why;
                return;
            }
            qInfo("%s; shown again", why.c_str());
        }
        ASSERT_TRUE(exposed) << name.toStdString();
        EXPECT_TRUE(painted) << name.toStdString() << ": no paint; its window "
                             << (screen->windowHandle() && screen->windowHandle()->isExposed() ? "exposed" : "not exposed")
                             << ", the active window "
                             << (QApplication::activeWindow() ? describe(QApplication::activeWindow()).toStdString() : "none");
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/%2.png").arg(m_folder, name);
        // The picture is the display's: what a window leaves see-through shows as the desktop
        // shows it, and a web page draws itself outside the widget's own painting.
        QRect area;
        if (page) area = QRect(page->mapTo(screen, QPoint(0, 0)), page->size());
        // A screen still laying itself out (a late focus change resizing a field) is taken again
        // once its widgets stand still: the picture and the widgets read from it must agree.
        QImage picture;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QList<QRect> before = layoutOf(screen);
            picture = displayPicture(screen, area);
            QCoreApplication::processEvents();
            if (layoutOf(screen) == before) break;
        }
        if (page) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                picture = displayPicture(screen, area);
                return !blank(picture, area);
            }, 20000)) << name.toStdString() << ": the page shows nothing";
        }
        // A compositing manager puts the painted window on the display in its own time: a window read
        // as see-through is read again until the display shows it painted, or 10 s passed.
        static_cast<void>(QTest::qWaitFor([&] {
            if (readBackdrop(screen, picture, screen->geometry().topLeft(), seeThrough).isEmpty()) return true;
            picture = displayPicture(screen, area);
            return false;
        }, 10000));
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
        m_picture = picture;
        QStringList faults = read(screen, m_language.english);
        faults += readInk(screen, picture);
        faults += readBackdrop(screen, picture, screen->geometry().topLeft(), seeThrough);
        if (page) faults += readPage(page, m_language.english);
        for (const QString& fault : faults)
            ADD_FAILURE() << m_language.name << " " << name.toStdString() << ": " << fault.toStdString();
    }

    // The display's picture of the screen read last.
    const QImage& picture() const { return m_picture; }

    // A box over its own window: read as a screen, and where it stands against the window.
    void lookOver(QWidget* box, QWidget* owner, const QString& name, const QRegion& seeThrough = {})
    {
        for (const QString& fault : readBox(box, owner))
            ADD_FAILURE() << m_language.name << " " << name.toStdString() << ": " << fault.toStdString();
        look(box, name, nullptr, seeThrough);
    }

private:
    const Language& m_language;
    QString m_folder;
    QPointer<QWidget> m_last;
    QImage m_picture;
};

}  // namespace ui_walk
