// Buttons, labels, dialogs and the image preview of the UI library, under Xvfb; the avatar label and
// the preview fetch their pictures from the local meeting service.
#include "AppData.h"
#include "base/ScreenShotControl.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVMarkButton.h"
#include "buttons/ZUVMenuButton.h"
#include "buttons/ZUVMovieButton.h"
#include "buttons/ZUVSkinButton.h"
#include "buttons/ZUVToolButton.h"
#include "BundleInfo.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/ExitOptionDlg.h"
#include "dialogs/RosterKickDialog.h"
#include "labels/ArrowWidget.h"
#include "labels/AuthorLabel.h"
#include "labels/AutoElideLabel.h"
#include "labels/AvatarLabel.h"
#include "labels/BaseDialogEx.h"
#include "labels/QEditLabel.h"
#include "labels/WarningBoard.h"
#include "labels/ZUVAduioLabel.h"
#include "labels/ZUVLoadingWidget.h"
#include "platform/system/NotificationCenter.h"
#include "preview/ImageView.h"
#include "rtcadapter/canvas/VideoCanvas.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString base()
{
    return QString::fromStdString(zuv::test::ServiceInfo::shared().restBase(0));
}

// Each pixel tells its own place, red for x and green for y, so one pixel of a cut cell shows
// where the cell began. Colour values wrap at 256, so sheets must stay smaller than that to be
// unambiguous.
QPixmap sheet(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            image.setPixel(x, y, qRgb(x, y, 0));
    return QPixmap::fromImage(image);
}

TEST(IconButton, SpriteCellsBadgesAndColours)
{
    // 100 px in 3 cells gives 33 each with the fraction dropped: the third cell starts at x = 66
    // and the last column of the sheet is left over.
    const auto row = IconButton::cutSheet(sheet(100, 20), 3, 1);
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[2].width(), 33);
    EXPECT_EQ(row[2].toImage().pixel(0, 0), qRgb(66, 0, 0));
    // Cells are numbered down a column before going to the next one, so in this 2 by 2 sheet index
    // 1 starts at (0, 20) and index 2 at (20, 0).
    const auto grid = IconButton::cutSheet(sheet(40, 40), 2, 2);
    ASSERT_EQ(grid.size(), 4);
    EXPECT_EQ(grid[1].toImage().pixel(0, 0), qRgb(0, 20, 0)); // bottom-left second
    EXPECT_EQ(grid[2].toImage().pixel(0, 0), qRgb(20, 0, 0));
    // A count of zero must give an empty list and not a division by zero.
    EXPECT_TRUE(IconButton::cutSheet(sheet(10, 10), 0, 1).isEmpty());

    IconButton button;
    button.resize(60, 40);
    button.showCornerMark("9");
    EXPECT_EQ(button.cornerMark()->width(), 20);
    button.showCornerMark("99+");
    EXPECT_EQ(button.cornerMark()->width(), 30);
    EXPECT_EQ(button.cornerMark()->height(), 14);
    // The badge sits in the top right corner: 60 - 30 = 30. After the resize to 80 the same rule
    // gives 50.
    EXPECT_EQ(button.cornerMark()->pos(), QPoint(30, 0));
    button.resize(80, 40);
    QApplication::sendPostedEvents();
    // A widget that was never shown gets its resize event only when it is shown, so the event is
    // sent by hand to make the badge move.
    QResizeEvent resize(QSize(80, 40), QSize(60, 40));
    QCoreApplication::sendEvent(&button, &resize);
    EXPECT_EQ(button.cornerMark()->pos(), QPoint(50, 0));
    button.hideCornerMark();
    EXPECT_EQ(button.getCornerMark(), "");
    button.setMarkColor(Qt::red, Qt::white);
    // The style sheet writes colours with the alpha first, so opaque red is #ffff0000. The first
    // argument colours the text, the second the background.
    EXPECT_TRUE(button.cornerMark()->styleSheet().contains("color:#ffff0000"));
    EXPECT_TRUE(button.cornerMark()->styleSheet().contains("background-color: #ffffffff"));

    button.setDisabled(true);
    EXPECT_EQ(button.curIndex(), 3);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.curIndex(), 3); // disabled: the pointer changes nothing
}

TEST(MarkAndMenuButtons, Placement)
{
    QPoint p;
    // The numbers work out as x = 40 - 3 = 37 and y = 30 - 3 - 4 = 23. From the left and top the
    // two distances are the position itself, (6, 2).
    ASSERT_TRUE(ZUVMarkButton::markPosition(QSize(40, 30), 3, 3, Qt::AlignRight | Qt::AlignBottom, 4, &p));
    EXPECT_EQ(p, QPoint(37, 23));
    ASSERT_TRUE(ZUVMarkButton::markPosition(QSize(40, 30), 6, 2, Qt::AlignLeft | Qt::AlignTop, 4, &p));
    EXPECT_EQ(p, QPoint(6, 2));
    // Vertical centring has no position here; the function says so by returning false, so callers
    // must check the result before they use the point.
    EXPECT_FALSE(ZUVMarkButton::markPosition(QSize(40, 30), 3, 3, Qt::AlignRight | Qt::AlignVCenter, 4, &p));

    ZUVMarkButton mark;
    mark.setMarkGraph(Ellipse);
    // The button is never shown, so isVisible would be false whatever the mark does; isHidden
    // tells whether the mark itself was switched on.
    EXPECT_FALSE(mark.mark()->isHidden());
    EXPECT_EQ(mark.mark()->markColor(), QColor(Qt::red));

    // The last two arguments come back as the rectangle's size, and the y of 14.5 loses its
    // fraction.
    EXPECT_EQ(ZUVMenuButton::levelGeometry(49, 4, 14.5, 8, 13), QRect(20, 14, 8, 13));
    ZUVMenuButton menu;
    menu.menuButton()->setFixedSize(15, 15);
    menu.resize(49, 40);
    menu.show();
    // The 15 px button ends at 32 + 15 = 47, two pixels short of the right edge. The wait allows
    // the placement to follow the show a little later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.menuButton()->pos() == QPoint(32, 5); }, 30000));

    // The style sheets read "status"; the arrow sits 4 px from the right edge, centred.
    ZUVToolButton tool;
    EXPECT_EQ(tool.property("status").toString(), "normal");
    // Enabling and disabling can each be asked through two setters, and both must keep the
    // property in step with the real state, or the style sheet would draw the wrong look.
    tool.setEnabled(false);
    EXPECT_EQ(tool.property("status").toString(), "disabled");
    EXPECT_FALSE(tool.isEnabled());
    tool.setEnabled(true);
    tool.setDisabled(true);
    EXPECT_EQ(tool.property("status").toString(), "disabled");
    tool.setDisabled(false);
    EXPECT_EQ(tool.property("status").toString(), "normal");
    EXPECT_TRUE(tool.isEnabled());
    tool.setArrowSize(8, 5);
    tool.resize(40, 30);
    tool.show();
    QLabel* arrow = tool.findChild<QLabel*>("labArrow");
    ASSERT_NE(arrow, nullptr);
    // x is 40 - 8 - 4 = 28, and y is (30 - 5) / 2 = 12.5, cut to 12.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrow->pos() == QPoint(28, 12); }, 30000));
}

TEST(SkinAndMovieButtons, DeleteCornerAndFrames)
{
    // The corner is the 15 px at the right and top edges: on a width of 100, x = 85 is inside and
    // 84 outside; y = 15 is inside and 16 outside.
    EXPECT_TRUE(ZUVSkinButton::inDeleteCorner(QSize(100, 60), QPoint(85, 15)));
    EXPECT_FALSE(ZUVSkinButton::inDeleteCorner(QSize(100, 60), QPoint(84, 15)));
    EXPECT_FALSE(ZUVSkinButton::inDeleteCorner(QSize(100, 60), QPoint(90, 16)));

    ZUVSkinButton skin;
    skin.resize(100, 60);
    skin.setProperty("image", "sky.jpg");
    skin.setCloseImage(":/res/common/waiting_1.png");
    QSignalSpy closed(&skin, &ZUVSkinButton::closed);
    skin.show();
    // A click in the corner must emit closed with the button's "image" property and must not also
    // toggle the button. One pixel further left it is an ordinary click that checks it.
    QTest::mouseClick(&skin, Qt::LeftButton, {}, QPoint(85, 15));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().first().toString(), "sky.jpg");
    EXPECT_FALSE(skin.isChecked());
    QTest::mouseClick(&skin, Qt::LeftButton, {}, QPoint(84, 15));
    EXPECT_TRUE(skin.isChecked());

    ZUVMovieButton movie;
    QList<QString> frames{":/res/common/waiting_1.png", ":/res/common/waiting_2.png", ":/res/common/waiting_3.png"};
    movie.setMovie(frames);
    movie.startMovie();
    // Three pictures give four index values, 0 to 3, so the wrap to 0 comes after 3 and not after
    // 2.
    for (int expected : {1, 2, 3, 0, 1}) {
        movie.advance();
        EXPECT_EQ(movie.frameIndex(), expected);
    }
    movie.stopMovie();
    movie.startMovie();
    // Starting again begins from 0; the index of 1 reached before the stop is not carried over.
    EXPECT_EQ(movie.frameIndex(), 0);
    QList<QString> none;
    // With no pictures an advance has nothing to step through: it must neither fail nor leave the
    // button counted as playing.
    movie.setMovie(none);
    movie.advance();
    EXPECT_FALSE(movie.isPlaying());
}

TEST(AudioLevel, PillAndLevel)
{
    ZUVAduioLabel label;
    label.setMargins(6, 0, 6, 0);
    label.resize(31, 40);
    // The label is never shown, so its resize event has to be delivered by hand before the track
    // is measured.
    QResizeEvent resize(QSize(31, 40), QSize());
    QCoreApplication::sendEvent(&label, &resize);
    // The margins leave 31 - 6 - 6 = 19, and the track comes out one wider, at the even 20.
    EXPECT_EQ(label.track().width(), 20);
    // Values above the maximum are held to it, so 150 becomes 100 and the level fills the whole
    // height of 40.
    label.setVolume(150);
    EXPECT_EQ(label.volume(), 100);
    EXPECT_DOUBLE_EQ(label.levelHeight(), 40);
    // An empty range at zero is not taken over: the maximum stays 100, which also keeps the level
    // from being divided by zero.
    label.setVolumeRange(0, 0);
    EXPECT_EQ(label.maximum(), 100);
    label.setVolumeRange(50, 50);
    EXPECT_EQ(label.minimum(), 50);
    label.setVolume(10);
    // The level is 10 / 50 of 40 px, that is 8. The volume lies under the minimum of 50 and still
    // shows, as the share is counted from zero.
    EXPECT_DOUBLE_EQ(label.levelHeight(), 10 * 40.0 / 50);
    label.setVolume(-5);
    EXPECT_DOUBLE_EQ(label.levelHeight(), 0);
    label.setVolume(20);
    // Switching the indication off also drops the volume to 0, so the 20 set just before does not
    // stay behind.
    label.showVolumeIndication(false);
    EXPECT_EQ(label.volume(), 0);
}

TEST(Labels, EditRenameElideArrowAndAuthor)
{
    QEditLabel edit;
    edit.resize(200, 40);
    edit.renameButton()->setFixedWidth(24);
    edit.setText("Alice", " (me)");
    const QFontMetrics m = edit.nameLabel()->fontMetrics();
    // The expected width is computed from the label's own font, as the fonts differ between
    // machines; the 4 px on top are part of the rule.
    EXPECT_EQ(edit.nameLabel()->width(), m.horizontalAdvance("Alice") + m.horizontalAdvance(" (me)") + 4);
    QSignalSpy renamed(&edit, &QEditLabel::sgnNewText);
    edit.show();
    edit.startEdit();
    edit.lineEdit()->setText("Alice");
    edit.finishEdit();
    EXPECT_EQ(renamed.size(), 0); // same text
    edit.startEdit();
    edit.lineEdit()->setText("Bob");
    // Ending by the key and losing the focus both lead to the end of the edit, and the new name
    // must still be told exactly once.
    QTest::keyClick(edit.lineEdit(), Qt::Key_Escape);
    edit.finishEdit(); // the focus loss after the page switch
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed.first().first().toString(), "Bob");
    EXPECT_FALSE(edit.isEditing());

    AutoElideLabel elide;
    elide.resize(10, 20);
    QString suffix = "...";
    elide.setTextEx("abc", suffix);
    // The three letters are no longer than the suffix, so the text stays whole even in a label 10
    // px wide.
    EXPECT_EQ(elide.text(), "abc");

    // The arrow is centred on the given y: 50 - 40 / 2 = 30, while x is passed through.
    EXPECT_EQ(ArrowWidget::placeFor(100, 50, 40), QPoint(100, 30));

    // The label deletes itself when its time is up, so the test holds it in a QPointer and ends by
    // waiting for that to become null.
    QPointer<AuthorLabel> author = new AuthorLabel();
    author->setText("Carol");
    author->show();
    QTest::qWait(1000);
    author->show(); // already visible: no new show, the timer keeps running
    // A second passed at least: a timer started again would have its whole time left.
    auto* timer = author->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_LT(timer->remainingTime(), timer->interval() - 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return author.isNull(); }, 30000));
}

// The settings dialog's base: Escape never closes it (nor rejects it), its close button does.
TEST(Labels, BaseDialogIgnoresEscapeAndClosesByItsButton)
{
    BaseDialogEx dialog;
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    // A plain QDialog answers Escape with reject, which hides it and emits rejected, so both
    // effects are checked.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rejected.size(), 0);
    dialog.on_btn_exit_clicked();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(LoadingWidget, EveryShowingHasFourPictures)
{
    ZUVLoadingWidget overlay;
    overlay.setAnimation(":/res/loading/logo.gif", ":/res/loading/");
    overlay.resize(800, 600);
    overlay.show();
    EXPECT_EQ(overlay.pictureCount(), 4);
    // Hiding must drop the pictures and the next show make them anew. If hiding kept them, the
    // second show could end with eight.
    overlay.hide();
    EXPECT_EQ(overlay.pictureCount(), 0);
    overlay.show();
    EXPECT_EQ(overlay.pictureCount(), 4);
}

// A room name too long for the window is cut with an ellipsis, whole in the tip; a short one is shown
// whole, also after the window narrows and widens again.
TEST(LoadingWidget, ALongTextFitsItsWindow)
{
    ZUVLoadingWidget overlay;
    overlay.setAnimation(":/res/loading/logo.gif", ":/res/loading/");
    overlay.resize(600, 400);
    overlay.show();
    auto* label = overlay.findChild<QLabel*>("labelLoadingText");
    ASSERT_NE(label, nullptr);
    // 168 characters, far too wide for 600 px in an ordinary font, so the cut is certain to
    // happen.
    const QString long_ = "Joining " + QString("Breakout room of the quarterly planning ").repeated(4);
    overlay.setLoadingText(long_);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), overlay.width());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->toolTip(), long_);
    overlay.setLoadingText("Joining Room 1");
    EXPECT_EQ(label->text(), "Joining Room 1");
    // The tip of the long text must go when a short one follows, or it would name the wrong room.
    EXPECT_TRUE(label->toolTip().isEmpty());
    overlay.setLoadingText(long_);
    // Only the size changes here, so the overlay has to keep the uncut text and measure it again;
    // the cut one could not be widened back.
    overlay.resize(4000, 400);
    EXPECT_EQ(label->text(), long_);
}

TEST(Dialogs, ExitOptionScreenshotAndAbout)
{
    int left = 0, back = 0;
    AppDataHooks hooks;
    // The hooks are held for the whole process and these refer to local counters, which is why
    // they are reset below before the counters go out of scope.
    hooks.leaveConference = [&left](int, const QString&) { ++left; };
    hooks.leaveBreakoutRoom = [&back] { ++back; };
    AppData::setHooks(hooks);
    QPointer<ExitOptionDlg> exit = new ExitOptionDlg();
    QSignalSpy closed(exit.data(), &ExitOptionDlg::closed);
    exit->show();
    exit->findChild<QPushButton*>("pushButtonBackMainSession")->click();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(closed.size(), 1);
    // The dialog deletes itself after closing, so it is held by a QPointer and must not be deleted
    // by the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exit.isNull(); }, 30000));
    AppData::setHooks({});

    ScreenShotControl shot;
    QSignalSpy confirm(&shot, &ScreenShotControl::sigConfirm);
    QSignalSpy cancel(&shot, &ScreenShotControl::sigCancel);
    shot.show();
    shot.findChild<QToolButton*>("toolButtonSaveShot")->click();
    EXPECT_EQ(confirm.size(), 1);
    EXPECT_EQ(cancel.size(), 0);
    EXPECT_TRUE(shot.isHidden());
    // Equal minimum and maximum sizes mean that the control cannot be resized.
    EXPECT_EQ(shot.minimumSize(), shot.maximumSize());

    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "AboutDialog");
    EXPECT_EQ(about.versionLabel()->text(), "version:" + BundleInfo::version());
    EXPECT_FALSE(BundleInfo::version().isEmpty());
}

// A translator that marks whatever it is asked: a text shown without the mark never went through
// tr(), so neither language's translation can reach it.
class MarkingTranslator : public QTranslator {
public:
    // A QTranslator without a loaded catalogue calls itself empty, and Qt then leaves out the
    // language change that installing one brings.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("\u00a7") + QString::fromUtf8(source);
    }
};

TEST(Dialogs, EveryTextTheyShowGoesThroughTranslation)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    // Runs on any way out of the test, so texts made by later tests do not carry the mark.
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&marking); });
    // Functions and not finished windows: the texts are fetched while a window is built, which
    // must happen after the translator is installed.
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"about", [] { return new AboutDialog; }},
        {"exit option", [] { return new ExitOptionDlg; }},
        {"message", [] { return new CustomMessageDialog(nullptr); }},
        {"roster kick", [] { return new RosterKickDialog; }},
        {"warning board", [] { return new WarningBoard; }},
        {"screenshot", [] { return new ScreenShotControl; }},
    };
    // Texts without a letter, such as numbers or signs, need no translation and are let through.
    const auto hasLetter = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window(make());
        // The unique_ptr owns the window; a window that also deleted itself on closing would be
        // freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList untranslated;
        const auto check = [&](const QString& what, const QString& text) {
            if (hasLetter(text) && !text.startsWith(QChar(0xa7))) untranslated << what + ": " + text;
        };
        check("title", window->windowTitle());
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) check(b->objectName(), b->text());
        for (QLabel* l : window->findChildren<QLabel*>()) check(l->objectName(), l->text());
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join("; ").toStdString();
    }
}

// The licence button opens the shipped folder with the file manager; where none takes folders,
// a box names the folder; a folder that is not there is said so.
TEST(About, TheLicenceButtonOpensTheFolderOrNamesIt)
{
    // The folder is taken relative to the program and cleaned of "..", so the result does not
    // depend on the working directory.
    EXPECT_EQ(AboutDialog::licenceFolder(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources/Licenses"));
    const QString there = QString::fromStdString(zuv::test::scratchDir("licences"));
    struct Case {
        const char* name;
        bool fileManager;
        QString folder;
        QString said;
    } cases[] = {{"file manager", true, there, QString()},
                 {"no file manager", false, there, "FolderIsHere\n" + there},
                 {"no folder", true, there + "/absent", "FolderNotExist"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutDialog about;
        about.licences = c.folder;
        QStringList opened, said;
        // Both ways out of the dialog are replaced by recorders, so no file manager starts and no
        // box waits for a click.
        about.openFolder = [&](const QString& f) { opened << f; return c.fileManager; };
        about.showMessage = [&](QWidget*, const QString& text) { said << text; };
        about.findChild<QPushButton*>("pushButton")->click();
        // The absent folder must not be handed to the file manager at all, although the one in
        // that case would accept it.
        EXPECT_EQ(opened, c.folder == there ? QStringList{there} : QStringList{});
        EXPECT_EQ(said, c.said.isEmpty() ? QStringList{} : QStringList{c.said});
    }
}

TEST(Avatar, CacheNamesCannotLeaveTheFolder)
{
    // Neither kind of slash, nor a name that stands for a folder, may yield a path; the empty
    // result means that nothing is cached.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"})
        EXPECT_TRUE(AvatarLabel::cacheFileFor("/cache/thumb/", bad).isEmpty()) << bad;
    // The id is cut at its first dash, so "u-42" is kept under "u" and the devices of one account
    // share one file.
    EXPECT_EQ(AvatarLabel::cacheFileFor("/cache/thumb/", "u-42"), "/cache/thumb/u");
}

// A tile's label is given the RTC user id, other labels the account id: what either downloads is the
// file the video canvas of that user reads.
TEST(Avatar, TheVideoCanvasFindsTheDownloadedAvatar)
{
    AppData::setHooks({});
    const QString file = zuv::rtc::canvas::ZUVRTCVideoCanvas::thumbnailPath("4711-desk");
    ASSERT_FALSE(file.isEmpty());
    // A picture left by an earlier run would end the wait below before anything was downloaded.
    QFile::remove(file);
    AvatarLabel tile;
    tile.setAvatarUrl("4711-desk", base() + "/httptest/image.png?w=20&h=20&r=200&g=10&b=30");
    EXPECT_EQ(tile.cachePath(), file);
    // A QImage stays null until the file exists and can be decoded, so this waits for a usable
    // picture and not just for a file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QImage(file).isNull(); }, 10000)) << file.toStdString();
    EXPECT_EQ(QImage(file).pixel(10, 10), qRgb(200, 10, 30));

    AvatarLabel dialog;
    // The account id alone must lead to the same file as the id with a device part, "4711-desk".
    dialog.setAvatarUrl("4711", base() + "/httptest/image.png");
    EXPECT_EQ(dialog.cachePath(), file);
}

TEST(Avatar, DownloadedPictureReplacesTheDefaultHead)
{
    const QString thumb = QString::fromStdString(zuv::test::scratchDir("thumb")) + "/";
    AppDataHooks hooks;
    hooks.thumbFilePath = [thumb] { return thumb; };
    AppData::setHooks(hooks);
    QVariantMap posted;
    const auto token = zuv::platform::NotificationCenter::defaultCenter().addObserver(
        "kAvatarDownloadedNotification", [&posted](const QString&, const QVariantMap& info) { posted = info; });

    AvatarLabel avatar;
    avatar.resize(60, 40);
    // The default head is kept as the reference: the wait below ends once the shown source differs
    // from it.
    const QImage before = avatar.sourcePixmap().toImage();
    avatar.setAvatarUrl("user-7", base() + "/httptest/image.png?w=100&h=100&r=10&g=200&b=30");
    EXPECT_EQ(avatar.cachePath(), thumb + "user");  // the account's file
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar.sourcePixmap().toImage() != before; }, 10000));
    EXPECT_EQ(avatar.sourcePixmap().toImage().pixel(50, 50), qRgb(10, 200, 30));
    // A square picture is scaled until it covers the 60 by 40 label, so the longer side decides
    // and gives 60 by 60; fitting it inside would give 40 by 40.
    EXPECT_EQ(avatar.displayPixmap().size(), QSize(60, 60)); // covers the label
    // The notification carries the whole user id, although the file name is cut at the dash.
    EXPECT_EQ(posted.value("kAvatarDownloadedNotificationInfoUid").toString(), "user-7");

    AvatarLabel unsafe;
    unsafe.setAvatarUrl("../../escape", base() + "/httptest/image.png");
    EXPECT_TRUE(unsafe.cachePath().isEmpty());
    // The observer writes into a local map, so it must be gone before the test returns.
    zuv::platform::NotificationCenter::defaultCenter().removeObserver(token);
    AppData::setHooks({});
}

// The round picture has a smooth edge (pixels part covered along it) and nothing outside the circle.
TEST(Avatar, PaintsASmoothCircleAndNothingAroundIt)
{
    AvatarLabel avatar;
    avatar.resize(96, 96);
    QImage shown(avatar.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    // With DrawChildren alone the window background is left out; it would otherwise fill the
    // corners that must stay transparent.
    avatar.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(48, 48)), 255);
    // Counts partly covered pixels in the upper half. A hard-cut circle has alpha 0 or 255 and
    // would count none, and the limits of 20 and 235 leave out nearly clear and nearly full ones.
    int edge = 0;
    for (int x = 0; x < 96; ++x)
        for (int y = 0; y < 48; ++y)
            if (const int a = qAlpha(shown.pixel(x, y)); a > 20 && a < 235) ++edge;
    EXPECT_GT(edge, 40) << "the circle's edge is cut hard";
}

TEST(ImageView, FittingAndZoomSteps)
{
    const QSize window(1280, 720);
    // The box stays one pixel under the window each way, so 2560 by 1440 is held to 1279 by 719.
    // The smaller picture narrows the box to its own width of 640, while the height stays 719.
    EXPECT_EQ(ImageView::fitBox(QSize(640, 480), window), QSize(640, 719));
    EXPECT_EQ(ImageView::fitBox(QSize(2560, 1440), window), QSize(1279, 719));
    // The sizes fit steps of 12/11 up and 11/12 down with the fraction dropped: 640 becomes
    // 698.18, so 698, and going down 586.67, so 586.
    EXPECT_EQ(ImageView::zoomTarget(QSize(640, 480), QSize(128, 96), QSize(3200, 2400), 1), QSize(698, 523));
    EXPECT_EQ(ImageView::zoomTarget(QSize(640, 480), QSize(128, 96), QSize(3200, 2400), -1), QSize(586, 440));
    // A size already past the limit in the asked direction comes back unchanged; it is not pulled
    // back to the limit.
    EXPECT_EQ(ImageView::zoomTarget(QSize(3300, 2500), QSize(128, 96), QSize(3200, 2400), 1), QSize(3300, 2500));
    EXPECT_EQ(ImageView::zoomTarget(QSize(100, 90), QSize(128, 96), QSize(3200, 2400), -1), QSize(100, 90));

    ImageView view;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::green);
    view.setImage(picture);
    EXPECT_EQ(view.displayedSize(), QSize(640, 480));
    EXPECT_EQ(view.minimumZoom(), QSize(128, 96));
    view.zoom(1);
    // The target is 698 by 523, but the picture keeps its 4:3 shape inside it: 523 * 4 / 3 =
    // 697.33, so 697.
    EXPECT_EQ(view.displayedSize(), QSize(697, 523));
}

TEST(ImageView, LoadsFromTheServiceFollowsBoundedRedirectsAndChecksTheIndex)
{
    ImageView view;
    QSignalSpy changed(&view, &ImageView::imageChanged);
    const QString image = base() + "/httptest/image.png?w=320&h=200&r=1&g=2&b=3";
    QList<QVariant> list{image, base() + "/httptest/redirect/0?to=" + QUrl::toPercentEncoding(image)};
    // An index outside the list is refused at once, on either side, and no load starts that could
    // emit imageChanged.
    EXPECT_FALSE(view.loadImage(list, 5));
    EXPECT_FALSE(view.loadImage(list, -1));
    ASSERT_TRUE(view.loadImage(list, 1));
    ASSERT_TRUE(changed.wait(10000)); // through the 302
    EXPECT_EQ(view.displayedSize(), QSize(320, 200));
    // The second of two entries is the last one: there is a way back and none forward.
    EXPECT_TRUE(view.previousButton()->isEnabled());
    EXPECT_FALSE(view.nextButton()->isEnabled());

    // An answer far larger than any picture is broken off: the message, not the last picture.
    const QString huge = base() + QString("/httptest/download/big.png?size=%1&x=").arg(ImageView::kMaxBodyBytes + 1);
    QList<QVariant> big{huge};
    ASSERT_TRUE(view.loadImage(big, 0));
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_FALSE(view.displayedSize().isValid());
    EXPECT_FALSE(view.message().isEmpty());

    // A good picture must clear the message, and it also gives the loop below something that could
    // wrongly stay on show.
    ASSERT_TRUE(view.loadImage(list, 0));
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_TRUE(view.message().isEmpty());
    QList<QVariant> loop{base() + "/httptest/loop?x=1"};
    ASSERT_TRUE(view.loadImage(loop, 0));
    // The loop ends after a few hops, once, without a picture: the last one does not stand for it.
    ASSERT_TRUE(changed.wait(10000));
    QTest::qWait(1000);
    // One signal for each accepted load: the redirect, the oversized answer, the good picture and
    // the loop. The second waited before this lets a repeated report show up.
    EXPECT_EQ(changed.size(), 4);
    EXPECT_FALSE(view.displayedSize().isValid());
    EXPECT_FALSE(view.message().isEmpty());
}

// A picture that does not come says so in the window, in place of the one shown before; the
// chat's pictures are PNG data addresses, which carry no status and take no size query.
TEST(ImageView, SaysWhenAPictureCannotBeLoadedAndShowsDataAddresses)
{
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    png.save(&buffer, "PNG");
    const QString data = "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
    const QString good = base() + "/httptest/image.png?w=64&h=48";
    // A 200 whose body breaks off halfway: a JPEG decodes from its first half all the same.
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    photo.save(&jpegBuffer, "JPG");
    // A server of the test's own, because the answer has to promise the full length and then end
    // after half of it.
    QTcpServer cutter;
    ASSERT_TRUE(cutter.listen(QHostAddress::LocalHost));
    QObject::connect(&cutter, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = cutter.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &jpeg] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                          QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg.left(jpeg.size() / 2));
            // Closes only after the pending bytes are written, so the half body does arrive and
            // the transfer breaks after it.
            socket->disconnectFromHost();
        });
    });
    const struct {
        const char* what;
        QString address;
        QSize shown; // invalid: the message instead
    } cases[] = {
        {"a data address", data, QSize(30, 20)},
        {"a missing picture", base() + "/httptest/status/404?x=1", QSize()},
        {"a server error", base() + "/httptest/status/503?x=1", QSize()},
        {"not a picture", base() + "/httptest/download/a.png?size=2000", QSize()},
        {"a PNG signature and nothing more", "data:image/png;base64,iVBORw0KGgoAAAAA", QSize()},
        {"no server", "http://127.0.0.1:1/picture?x=1", QSize()},
        {"a body cut off", QString("http://127.0.0.1:%1/cut.jpg?x=1").arg(cutter.serverPort()), QSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageView view;
        QSignalSpy changed(&view, &ImageView::imageChanged);
        // The good picture comes first, so that a failure has something to replace; without it an
        // empty view could pass by itself.
        QList<QVariant> list{good, c.address};
        ASSERT_TRUE(view.loadImage(list, 0));
        ASSERT_TRUE(changed.wait(10000));
        ASSERT_EQ(view.displayedSize(), QSize(64, 48));
        view.showNext();
        // A case that stays silent is noted and the loop goes on, so the remaining cases are still
        // tried.
        if (!changed.wait(10000)) {
            ADD_FAILURE() << "neither a picture nor a message came";
            continue;
        }
        EXPECT_EQ(view.displayedSize(), c.shown);
        // Picture and message exclude each other: exactly one of them is there after each load.
        EXPECT_EQ(view.message().isEmpty(), c.shown.isValid()) << view.message().toStdString();
        EXPECT_EQ(view.property("imageSize").toString(),
                  c.shown.isValid() ? QString("%1x%2").arg(c.shown.width()).arg(c.shown.height()) : QString());
    }
}

// Stepping on before a slow picture came: its late answer does not replace the one now shown.
TEST(ImageView, ALateAnswerOfAnEntryLeftBehindIsDropped)
{
    ImageView view;
    QSignalSpy changed(&view, &ImageView::imageChanged);
    // The first entry answers after 1500 ms and the second at once, so the order of the answers is
    // the reverse of the order asked.
    QList<QVariant> list{base() + "/httptest/stall?ms=1500", base() + "/httptest/image.png?w=64&h=48"};
    ASSERT_TRUE(view.loadImage(list, 0));
    view.showNext();
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_EQ(view.displayedSize(), QSize(64, 48));
    // The stalled answer (no picture) comes within this time.
    EXPECT_FALSE(QTest::qWaitFor([&] { return changed.size() > 1; }, 3000));
    EXPECT_EQ(view.displayedSize(), QSize(64, 48));
    EXPECT_TRUE(view.message().isEmpty()) << view.message().toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets and pixmaps need the application object, so it is made before any test builds one.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
