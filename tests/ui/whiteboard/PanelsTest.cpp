/*
 * Drives the whiteboard's pop-up panels and its clear prompt as plain widgets: reports go in
 * through their slots, clicks go in through child buttons found by property or object name, and
 * the checked state and emitted signals are read back. Most tests build their own widgets and
 * share nothing, but the prompt test also goes through the process-wide AppConfig, so its settings
 * folder has to be set first. The last test differs in kind: it applies the style sheets, shows
 * the panels and judges the pixels grabbed from the screen, so it needs a real display.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppConfig.h"
#include "BrushPanels.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {
// Settings in a folder of the test's own, before the configuration is first made.
QTemporaryDir& settingsDir()
{
    // Both statics are set up once, in this order, because the lambda reads the folder's path. The
    // folder lasts until the process ends, so the configuration can use it throughout.
    static QTemporaryDir dir;
    static const bool set = [] {
        AppConfig::setLocations(dir.path(), dir.path());
        return true;
    }();
    (void)set;
    return dir;
}
}  // namespace

TEST(PenSettingsPanel, ReportsCheckTheirButtonsAndClicksEmitTheValue)
{
    PenSettingsPanel panel;
    EXPECT_EQ(panel.checkedType(), 0);
    EXPECT_EQ(panel.checkedWidth(), -1);
    EXPECT_EQ(panel.checkedColor(), -1);
    // Several modes share a button: 2, 0 and 5 all check type 1, while 4 checks type 3 and 1
    // checks type 0.
    const struct {
        int mode;
        int type;
    } types[] = {{2, 1}, {0, 1}, {5, 1}, {4, 3}, {1, 0}};
    for (const auto& t : types) {
        panel.onPenTypeChanged(t.mode);
        EXPECT_EQ(panel.checkedType(), t.type) << t.mode;
    }
    // The alpha of 128 plays no part in the match: red FD, green 2C and blue 0A give 0xFD2C0A.
    panel.onPenColorChanged(QColor(0xFD, 0x2C, 0x0A, 128));
    EXPECT_EQ(panel.checkedColor(), 0xFD2C0A);
    panel.onPenWidthChanged(10);  // no such button
    EXPECT_EQ(panel.checkedWidth(), -1);
    panel.onPenWidthChanged(16);
    EXPECT_EQ(panel.checkedWidth(), 16);

    QSignalSpy widths(&panel, &PenSettingsPanel::widthSelected);
    panel.widthGroup()->button(12)->click();
    ASSERT_EQ(widths.count(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 12);

    // The spy covers both calls below, which together may emit one signal only. It carries 3, the
    // type that mode 4 checks.
    QSignalSpy types3(&panel, &PenSettingsPanel::typeSelected);
    panel.onPenTypeChanged(4);
    panel.resetPenType();
    ASSERT_EQ(types3.count(), 1);
    EXPECT_EQ(types3[0][0].toInt(), 3);

    QSignalSpy colors(&panel, &PenSettingsPanel::colorSelected);
    // A button without the property reads as 0, so it cannot match this colour. The signal must
    // carry the colour fully opaque.
    for (QPushButton* b : panel.findChildren<QPushButton*>())
        if (b->property("penColor").toInt() == 0x2736FF) b->click();
    ASSERT_EQ(colors.count(), 1);
    EXPECT_EQ(colors[0][0].value<QColor>(), QColor(0x27, 0x36, 0xFF, 255));
}

TEST(FontSettingsPanel, SizesAndColours)
{
    FontSettingsPanel panel;
    EXPECT_EQ(panel.checkedSize(), -1);
    panel.onFontSizeChanged(40);
    EXPECT_EQ(panel.checkedSize(), 40);
    // A size that matches no button leaves the earlier choice of 40 checked.
    panel.onFontSizeChanged(35);
    EXPECT_EQ(panel.checkedSize(), 40);
    panel.onFontColorChanged(QColor(0x99E91D));
    EXPECT_EQ(panel.checkedColor(), 0x99E91D);
    QSignalSpy sizes(&panel, &FontSettingsPanel::sizeSelected);
    for (QToolButton* b : panel.findChildren<QToolButton*>())
        if (b->property("fontSize").toInt() == 50) b->click();
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes[0][0].toInt(), 50);
}

TEST(BrushPanels, EveryPictureTheButtonsNameExists)
{
    PenSettingsPanel pen;
    FontSettingsPanel font;
    // Captures what stands between the brackets, so url(:/a.png) yields :/a.png, a resource path
    // QFile can test.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    int checked = 0;
    for (QWidget* panel : {static_cast<QWidget*>(&pen), static_cast<QWidget*>(&font)}) {
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
            const auto m = url.match(b->styleSheet());
            ASSERT_TRUE(m.hasMatch()) << b->styleSheet().toStdString();
            EXPECT_TRUE(QFile::exists(m.captured(1))) << m.captured(1).toStdString();
            ++checked;
        }
    }
    // The sum is 36. Without this check, a panel whose buttons were not found would pass the loop
    // with nothing tested.
    EXPECT_EQ(checked, 4 + 4 + 12 + 4 + 12);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/whiteboard/whiteboard_hint.png")));
}

TEST(BrushDeletePanel, EraserSizesClearAndItsVisibility)
{
    BrushDeletePanel panel;
    // A widget never shown already counts as hidden, which would make the hiddenFirst check at the
    // end pass for nothing.
    panel.show();
    const struct {
        const char* button;
        int size;
    } erasers[] = {{"toolButtonMiddleEraser", 40}, {"toolButtonBigEraser", 50}, {"toolButtonSmallEraser", 30}};
    QSignalSpy selected(&panel, &BrushDeletePanel::selected);
    for (const auto& e : erasers) {
        auto* b = panel.findChild<QToolButton*>(e.button);
        ASSERT_TRUE(b);
        b->click();
        EXPECT_TRUE(b->isChecked());
        ASSERT_FALSE(selected.isEmpty());
        // Taking the signal out empties the list for the next round, so a surplus one is still
        // there after the loop.
        EXPECT_EQ(selected.takeLast()[0].toInt(), e.size);
    }
    EXPECT_TRUE(selected.isEmpty());  // one signal per click

    const int wide = panel.sizeHint().width();
    panel.setClearVisible(false);
    EXPECT_TRUE(panel.findChild<QToolButton*>("toolButtonClear")->isHidden());
    EXPECT_TRUE(panel.findChild<QLabel*>("lineA")->isHidden());
    EXPECT_LT(panel.sizeHint().width(), wide);
    panel.setClearVisible(true);

    bool hiddenFirst = false;
    // The lambda runs inside the emit, so it records whether the panel was already hidden when
    // clear went out, not merely afterwards.
    QObject::connect(&panel, &BrushDeletePanel::clear, [&] { hiddenFirst = panel.isHidden(); });
    QSignalSpy cleared(&panel, &BrushDeletePanel::clear);
    panel.findChild<QToolButton*>("toolButtonClear")->click();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(hiddenFirst);
}

TEST(BrushClearPromptDlg, AnswersAndTheDoNotAskAgainSetting)
{
    settingsDir();
    AppConfig* config = Singleton<AppConfig>::instance();
    config->setPromptWhenClear(false);
    {
        BrushClearPromptDlg dlg(nullptr);
        // The dialog lives on the stack, so closing it must not delete it; its result is also read
        // after the click.
        dlg.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* box = dlg.findChild<QCheckBox*>("checkBoxNotShowAgain");
        ASSERT_TRUE(box);
        // The box is the setting's inverse: prompt off means ticked. Unticking it turns the prompt
        // back on at once, before either answer is given.
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_TRUE(config->needPromptWhenClear());
        EXPECT_EQ(dlg.findChild<QPushButton*>("pushButtonNo")->property("role").toString(), "confirm");
        dlg.show();
        dlg.findChild<QPushButton*>("pushButtonYes")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // A second dialog starts from the setting the first one left, so its box is unticked.
    BrushClearPromptDlg dlg(nullptr);
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("checkBoxNotShowAgain")->isChecked());
    dlg.show();
    dlg.findChild<QPushButton*>("pushButtonNo")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

namespace {
// The condition is tested before the deadline, so it gets at least one try even with ms at 0.
// Events are processed between tries, letting windows paint meanwhile.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (QDeadlineTimer deadline(ms); !done();) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the X server shows at the widget: a see-through window without a compositor is black.
QImage shownAt(const QWidget* w)
{
    // The grab is of the desktop, not the widget, so anything lying over the widget would be in
    // the picture too.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}
}  // namespace

// Styled as the side bar styles them (the sheet named after each class), the pop-ups show on
// their own dark colour, not black, and each tool button's white picture (type, width, size,
// eraser, clear) is seen: none is a white glyph on a white button or an empty one.
TEST(BrushPanels, StyledAsTheSideBarDoesEachShowsItsPictures)
{
    PenSettingsPanel pen;
    FontSettingsPanel font;
    BrushDeletePanel erase;
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    int x = 40;
    for (QWidget* panel : {static_cast<QWidget*>(&pen), static_cast<QWidget*>(&font), static_cast<QWidget*>(&erase)}) {
        const QString name = QStringLiteral(":/qss/%1.qss").arg(panel->metaObject()->className());
        QFile sheet(name);
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << name.toStdString();
        for (auto m = url.globalMatch(QString::fromUtf8(sheet.readAll())); m.hasNext();) {
            const QString picture = m.next().captured(1);
            EXPECT_TRUE(QFile::exists(picture)) << picture.toStdString();
        }
        ReloadStyleSheet(panel, name, 96);
        // The size is frozen only after the sheet has been applied, and the next panel's x is
        // reckoned from it. The 40 pixel gaps keep the panels from covering each other in the
        // grabs.
        panel->setFixedSize(panel->size());
        panel->move(x, 40);
        x += panel->width() + 40;
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    auto black = [](const QColor& c) { return c.red() < 16 && c.green() < 16 && c.blue() < 16; };
    auto white = [](const QColor& c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; };
    auto count = [](const QImage& image, const std::function<bool(const QColor&)>& kind) {
        int n = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) n += kind(image.pixelColor(px, py)) ? 1 : 0;
        return n;
    };
    for (QWidget* panel : {static_cast<QWidget*>(&pen), static_cast<QWidget*>(&font), static_cast<QWidget*>(&erase)}) {
        SCOPED_TRACE(panel->metaObject()->className());
        QString why;
        // Each try grabs afresh, since painting may reach the screen late; why keeps the reason of
        // the latest failed try for the message.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage shown = shownAt(panel);
                // Fails when over a twentieth is black: for 200 by 100, more than 1000 of 20000
                // pixels.
                if (count(shown, black) * 20 > shown.width() * shown.height()) {
                    why = QStringLiteral("black behind the buttons");
                    return false;
                }
                for (QToolButton* b : panel->findChildren<QToolButton*>()) {
                    const QImage face = shownAt(b);
                    const int glyph = count(face, white);
                    // Too few white pixels means no picture, too many a white button. A 30 by 30
                    // face passes with 3 to 450 of its 900.
                    if (glyph < 3 || glyph * 2 > face.width() * face.height()) {
                        why = QStringLiteral("no picture seen on ") + b->objectName() + b->styleSheet();
                        return false;
                    }
                }
                return true;
            },
            10000))
            << why.toStdString();
    }
}
