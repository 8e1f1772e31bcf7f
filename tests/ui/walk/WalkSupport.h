#pragma once

// Reading a screen as a user would: its picture under <build>/test-artifacts/ui_screens_walk/<language>/,
// raw translation keys, Chinese in the English run, check boxes and buttons with neither text nor
// picture, buttons that show as an empty box, widgets of one layout lying over each other, and the
// texts of a web page on it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>
#include <memory>
#include <vector>

#include "WebView.h"

namespace ui_walk {

inline const QString kResources = QStringLiteral(ZUV_BINARY_DIR "/Resources");

struct Language {
    const char* name;
    QStringList files;
    bool english;
};

inline const Language kLanguages[] = {
    {"en", {"ui_en_us", "zuvappsdk_en_US"}, true},
    {"zh", {"ui_zh_cn", "zuvappsdk_zh_CN", "qtbase_zh_CN", "qt_zh_CN"}, false},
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
        // A check box or button says what it does by its text or its picture.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
            bool pictured = !b->icon().isNull() || b->styleSheet().contains("image");
            for (QWidget* p = w; p && !pictured && !w->objectName().isEmpty(); p = p->parentWidget())
                pictured = p->styleSheet().contains("#" + w->objectName());
            pictured = pictured || (!w->objectName().isEmpty() && appSheet.contains("#" + w->objectName()));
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

class Walk {
public:
    explicit Walk(const Language& language) : m_language(language)
    {
        m_folder = QStringLiteral(ZUV_BINARY_DIR "/test-artifacts/ui_screens_walk/") + language.name;
        QDir().mkpath(m_folder);
    }
    // Shows the screen, saves its picture and reads it, and the web page on it if one is given.
    void look(QWidget* screen, const QString& name, zuv::platform::WebView* page = nullptr)
    {
        screen->show();
        screen->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen)) << name.toStdString();
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/%2.png").arg(m_folder, name);
        // A web page draws itself outside the widget's own painting: the picture of a screen
        // with one is taken from the display.
        QPixmap picture = screen->grab();
        if (page) {
            QWidget* view = page;
            const QRect area(view->mapTo(screen, QPoint(0, 0)), view->size());
            EXPECT_TRUE(QTest::qWaitFor([&] {
                picture = screen->screen()->grabWindow(screen->winId());
                return !blank(picture.toImage(), area);
            }, 20000)) << name.toStdString() << ": the page shows nothing";
        }
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
        QStringList faults = read(screen, m_language.english);
        if (page) faults += readPage(page, m_language.english);
        for (const QString& fault : faults)
            ADD_FAILURE() << m_language.name << " " << name.toStdString() << ": " << fault.toStdString();
    }

private:
    const Language& m_language;
    QString m_folder;
};

}  // namespace ui_walk
