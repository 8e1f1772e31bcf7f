/*
 * Runs SkinManageDlg on real picture files in a temporary directory and checks listing, choosing,
 * adding and deleting. The fixture lays out a built-in and a user folder, and the dialog fills its
 * list in the background, so a test waits with loaded() before it touches thumbnails. The file
 * chooser and the refusal are replaceable callbacks, which lets the tests run without a modal
 * window. File checks go to disk as well as to the dialog, since adding copies a picture and
 * deleting removes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ClassroomFakes.h"
#include "SkinManageDlg.h"
#include "buttons/ZUVSkinButton.h"

namespace {

// The function returns void because ASSERT_TRUE needs that; a failure leaves only this helper, not
// the test that called it.
void writeImage(const QString& path, int w, int h, QColor color = QColor(40, 90, 160))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    // Qt writes no GIF: such a file carries PNG data, which the readers detect by content.
    ASSERT_TRUE(img.save(path, path.endsWith(".gif") ? "PNG" : nullptr)) << path.toStdString();
}

class SkinManageDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.builtIn = root.filePath("app/Resources/skins");
        // A user folder whose path begins with the built-in folder's.
        folders.user = root.filePath("app/Resources/skins-mine/skins");
        QDir().mkpath(folders.builtIn);
        QDir().mkpath(folders.user);
        for (const char* name : {"0.jpg", "1.png", "2.bmp"})
            writeImage(folders.builtIn + "/" + name, 200, 200);
        // This suffix is not among the dialog's filters, so the fixture's pictures count as five
        // and not six.
        writeImage(folders.builtIn + "/ignored.xpm", 200, 200);
        writeImage(folders.user + "/Mine.png", 300, 300);
        writeImage(folders.user + "/other.jpeg", 300, 300);
        // The path is written in capitals, so the dialog finds the current picture only if it
        // compares without regard to case.
        folders.current = folders.user.toUpper() + "/MINE.PNG";
    }
    void loaded(SkinManageDlg& dlg, int n)
    {
        // The pictures arrive through the event loop, which qWaitFor keeps running; the count
        // would not change in a plain loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.count() == n; }, 30000)) << dlg.count();
    }

    FakeClassroomServices svc;
    QTemporaryDir root;
    SkinFolders folders;
};

TEST_F(SkinManageDlgTest, ListsBuiltInThenUserPicturesWithIndices)
{
    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    // Five pictures and the add button, which takes the last place at index 5.
    EXPECT_EQ(dlg.listWidget()->count(), 6);
    EXPECT_EQ(dlg.listWidget()->itemWidget(dlg.listWidget()->item(5)), dlg.addButton());
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        QAbstractButton* b = dlg.buttonGroup()->button(i);
        ASSERT_NE(b, nullptr) << i;
        names << QFileInfo(b->property("image").toString()).fileName();
    }
    EXPECT_EQ(names, (QStringList{"0.jpg", "1.png", "2.bmp", "Mine.png", "other.jpeg"}));
    // The current background differs only in letter case.
    EXPECT_TRUE(dlg.thumbnail(folders.user + "/Mine.png")->isChecked());
    writeImage(root.filePath("new.png"), 250, 250);
    ASSERT_TRUE(dlg.addSkinFile(root.filePath("new.png")));
    // The new picture continues the numbering: 0 to 4 were in use, so it gets 5.
    EXPECT_NE(dlg.buttonGroup()->button(5), nullptr);
}

// Shown, the dialog lays out every thumbnail and the add button on a cell of their own.
TEST_F(SkinManageDlgTest, ShownThumbnailsAndTheAddButtonCanBeClicked)
{
    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QList<QWidget*> shown{dlg.addButton()};
    for (int i = 0; i < 5; ++i) shown << dlg.buttonGroup()->button(i);
    QList<QRect> cells;
    for (QWidget* w : shown) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }, 30000)) << w->objectName().toStdString();
        // All positions are mapped to the dialog, since widgets with different parents could not
        // be compared otherwise.
        const QRect at(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        EXPECT_GE(at.width(), 40);
        EXPECT_GE(at.height(), 40);
        for (const QRect& other : cells) EXPECT_FALSE(other.intersects(at)) << "cells overlap";
        cells << at;
    }
    // A click on a thumbnail picks it.
    QSignalSpy selected(&dlg, &SkinManageDlg::selected);
    QAbstractButton* second = dlg.buttonGroup()->button(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, second->height() - 10));
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(SkinManageDlgTest, RemovableIsTheParentFolderNotASubstring)
{
    // The second row leads back into the built-in folder through "..", and the last one through a
    // link; both must count as built in. "skins2" shares the first letters of the path but is
    // another folder, so its picture may be removed.
    const std::vector<std::pair<QString, bool>> rows = {
        {folders.builtIn + "/0.jpg", false},
        {folders.builtIn + "/../skins/1.png", false},
        {folders.user + "/Mine.png", true},
        {root.filePath("app/Resources/skins2/x.png"), true},
        {root.filePath("linked-skins/0.jpg"), false},
    };
    // The link has to exist before the loop resolves it; the rows above hold only path strings.
    ASSERT_TRUE(QFile::link(folders.builtIn, root.filePath("linked-skins")));
    for (const auto& [file, removable] : rows)
        EXPECT_EQ(SkinManageDlg::isRemovable(file, folders.builtIn), removable) << file.toStdString();
}

TEST_F(SkinManageDlgTest, SizeRules)
{
    // Both sides must lie from 200 to 2000, limits included: 199 and 2001 fail on one side alone.
    const std::vector<std::pair<QSize, bool>> rows = {{{200, 200}, true},
                                                      {{199, 200}, false},
                                                      {{2000, 2000}, true},
                                                      {{2000, 2001}, false},
                                                      {{0, 0}, false}};
    for (const auto& [size, ok] : rows)
        EXPECT_EQ(SkinManageDlg::acceptableSize(size), ok) << size.width() << "x" << size.height();

    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    int refused = 0;
    // Counting the refusals here shows that each rejected file is reported exactly once.
    dlg.refuse = [&](QWidget*) { ++refused; };
    writeImage(root.filePath("small.png"), 199, 200);
    QFile bad(root.filePath("broken.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The name ends in .png but the content cannot be read as an image, so the suffix alone must
    // not be enough.
    bad.write("not a picture");
    bad.close();
    EXPECT_FALSE(dlg.addSkinFile(root.filePath("small.png")));
    EXPECT_FALSE(dlg.addSkinFile(root.filePath("broken.png")));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(dlg.count(), 5);
    // An empty name means that nothing was chosen: no picture is added and nothing is refused.
    dlg.chooseFile = [](QWidget*) { return QString(); };  // cancelled
    dlg.addButton()->click();
    EXPECT_EQ(dlg.count(), 5);
    EXPECT_EQ(refused, 2);
}

TEST_F(SkinManageDlgTest, SecondCopyGoesUnderTheTimeStamp)
{
    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    writeImage(root.filePath("pic.gif"), 250, 250);
    dlg.chooseFile = [&](QWidget*) { return root.filePath("pic.gif"); };
    // The same file is added twice. The first copy keeps its name, and the second gets eight
    // digits, six digits and the old name, joined by hyphens, so neither overwrites the other.
    dlg.addButton()->click();
    dlg.addButton()->click();
    EXPECT_EQ(dlg.count(), 7);
    const QStringList copies = QDir(folders.user).entryList({"*pic.gif"}, QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(copies.contains("pic.gif"));
    // The order of the two names is not relied on; the copy that is not plain "pic.gif" is the
    // stamped one.
    const QString stamped = copies[0] == "pic.gif" ? copies[1] : copies[0];
    EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{6}-pic\\.gif$").match(stamped).hasMatch())
        << stamped.toStdString();
    // Every picture the dialog adds is one it lists again.
    SkinManageDlg again(nullptr, folders);
    // Five pictures from the fixture and the two copies make seven.
    loaded(again, 7);
}

TEST_F(SkinManageDlgTest, OneFilterListForListingAndAdding)
{
    const QString filter = SkinManageDlg::fileDialogFilter();
    // Takes the text between the first pair of parentheses, where the patterns stand separated by
    // spaces. Both lists are sorted below because only their content has to agree, not their
    // order.
    const QRegularExpressionMatch m = QRegularExpression("\\(([^)]*)\\)").match(filter);
    ASSERT_TRUE(m.hasMatch());
    QStringList offered = m.captured(1).split(' ');
    QStringList listed = SkinManageDlg::nameFilters();
    offered.sort();
    listed.sort();
    EXPECT_EQ(offered, listed);
    EXPECT_FALSE(offered.contains("*.xpm"));
}

TEST_F(SkinManageDlgTest, DeletesAnotherButNotTheChecked)
{
    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    const QString mine = folders.user + "/Mine.png";
    const QString other = folders.user + "/other.jpeg";
    const QString builtIn = folders.builtIn + "/0.jpg";
    // The thumbnail's signal is emitted by hand. This picture is the checked one, so its file must
    // stay; the built-in one below stays because of its folder, and only the third is deleted.
    emit dlg.thumbnail(mine)->closed(mine);
    EXPECT_TRUE(QFile::exists(mine));
    emit dlg.thumbnail(builtIn)->closed(builtIn);
    EXPECT_TRUE(QFile::exists(builtIn));
    EXPECT_EQ(dlg.listWidget()->count(), 6);
    emit dlg.thumbnail(other)->closed(other);
    EXPECT_FALSE(QFile::exists(other));
    // The entry goes along with the file: six items become five, and the thumbnail can no longer
    // be found.
    EXPECT_EQ(dlg.listWidget()->count(), 5);
    EXPECT_EQ(dlg.thumbnail(other), nullptr);
}

TEST_F(SkinManageDlgTest, ChoosingAnnouncesThePicture)
{
    SkinManageDlg dlg(nullptr, folders);
    loaded(dlg, 5);
    QSignalSpy selected(&dlg, &SkinManageDlg::selected);
    dlg.thumbnail(folders.builtIn + "/1.png")->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), folders.builtIn + "/1.png");
    EXPECT_FALSE(selected.at(0).at(1).toBool());
    // Choosing one picture takes the check from the one that was current before.
    EXPECT_FALSE(dlg.thumbnail(folders.user + "/Mine.png")->isChecked());
}

TEST_F(SkinManageDlgTest, DialogGoneBeforeTheLoaderFinishes)
{
    // Forty more pictures give the loader enough work that the dialog is likely to be deleted
    // before it is done.
    for (int i = 0; i < 40; ++i) writeImage(QString("%1/many%2.png").arg(folders.user).arg(i), 220, 220);
    for (int round = 0; round < 5; ++round) {
        auto* dlg = new SkinManageDlg(nullptr, folders);
        delete dlg;
        // Delivers what the loader may have queued for the deleted dialog. Getting through all
        // five rounds without a crash is the whole test, hence the bare SUCCEED.
        QApplication::processEvents();
    }
    SUCCEED();
}

TEST_F(SkinManageDlgTest, MissingFoldersGiveOnlyTheAddButton)
{
    // Neither folder exists and no picture is current. The dialog has to create the user folder
    // itself, and the wait below watches for that.
    SkinFolders none{root.filePath("nothing/skins"), root.filePath("fresh/skins"), QString()};
    SkinManageDlg dlg(nullptr, none);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(none.user).exists(); }, 30000));
    // Gives late results a chance to arrive, so that the count of 0 is not just read too early.
    QApplication::processEvents();
    EXPECT_EQ(dlg.count(), 0);
    EXPECT_EQ(dlg.listWidget()->count(), 1);
}

}  // namespace
