// The ZUVDpl widget set: theme lookups from a test theme file, generated style sheets, resize rules
// of the border, label, line edit, progress bar and switch behaviour, meta-object declarations, the
// Designer collection, and a gallery window rendered under Xvfb.
#include "ZUVBorder.h"
#include "ZUVButton.h"
#include "ZUVCheckBox.h"
#include "ZUVDialog.h"
#include "ZUVFileDialog.h"
#include "ZUVLabel.h"
#include "ZUVLineEdit.h"
#include "ZUVProgressBar.h"
#include "ZUVRadioButton.h"
#include "ZUVSwitch.h"
#include "ZUVTheme.h"
#include "ZUVTitleBar.h"
#include "ZUVWidget.h"
#include "ZUVWidgetCollectionInterface.h"
#include "ZUVWidgetInterface.h"
#include "base/ZUVDialogExt.h"
#include "dialogs/CustomMessageDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QGridLayout>
#include <QListView>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPluginLoader>
#include <QMetaProperty>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using ZUVDpl::ZUVTheme;

namespace {

// Splitting on the newline keeps a trailing one as an empty last entry, so the exact list
// comparisons below also prove that a sheet does not end in a newline.
QStringList lines(const QWidget& w)
{
    return w.styleSheet().split('\n');
}

TEST(Theme, LookupsBeforeAndAfterLoading)
{
    // The theme is static state shared by every test in this process, so the empty case needs an
    // explicit unload whatever ran before it.
    ZUVTheme::unload();
    EXPECT_EQ(ZUVTheme::color(ZUVTheme::Brand, ZUVTheme::Dark), "");
    const auto none = ZUVTheme::sizeConfig(ZUVTheme::Small, "ZUVButton");
    EXPECT_EQ(none.font + none.icon + none.width + none.height, 0);
    EXPECT_EQ(ZUVTheme::dpiScale(7), 7);

    // The red sheet is there to be replaced: after load() the application sheet must equal the
    // theme's text alone, with nothing left of the old one.
    qApp->setStyleSheet("QWidget { color: red; }");
    ZUVTheme::load(ZUV_TEST_THEME);
    EXPECT_EQ(qApp->styleSheet(), "QWidget#themeProbe { color: #123456; }\n");
    EXPECT_EQ(ZUVTheme::color(ZUVTheme::Brand, ZUVTheme::Dark), "#b1");
    // A colour the theme has no entry for gives an empty string, the same answer as with no theme
    // loaded.
    EXPECT_EQ(ZUVTheme::color(static_cast<ZUVTheme::Color>(9), ZUVTheme::Dark), "");
    // The overload without a chroma returns all shades at once. Joining the two end shades checks
    // both in one comparison: "#n0" followed by "#n4".
    const auto shades = ZUVTheme::color(ZUVTheme::Normal);
    EXPECT_EQ(shades.superDark + shades.superLight, "#n0#n4");

    struct Case {
        const char* key;
        int font, height;
    };
    // Each value is looked up on its own: the button overrides the font and the height.
    for (const Case& c : {Case{"ZUVButton", 14, 0}, Case{"ZUVCheckBox", 12, 40}, Case{"", 12, 40}}) {
        // For ZUVButton the font 14 and height 0 are its own values while the icon 16 is the
        // general one. The height of 0 counts as an override and does not fall back to 40.
        const auto s = ZUVTheme::sizeConfig(ZUVTheme::Small, c.key);
        EXPECT_EQ(s.font, c.font) << c.key;
        EXPECT_EQ(s.height, c.height) << c.key;
        EXPECT_EQ(s.icon, 16) << c.key;
    }
    ZUVTheme::setScaleCallback([](int v) { return v * 2; });
    EXPECT_EQ(ZUVTheme::dpiScale(-3), -6);
    // Passing null restores the identity scale. Without it the doubling would stay in the static
    // theme state and change the pixel sizes in later tests.
    ZUVTheme::setScaleCallback(nullptr);
    EXPECT_EQ(ZUVTheme::dpiScale(5), 5);
}

TEST(Button, StyleSheetsByStyleBorderAndShape)
{
    ZUVTheme::load(ZUV_TEST_THEME);
    // One row is a combination of the three setters and the sheet it must produce. The body
    // changes its number of lines, because a radius line is not always present.
    struct Case {
        ZUVButton::Style style;
        ZUVTheme::Border border;
        ZUVTheme::Shape shape;
        QStringList body; // the lines between "ZUVButton {" and "}"
        QString states;
    };
    const QString T = "transparent";
    // Takes six colours: text, border and background for focus and hover, then the same three for
    // pressed. The text holds no newline, so both rules together form one entry of the split
    // sheet.
    auto states = [](QStringList c) {
        return QString("ZUVButton::focus,ZUVButton::hover{color: %1;border: 1px solid %2;background-color: %3;}"
                       "ZUVButton::pressed{color: %4;border: 1px solid %5;background-color: %6;}")
            .arg(c[0], c[1], c[2], c[3], c[4], c[5]);
    };
    // Round gives a radius of half the height and Square a fixed 3px. A Line border has no radius
    // line even though Round is asked for. Border None still writes a 1px border, only
    // transparent, so the border width is the same in every row.
    const QList<Case> cases = {
        {ZUVButton::Dark, ZUVTheme::Whole, ZUVTheme::Round,
         {"color: #n4;", "border: 1px solid #b0;", "background-color: #b0;", "border-radius: 15px;"},
         states({"#n4", "#b1", "#b1", "#n4", "#b2", "#b2"})},
        {ZUVButton::Dark, ZUVTheme::None, ZUVTheme::Square,
         {"color: #n4;", "border: 1px solid transparent;", "background-color: #b0;", "border-radius: 3px;"},
         states({"#n4", T, "#b1", "#n4", T, "#b2"})},
        {ZUVButton::Light, ZUVTheme::Line, ZUVTheme::Round,
         {"color: #b2;", "border: 1px solid #b2;", "background-color: #n4;"},
         states({"#b2", "#b2", "#b4", "#b2", "#b2", "#b3"})},
        {ZUVButton::TransparentDark, ZUVTheme::None, ZUVTheme::Square,
         {"color: #n0;", "border: 1px solid transparent;", "background-color: transparent;", "border-radius: 3px;"},
         states({"#b2", "#b2", T, "#b1", "#b1", T})},
        {ZUVButton::TransparentLight, ZUVTheme::Whole, ZUVTheme::Square,
         {"color: #n3;", "border: 1px solid #n3;", "background-color: transparent;", "border-radius: 3px;"},
         states({"#n4", "#n4", T, "#n4", "#n4", T})},
    };
    for (const Case& c : cases) {
        ZUVButton button;
        // The odd height shows the rounding: 31 / 2 gives the 15px radius expected for the round
        // button.
        button.resize(80, 31);
        button.setStyle(c.style);
        button.setBorder(c.border);
        button.setShape(c.shape);
        // Comparing whole lists fixes the order of the properties too, and fails on an additional
        // line as well as on a missing one.
        QStringList expected = QStringList{"ZUVButton {"} + c.body + QStringList{"}", c.states};
        EXPECT_EQ(lines(button), expected) << int(c.style) << "/" << int(c.border) << "/" << int(c.shape);
        // No size is set on the button, yet font 14 and icon 16 are the values the Theme test
        // reads for Small under the ZUVButton key.
        EXPECT_EQ(button.font().pixelSize(), 14);
        EXPECT_EQ(button.iconSize(), QSize(16, 16));
    }
    ZUVButton under;
    // The tool button style is set first so that it is in place when the size is applied. With the
    // text under the icon the Small icon of 16 is doubled to 32.
    under.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    under.setSize(ZUVTheme::Small);
    EXPECT_EQ(under.iconSize(), QSize(32, 32));
}

TEST(CheckAndRadio, ThreeLineSheets)
{
    ZUVTheme::load(ZUV_TEST_THEME);
    ZUVCheckBox check("c");
    // Only the chroma changes here and the colour stays at its default, which the "#b3" shows to
    // be the brand family. The radio button below does the reverse: its default chroma picks
    // "#n0", the super dark shade.
    check.setChroma(ZUVTheme::Light);
    EXPECT_EQ(lines(check), (QStringList{"ZUVCheckBox {", "color: #b3;", "}"}));
    ZUVRadioButton radio("r");
    radio.setColor(ZUVTheme::Normal);
    EXPECT_EQ(lines(radio), (QStringList{"ZUVRadioButton {", "color: #n0;", "}"}));
    EXPECT_EQ(radio.font().pixelSize(), 12);
}

TEST(Border, ResizeRules)
{
    // QRect counts its edges inclusively, so the last column is 100 + 300 - 1. The cases below
    // depend on that single pixel.
    const QRect frame(100, 100, 300, 200); // right 399, bottom 299
    struct Case {
        QPoint p;
        ZUVBorder::Pos pos;
        Qt::CursorShape cursor;
    };
    for (const Case& c : {Case{{399, 299}, ZUVBorder::BottomRight, Qt::SizeFDiagCursor},
                          Case{{399, 100}, ZUVBorder::TopRight, Qt::SizeBDiagCursor},
                          Case{{100, 100}, ZUVBorder::TopLeft, Qt::SizeFDiagCursor},
                          Case{{100, 200}, ZUVBorder::Left, Qt::SizeHorCursor},
                          Case{{250, 299}, ZUVBorder::Bottom, Qt::SizeVerCursor},
                          Case{{398, 200}, ZUVBorder::None, Qt::ArrowCursor}}) {
        // The sensitive edge is one pixel wide: x 399 is an edge while 398 is already None.
        // Opposite corners share a diagonal cursor, so TopLeft and BottomRight expect the same
        // shape.
        EXPECT_EQ(ZUVBorder::classify(c.p, frame), c.pos) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(ZUVBorder::cursorFor(c.pos), c.cursor);
    }
    // Ratio 0.5 over 100 x 50 with a 30 px title bar: rule height 80.
    EXPECT_EQ(ZUVBorder::ruleRect(QRect(0, 0, 301, 10), ZUVBorder::Right, 0.5f, 100, 80).size(), QSize(301, 181));
    // Moving the bottom edge derives the width from the height: 200 is 120 above the rule height,
    // 120 / 0.5 is 240, and 100 + 240 gives 340. The Right case above goes the other way: 201
    // extra pixels times 0.5 plus 80 is 180.5, expected as 181.
    EXPECT_EQ(ZUVBorder::ruleRect(QRect(0, 0, 10, 200), ZUVBorder::Bottom, 0.5f, 100, 80).size(), QSize(340, 200));
    // A width of 0 asks for it to be computed from the height: (380 - 80) / 0.5 + 100 = 700.
    EXPECT_EQ(ZUVBorder::ruleSize(QSize(0, 380), 0.5f, 100, 80), QSize(700, 380));
    // A negative ratio means no rule, and the rectangle comes back unchanged even though it is
    // smaller than the rule size.
    EXPECT_EQ(ZUVBorder::ruleRect(QRect(5, 5, 10, 10), ZUVBorder::Right, -1.0f, 100, 80), QRect(5, 5, 10, 10));
    // Dragging the left edge past the maximum width keeps the right edge and stops at the maximum.
    const QRect dragged = ZUVBorder::dragRect(frame, ZUVBorder::Left, QPoint(-500, 150), QSize(50, 50), QSize(600, 600));
    // With the right edge held at 399 and the width capped at 600, the left edge ends at 399 - 600
    // + 1 = -200 and not at the pointer's -500.
    EXPECT_EQ(dragged.right(), 399);
    EXPECT_EQ(dragged.width(), 600);
    // The moved corner lands one pixel before the pointer, 499 for 500 and 449 for 450. A default
    // QSize is -1 by -1, so the minimum sets no limit here.
    EXPECT_EQ(ZUVBorder::dragRect(frame, ZUVBorder::BottomRight, QPoint(500, 450), QSize(), QSize(9999, 9999)),
              QRect(QPoint(100, 100), QPoint(499, 449)));
}

// A pointer move without buttons at a local position of the border, as the window system delivers it.
void hover(ZUVBorder& border, const QPoint& local)
{
    // Local and global position must describe the same point, since the edge test compares a point
    // with a frame in one coordinate system. sendEvent() delivers synchronously, so the caller can
    // check the result at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(border.mapToGlobal(local)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&border, &move);
}

TEST(Border, EdgeUnderThePointerOnlyForAMaximisableWindow)
{
    ZUVBorder resizable(new QWidget());
    // The maximise hint is the only difference in flags between this window and the fixed one
    // below, and so the only reason for their different results.
    resizable.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resizable.resize(300, 200);
    resizable.show();
    // Qt lets only a visible widget grab the mouse, so the grab checked below needs the window on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&resizable));
    hover(resizable, QPoint(299, 100));
    // pos() on a border returns the edge under the pointer, hiding QWidget::pos() and its
    // coordinates.
    EXPECT_EQ(resizable.pos(), ZUVBorder::Right);
    EXPECT_EQ(resizable.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(QWidget::mouseGrabber(), &resizable);
    hover(resizable, QPoint(298, 100)); // one pixel inside: no edge, the grab ends
    EXPECT_EQ(resizable.pos(), ZUVBorder::None);
    EXPECT_EQ(resizable.cursor().shape(), Qt::ArrowCursor);
    // A grab that outlived the edge would keep sending the application's mouse events to this
    // border, so leaving the edge has to release it.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    ZUVBorder fixed(new QWidget());
    fixed.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fixed.resize(300, 200);
    fixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed));
    hover(fixed, QPoint(299, 100));
    EXPECT_EQ(fixed.pos(), ZUVBorder::None);
}

TEST(Dialog, FlagsAndModalResults)
{
    ZUVDialog dialog;
    EXPECT_TRUE(dialog.isCloseable());
    EXPECT_FALSE(dialog.isMinimizable());
    EXPECT_FALSE(dialog.isMaximizable());
    dialog.setMaximizable(true);
    EXPECT_TRUE(dialog.isMaximizable());
    // A fixed size withdraws the maximise flag, although it was switched on explicitly just
    // before.
    dialog.setFixedSize(300, 200);
    EXPECT_FALSE(dialog.isMaximizable());
    // exec() blocks, so the answer must be queued beforehand and fires inside its event loop. The
    // second round shows that the same dialog can run again after it was accepted.
    QTimer::singleShot(50, &dialog, [&dialog] { dialog.accept(); });
    EXPECT_EQ(dialog.exec(), 1);
    QTimer::singleShot(50, &dialog, [&dialog] { dialog.reject(); });
    EXPECT_EQ(dialog.exec(), 0);

    auto* content = new QDialog();
    QPointer<QDialog> guard(content);
    QTimer::singleShot(50, content, [content] { content->accept(); });
    EXPECT_EQ(ZUVDialog::exec(content, nullptr), 1);
    // The static exec() gives the content back alive and without a parent, so the caller owns it
    // and has to delete it. The assertion stops the test before a destroyed content would be used.
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(content->parent(), nullptr);
    delete content;

    // The parent window goes away while the bordered content runs modally.
    auto* parent = new QWidget();
    auto* doomed = new QDialog();
    QPointer<QDialog> doomedGuard(doomed);
    // The deletion happens while exec() is still on the stack. It has to notice that its border is
    // gone and return 0 as for a rejection. The content is destroyed on the way, so it must not be
    // deleted again here.
    QTimer::singleShot(50, [parent] { delete parent; });
    EXPECT_EQ(ZUVDialog::exec(doomed, parent), 0);
    EXPECT_TRUE(doomedGuard.isNull()) << "the content went with the border";
}

TEST(TitleBar, CloseVetoEscapeAndTitles)
{
    QWidget window;
    auto* bar = new ZUVTitleBar(&window);
    // The bar sees the close and key events of the window only as its event filter. Without this
    // line close() would hide the window without asking finish().
    window.installEventFilter(bar);
    bool allow = false;
    // The listener answers through the reference, which works because the connection is direct:
    // the lambda has written its value before the emit returns. Capturing allow by reference lets
    // the test change the answer later.
    QObject::connect(bar, &ZUVTitleBar::finish, [&allow](bool& ok) { ok = allow; });
    window.show();
    EXPECT_FALSE(bar->tryClose());
    window.close();
    EXPECT_TRUE(window.isVisible());
    allow = true;
    window.close();
    EXPECT_FALSE(window.isVisible());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Returning true consumes the key, so Escape never reaches the window's own handling.
    EXPECT_TRUE(bar->eventFilter(&window, &escape));
    window.setWindowTitle("Meeting");
    EXPECT_EQ(bar->findChild<QLabel*>("SysTitle")->text(), "Meeting");
    bar->setWindowIcon(QPixmap());
    bar->updateView();
    // The window is closed by now, so isVisible() would be false for every child. isHidden()
    // reports whether this button itself was hidden.
    EXPECT_TRUE(bar->findChild<QToolButton*>("SysRestore")->isHidden());
}

TEST(TitleBar, DoubleClickTogglesMaximiseOnlyWithTheHint)
{
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* bar = new ZUVTitleBar(&window);
    bar->resize(300, 32);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy doubleClicked(bar, &ZUVWidget::doubleClicked);
    QTest::mouseDClick(bar, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    // The signal reports the double click even when the window may not be maximised; only the
    // toggle depends on the hint.
    EXPECT_EQ(doubleClicked.size(), 1);
    bar->updateView();
    EXPECT_TRUE(bar->findChild<QToolButton*>("SysMaximize")->isHidden());
    EXPECT_TRUE(bar->findChild<QToolButton*>("SysRestore")->isHidden());

    // Changing window flags hides a window that is showing, hence the second show() before the
    // next click.
    window.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    window.show();
    QTest::mouseDClick(bar, Qt::LeftButton);
    // On X11 the window manager changes the state asynchronously, so the test polls instead of
    // checking right after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 30000));
    QTest::mouseDClick(bar, Qt::RightButton);
    EXPECT_TRUE(window.isMaximized());
    QTest::mouseDClick(bar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }, 30000));
}

TEST(Widget, AdjustFitsAndCentres)
{
    const QRect screen(0, 0, 1920, 1080);
    // A window that is too large is cut to the screen less 10 pixels on each side: 1920 - 20 =
    // 1900 and 1080 - 20 = 1060. One that fits is centred, as in the next line: (1920 - 800) / 2 =
    // 560.
    EXPECT_EQ(ZUVWidget::adjustedGeometry(QSize(2000, 1200), screen, false), QRect(10, 10, 1900, 1060));
    EXPECT_EQ(ZUVWidget::adjustedGeometry(QSize(800, 600), screen, false), QRect(560, 240, 800, 600));
    // With the last argument true the size is still limited, 500 - 20 = 480, but the result starts
    // at the origin and is not centred.
    EXPECT_EQ(ZUVWidget::adjustedGeometry(QSize(600, 300), QRect(0, 0, 500, 400), true), QRect(0, 0, 480, 300));
}

TEST(Label, ElidingClicksAndFullText)
{
    ZUVTheme::load(ZUV_TEST_THEME);
    ZUVLabel label;
    label.resize(100, 20);
    label.setTextElideMode(Qt::ElideRight);
    const QString longText = QString("a very long label text that cannot fit").repeated(3);
    label.setText(longText);
    // text() hides the QLabel method and returns the full string, while QLabel::text() holds what
    // is drawn, elided to the label width less 2 pixels. Code that holds a plain QLabel pointer
    // therefore gets the shortened text.
    EXPECT_EQ(label.text(), longText);
    EXPECT_EQ(label.QLabel::text(), label.fontMetrics().elidedText(longText, Qt::ElideRight, 98));
    EXPECT_EQ(label.toolTip(), longText);
    label.setText("ok");
    // The tool tip exists only while text is cut off, so a text that fits has to clear the old
    // one.
    EXPECT_TRUE(label.toolTip().isEmpty());
    label.setIcon(QPixmap(8, 8));
    EXPECT_EQ(lines(label), (QStringList{"ZUVLabel {", "color: #b0;", "padding-left: 16px;", "}"}));

    QSignalSpy clicked(&label, &ZUVLabel::clicked);
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 0); // neither link nor clickable
    label.setClickable(true);
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::LeftButton);
    // Two clicks were sent after setClickable(), and only the left one counts.
    EXPECT_EQ(clicked.size(), 1);
}

TEST(LineEdit, KeywordCompletion)
{
    ZUVLineEdit edit;
    edit.setKeywords({"Alpha", "alphabet", "Beta"});
    ASSERT_NE(edit.popup(), nullptr);
    auto* popup = static_cast<QListView*>(edit.popup());
    edit.show();
    // setText() opens the popup just as typing would. Matching ignores case, so "ALP" finds
    // "Alpha" and "alphabet", in the order of the keyword list.
    edit.setText("ALP");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->model()->rowCount(), 2);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), "Alpha");
    // The keys go to the edit, which moves the selection in the popup. Up ends on the last of the
    // two rows and Down wraps from there to the first.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(popup->currentIndex().row(), 1);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(popup->currentIndex().row(), 0);
    // Return copies the current entry and closes the popup. The new text matches a keyword itself,
    // so taking it over must not open the popup again.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "Alpha");
    EXPECT_FALSE(popup->isVisible());
    edit.setText("zzz");
    EXPECT_FALSE(popup->isVisible());
    // An empty keyword list removes the popup, so the local pointer must not be used from here on.
    edit.setKeywords({});
    EXPECT_EQ(edit.popup(), nullptr);

    ZUVLineEdit round;
    round.resize(100, 32);
    round.setShape(ZUVTheme::Round);
    // Half the height of 32 gives the radius, and the left padding uses the same value.
    EXPECT_TRUE(round.styleSheet().contains("border-radius: 16px;"));
    EXPECT_TRUE(round.styleSheet().contains("padding-left: 16px;"));
    round.setBorder(ZUVTheme::None);
    EXPECT_FALSE(round.styleSheet().contains(":focus"));
}

TEST(LineEdit, ClickFocusSelectsAllOtherFocusDoesNot)
{
    QWidget host;
    auto* first = new QLineEdit(&host);
    auto* edit = new ZUVLineEdit("select me", &host);
    edit->move(0, 40);
    host.resize(200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // A widget has the keyboard focus only inside the active window, so hasFocus() would not
    // become true without this.
    QApplication::setActiveWindow(&host);
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 30000));
    // Gives a selection queued by the focus change the chance to run; otherwise the negative check
    // could pass merely by being early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->hasSelectedText());
    // The focus has to leave first, because a click on an edit that already has it causes no new
    // focus event.
    first->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasSelectedText(); }, 30000));
    EXPECT_EQ(edit->selectedText(), "select me");
}

TEST(ProgressBar, PartsPlaceholderAndButtons)
{
    ZUVProgressBar bar;
    EXPECT_TRUE(bar.findChildren<QToolButton*>().isEmpty());
    // Switching back and forth shows that the parts of the old style are removed: two buttons
    // remain, not six.
    bar.setStyle(ZUVProgressBar::ComplexS);
    bar.setStyle(ZUVProgressBar::ComplexR);
    bar.setStyle(ZUVProgressBar::ComplexS);
    EXPECT_EQ(bar.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    bar.setMajorInfo("done %p%");
    bar.setValue(40);
    // The getter returns the template as it was set. Only the label shows it filled in, with value
    // 40 in the default range of 0 to 100 giving "done 40%".
    EXPECT_EQ(bar.majorInfo(), "done %p%");
    bool shown = false;
    for (ZUVLabel* l : bar.findChildren<ZUVLabel*>())
        shown |= l->text() == "done 40%";
    EXPECT_TRUE(shown);
    auto* inner = bar.findChild<ZUVProgressBar*>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->value(), 40);

    QSignalSpy stopped(&bar, &ZUVProgressBar::stoped);
    QSignalSpy started(&bar, &ZUVProgressBar::started);
    QSignalSpy deleted(&bar, &ZUVProgressBar::deleted);
    QToolButton* startStop = nullptr;
    QToolButton* del = nullptr;
    // The two buttons are told apart by the translated tool tip. The conditional yields one of the
    // two pointers itself, which is then assigned.
    for (QToolButton* b : bar.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        (b->toolTip() == ZUVProgressBar::tr("Delete") ? del : startStop) = b;
    ASSERT_TRUE(startStop && del);
    startStop->click();
    EXPECT_EQ(stopped.size(), 1);
    // A click only announces the wish. The state stays Started until the owner of the bar calls
    // setState(), and that state decides which signal the next click sends.
    EXPECT_EQ(bar.state(), ZUVProgressBar::Started);
    bar.setState(ZUVProgressBar::Stoped);
    startStop->click();
    EXPECT_EQ(started.size(), 1);
    bar.setState(ZUVProgressBar::Finished);
    EXPECT_TRUE(startStop->isHidden());
    del->click();
    EXPECT_EQ(deleted.size(), 1);
    bar.setStyle(ZUVProgressBar::Simple);
    // Going back to Simple takes both buttons out of the bar at once, so startStop and del must
    // not be used after this.
    EXPECT_TRUE(bar.findChildren<QToolButton*>().isEmpty());
    EXPECT_EQ(bar.maximumHeight(), 10);
}

TEST(ProgressBar, InnerBarTakesAValueOutsideTheDefaultRange)
{
    ZUVProgressBar bar;
    // QProgressBar ignores a value outside its range, and 500 exceeds the default maximum of 100.
    // The inner bar must therefore be given the range before the value, or it would not show 500.
    bar.setRange(0, 1000);
    bar.setValue(500);
    bar.setStyle(ZUVProgressBar::ComplexS);
    auto* inner = bar.findChild<ZUVProgressBar*>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->maximum(), 1000);
    EXPECT_EQ(inner->value(), 500);
}

TEST(Switch, UserClicksReportAndSettersDoNot)
{
    ZUVSwitch sw;
    sw.setTextOn("on");
    sw.setTextOff("off");
    QSignalSpy changed(&sw, &ZUVSwitch::stateChanged);
    sw.click();
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(sw.text(), "on");
    sw.click();
    EXPECT_EQ(sw.text(), "off");
    // Asserted rather than expected, since the next line reads the first recorded signal.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    sw.setOn(true);
    EXPECT_FALSE(sw.isOff());
    sw.setOff(true);
    EXPECT_FALSE(sw.isOn());
    // Both setters changed the state, from off to on and back, yet the count is still that of the
    // two clicks.
    EXPECT_EQ(changed.size(), 2);
}

TEST(MetaObjects, DeclaredPropertiesAndEnumerations)
{
    const QMetaObject& button = ZUVButton::staticMetaObject;
    QStringList names;
    // Starting at the offset leaves out the properties inherited from Qt, so the list is what
    // ZUVButton itself declares, in declaration order.
    for (int i = button.propertyOffset(); i < button.propertyCount(); ++i)
        names << button.property(i).name();
    EXPECT_EQ(names, (QStringList{"style", "size", "color", "shape", "border"}));
    ASSERT_EQ(button.enumeratorCount() - button.enumeratorOffset(), 1);
    EXPECT_EQ(button.enumerator(button.enumeratorOffset()).keyCount(), 4);

    ZUVLabel label;
    // setProperty() returns true only for a declared property that accepts the value, so this also
    // proves that the enumerator can be given by its name, as style sheets and .ui files do.
    ASSERT_TRUE(label.setProperty("size", "SuperSmall"));
    EXPECT_EQ(static_cast<int>(label.size()), 4);
    // The spelling with one p is part of the interface, because the key is looked up as a string.
    EXPECT_STREQ(QMetaEnum::fromType<ZUVProgressBar::State>().valueToKey(1), "Stoped");
    EXPECT_STREQ(QMetaType::fromType<ZUVTheme::Size>().name(), "ZUVDpl::ZUVTheme::Size");
}

// A value another process streamed names its type: reading it back needs every type known by name
// from the start, not only once this process has used it.
TEST(MetaObjects, StreamedValuesOfEveryDeclaredTypeReadBackByName)
{
    // Each row pairs a registered type name with a value to send. The names must match character
    // for character, including the namespace.
    const struct {
        const char* type;
        qint32 value;
    } rows[] = {{"ZUVDpl::ZUVTheme::Size", 3},    {"ZUVDpl::ZUVTheme::Color", 4}, {"ZUVDpl::ZUVTheme::Chroma", 1},
                {"ZUVDpl::ZUVTheme::Shape", 1},   {"ZUVDpl::ZUVTheme::Border", 2}, {"ZUVButton::Style", 3},
                {"ZUVProgressBar::Style", 2},     {"ZUVProgressBar::Result", 1},  {"ZUVProgressBar::State", 1},
                {"Qt::TextElideMode", 2}};
    for (const auto& r : rows) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // As a variant of a user type is written: the type by name, then the value as 32 bits.
            out << quint32(QMetaType::User) << qint8(0) << r.type << r.value;
        }
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        // A type name that Qt cannot resolve sets the stream to an error status, so this check is
        // the one that catches a missing registration.
        EXPECT_EQ(in.status(), QDataStream::Ok) << r.type;
        EXPECT_STREQ(read.metaType().name(), r.type);
        EXPECT_EQ(read.toInt(), r.value) << r.type;
    }
    EXPECT_TRUE(QMetaType::fromName("ZUVDpl::ZUVTheme").isValid());
    EXPECT_TRUE(QMetaType::fromName("QPixmap").isValid());
}

TEST(Designer, CollectionOffersTheSevenWidgets)
{
    ZUVDpl::ZUVWidgetCollectionInterface collection;
    const auto widgets = collection.customWidgets();
    ASSERT_EQ(widgets.size(), 7);
    EXPECT_EQ(widgets.first()->name(), "ZUVLabel");
    EXPECT_EQ(widgets.last()->name(), "ZUVProgressBar");
    for (auto* w : widgets) {
        EXPECT_EQ(w->group(), "ZUVDpl Widgets");
        EXPECT_FALSE(w->isContainer());
        // Initialising twice must do no harm, and neither call needs a form editor.
        w->initialize(nullptr);
        w->initialize(nullptr);
        EXPECT_TRUE(w->isInitialized());
    }
    EXPECT_TRUE(widgets.first()->domXml().endsWith("</widget>\n"));
    EXPECT_TRUE(widgets.first()->domXml().contains("<string>ZUVLabel</string>"));
    EXPECT_FALSE(widgets.at(1)->domXml().contains("name=\"text\""));
    // Created without a parent, the widget belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QWidget> bar(widgets.last()->createWidget(nullptr));
    EXPECT_EQ(qobject_cast<ZUVProgressBar*>(bar.get())->value(), 80);
    // The Designer interface does not derive from QObject, so reaching the object behind it takes
    // a dynamic_cast across the class hierarchy.
    auto* labelInterface = dynamic_cast<QObject*>(widgets.first());
    ASSERT_NE(labelInterface, nullptr);
    EXPECT_NE(labelInterface->qt_metacast("ZUVDpl::ZUVWidgetInterface"), nullptr);
    EXPECT_NE(qobject_cast<ZUVDpl::ZUVWidgetInterface*>(labelInterface), nullptr);
    EXPECT_EQ(qobject_cast<ZUVDpl::ZUVWidgetCollectionInterface*>(labelInterface), nullptr);
}

TEST(FileDialog, PicksOnlyExistingFilesAndShowsThemQuoted)
{
    const QString dir = qEnvironmentVariable("ZUV_TEST_TMP", QDir::tempPath()) + "/pick";
    QDir().mkpath(dir);
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ZUVFileDialog dialog;
    dialog.setDirectory(dir);
    dialog.selectFile("\"a.txt\" \"b.txt\"");
    // Called directly, in place of a user's selection, to copy the chosen names into the field.
    dialog.onFilesSelected();
    ASSERT_NE(dialog.nameField(), nullptr);
    EXPECT_TRUE(dialog.nameField()->isReadOnly());
    EXPECT_EQ(dialog.nameField()->text(), "\"a.txt\" \"b.txt\"");
    EXPECT_EQ(dialog.selectedFiles().size(), 2);
    QFile::remove(dir + "/b.txt");
    // The result is checked against the disk on each call: a file deleted after it was picked
    // drops out.
    EXPECT_EQ(dialog.selectedFiles(), QStringList{dir + "/a.txt"});
    QFile::remove(dir + "/a.txt");
    dialog.show();
    dialog.onChoosed(); // nothing left: the dialog stays open with an empty name field
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.nameField()->text().isEmpty());
    dialog.hide();
}

TEST(Designer, PluginLoadsThroughQtsEntryPoints)
{
    QPluginLoader loader(QString(ZUV_BINARY_DIR) + "/lib/designer/libZUVDplDesignerPlugin.so");
    // Qt reads the metadata from the file without loading the library, so these checks hold before
    // any plugin code runs. The class name comes without its namespace.
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface");
    EXPECT_EQ(meta.value("className").toString(), "ZUVWidgetCollectionInterface");
    EXPECT_FALSE(meta.contains("MetaData") && !meta.value("MetaData").toObject().isEmpty());
    QObject* first = loader.instance();
    ASSERT_NE(first, nullptr) << loader.errorString().toStdString();
    EXPECT_EQ(loader.instance(), first);
    // The cast compares the interface identifier, which lets it work on an object created inside
    // another library.
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(first);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->customWidgets().size(), 7);
}

// Distinct colours in a picture: a blank or failed capture has one or two.
int distinctColours(const QImage& image)
{
    // Looks at every second pixel in both directions, a quarter of the image. A null image has no
    // size and gives 0, which fails every threshold below.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST(Gallery, WidgetsRenderOnTheXServer)
{
    ZUVTheme::load(QCoreApplication::applicationDirPath() + "/../bin/ZUVDpl.rcc");
    QWidget gallery;
    gallery.setWindowTitle("ZUVDpl gallery");
    // The selector names this one object, so the white background does not pass to the child
    // widgets and their own sheets stay in effect.
    gallery.setStyleSheet("QWidget#gallery { background: #FFFFFF; }");
    gallery.setObjectName("gallery");
    auto* grid = new QGridLayout(&gallery);
    int row = 0;
    for (auto style : {ZUVButton::Dark, ZUVButton::Light, ZUVButton::TransparentDark}) {
        auto* b = new ZUVButton(&gallery);
        b->setText("Button");
        b->setStyle(style);
        b->setShape(ZUVTheme::Round);
        grid->addWidget(b, row, 0);
        auto* c = new ZUVCheckBox("Check", &gallery);
        // Rows 0 and 2 are checked and row 1 is not, so the picture shows both states.
        c->setChecked(row % 2 == 0);
        grid->addWidget(c, row, 1);
        auto* r = new ZUVRadioButton("Radio", &gallery);
        grid->addWidget(r, row, 2);
        ++row;
    }
    auto* sw = new ZUVSwitch(&gallery);
    sw->setTextOn("On");
    sw->setTextOff("Off");
    sw->setOn(true);
    grid->addWidget(sw, row, 0);
    auto* label = new ZUVLabel("A themed label that is far too long to fit", &gallery);
    label->setTextElideMode(Qt::ElideMiddle);
    label->setColor(ZUVTheme::Danger);
    grid->addWidget(label, row, 1, 1, 2);
    ++row;
    auto* edit = new ZUVLineEdit("line edit", &gallery);
    edit->setShape(ZUVTheme::Round);
    grid->addWidget(edit, row, 0, 1, 3);
    ++row;
    auto* simple = new ZUVProgressBar(&gallery);
    simple->setValue(60);
    grid->addWidget(simple, row++, 0, 1, 3);
    auto* complex = new ZUVProgressBar(&gallery);
    complex->setStyle(ZUVProgressBar::ComplexS);
    complex->setValue(30);
    complex->setMajorInfo("report.pdf");
    complex->setMinorInfo("%p%");
    grid->addWidget(complex, row++, 0, 1, 3);
    gallery.resize(480, 360);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));

    // Exposed is not yet painted: on a loaded machine the first grabs can still be blank,
    // which the colour check below reports.
    QImage image;
    // The result is dropped on purpose: a timeout still leaves the last capture to be saved and
    // judged below.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // Reads the pixels back from the X server instead of letting the widget render itself,
            // so the picture is what really reached the screen.
            image = gallery.screen()->grabWindow(gallery.winId()).toImage();
            return !image.isNull() && distinctColours(image) > 20;
        },
        5000));
    ASSERT_FALSE(image.isNull());
    const QString out = qEnvironmentVariable("ZUV_TEST_TMP", QDir::tempPath());
    QDir().mkpath(out);
    image.save(out + "/zuvdpl-gallery.png");
    EXPECT_GE(image.width(), 400);
    EXPECT_GT(distinctColours(image), 20) << "gallery capture looks blank: " << out.toStdString();

    // The library's base dialogs show and render as well.
    auto* box = new CustomMessageDialog(&gallery);
    // The box is a child of the gallery and is destroyed with it, which is why it is only closed
    // at the end and not deleted.
    box->setMessage("Title", "A message for the gallery", false);
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // Painted in its own time after the expose.
    QImage dialogShot;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        dialogShot = box->screen()->grabWindow(box->winId()).toImage();
        // The threshold is lower than for the gallery but still above the one or two colours of a
        // blank capture.
        return distinctColours(dialogShot) > 4;
    }, 30000));
    EXPECT_GT(distinctColours(dialogShot), 4);
    box->close();
}

} // namespace

// Widgets need a QApplication, so it is created before the first test and outlives the last. Qt
// and GoogleTest each take their own options out of the argument list.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
