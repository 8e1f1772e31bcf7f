#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "SideBar.h"
#include "util/Utils.h"

// The board's side bar as the meeting window shows it: the program's base sheet on the whole
// application, then the sheet named after the bar's class that the content controller reloads on
// it. Over a dark meeting area the strip is a light card (the gaps between its tools are not the
// area seen through), and the chosen tool is tinted where an unchosen one is plain white.
TEST(SideBar, ItsOwnSheetGivesTheStripAFaceAndMarksTheChosenTool)
{
    struct Restore {
        QString sheet = qApp->styleSheet();
        ~Restore() { qApp->setStyleSheet(sheet); }
    } restore;  // the other tests here run without the base sheet
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZUV_BINARY_DIR "/Resources/styles/default.rcc")));
    QString common = ReadQssFile(QStringLiteral(":/qss/Common.qss"));
    ReplaceTheme(common);
    ASSERT_FALSE(common.isEmpty());
    qApp->setStyleSheet(common);

    QWidget area;
    area.setObjectName("classArea");
    area.setStyleSheet(QStringLiteral("QWidget#classArea { background: #202020; }"));
    area.resize(200, 480);
    // Away from the pointer: a hovered tool would take the tint too.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    area.move(QCursor::pos().x() < screen.center().x() ? screen.right() - 260 : screen.left() + 60,
              screen.top() + 40);
    auto* bar = new SideBar(&area);
    ReloadStyleSheet(bar, QStringLiteral(":/qss/%1.qss").arg(bar->metaObject()->className()), 96);
    bar->move(100, 40);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    bar->button("toolButtonMouse")->setChecked(true);
    ASSERT_TRUE(bar->button("toolButtonMouse")->isChecked());

    const QImage shown = area.grab().toImage();
    auto at = [&](QWidget* w, int x, int y) { return shown.pixelColor(w->mapTo(&area, QPoint(x, y))); };
    QToolButton* mouse = bar->button("toolButtonMouse");
    QToolButton* selection = bar->button("toolButtonSelection");
    const QPoint gap = mouse->mapTo(bar, QPoint(mouse->width() / 2, mouse->height() + 1));
    ASSERT_LT(gap.y(), selection->y());
    EXPECT_GT(at(bar, gap.x(), gap.y()).lightness(), 200) << "the area shows between the tools";
    // The middle of a button's top padding: no picture is drawn there.
    const QColor chosen = at(mouse, mouse->width() / 2, 1);
    const QColor plain = at(selection, selection->width() / 2, 1);
    EXPECT_GE(chosen.blue() - chosen.red(), 12) << chosen.name().toStdString();
    EXPECT_LT(plain.blue() - plain.red(), 4) << plain.name().toStdString();
}
