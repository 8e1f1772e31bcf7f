/*
 * Drives FloatModeView through its compact and thumbnail modes and checks the sizes, signals and
 * captions that result. Entering switches to the full view only after a delay, so the tests spin
 * the event loop until the mode reads 2. A stub layout controller supplies the page and view
 * counts, and a real container pool supplies the speaker tile.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include "FloatModeView.h"
#include "ILayoutController.h"
#include "VideoContainer.h"
#include "VideoContainerManager.h"

namespace {

struct FakePaging : ILayoutController {
    int views = 1, pages = 1;
    void updateDPIScale(float) override {}
    void onVideoDockAreaResized(const QRect&) override {}
    void showGalleryViewVideo(int) override {}
    int getTotalPages() override { return pages; }
    int getCurrPage() override { return 1; }
    int getViewsInPage() override { return views; }
};

// Runs the event loop in 10 ms slices, so the view's timers can fire. The condition is read once
// more at the end, so a change during the last slice still counts.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

}  // namespace

TEST(FloatModeViewTest, HeightsFollowTheModeThePageAndTheDpi)
{
    struct Case {
        int dpi, views, pages;
        int miniOutside, miniInside, all, width;
    };
    // At 96 dpi, going from one tile to four adds 390 to the full height, 130 a tile, and a second
    // page adds 48.
    const Case cases[] = {
        {96, 0, 1, 40, 76, 210, 226},  // no views yet counts as one
        {96, 4, 1, 40, 76, 600, 226},
        {96, 4, 2, 40, 76, 648, 226},
        {144, 1, 1, 59, 114, 2 * 8 + 57 + 57 + 177, 339},
    };
    for (const Case& c : cases) {
        FakePaging paging;
        paging.views = c.views;
        paging.pages = c.pages;
        FloatModeView view(nullptr, c.dpi);
        // The stub is declared before the view, so it outlives the view that holds its address.
        view.m_layoutController = &paging;
        view.show();
        EXPECT_EQ(view.mode(), 0);
        EXPECT_EQ(view.height(), c.miniOutside) << c.dpi;
        EXPECT_EQ(view.width(), c.width) << c.dpi;
        // Declared after the view, so it is destroyed first and leaves any parent by itself; in
        // the other order the view would delete a stack object.
        QWidget gallery;
        QSignalSpy sizes(&view, &FloatModeView::sizeChanged);
        view.enterMode(&gallery);
        ASSERT_TRUE(waitFor([&] { return view.mode() == 2; })) << c.dpi;
        EXPECT_EQ(view.height(), c.all) << c.dpi << " " << c.views << " " << c.pages;
        ASSERT_EQ(sizes.size(), 1);
        EXPECT_EQ(sizes[0][0].toRect(), QRect(0, 0, c.width, c.all));
        EXPECT_EQ(gallery.parentWidget(), view.findChild<QFrame*>("thumbnailVideoContainer"));
        view.on_btnMiniMode_clicked();
        EXPECT_EQ(view.height(), c.miniInside) << c.dpi;
        view.leaveMode(&gallery);
        EXPECT_EQ(view.height(), c.miniOutside) << c.dpi;
        // Leaving must also take the gallery's item out of the layout, not just shrink the window.
        EXPECT_EQ(view.findChild<QVBoxLayout*>("verticalLayout_5")->count(), 0);
    }
}

TEST(FloatModeViewTest, TheSwitchToAllIsScheduledOnceAndDroppedByAnEarlyLeave)
{
    FloatModeView view(nullptr, 96);
    view.show();
    QSignalSpy sizes(&view, &FloatModeView::sizeChanged);
    view.enterMode(nullptr);
    ASSERT_TRUE(waitFor([&] { return view.mode() == 2; }));
    view.enterMode(nullptr);  // already all: nothing new scheduled
    // Twice the delay of the switch, so a wrongly scheduled second one would have fired and been
    // counted.
    QTest::qWait(200);
    EXPECT_EQ(sizes.size(), 1);

    view.leaveMode(nullptr);
    // Drops what the first half recorded; from here any size signal means that the cancelled
    // switch still ran.
    sizes.clear();
    view.enterMode(nullptr);
    view.leaveMode(nullptr);  // within the 100 ms
    QTest::qWait(200);
    EXPECT_EQ(view.mode(), 0);
    EXPECT_TRUE(sizes.isEmpty());
}

TEST(FloatModeViewTest, SpeakersChangeTheLineAndOnlyTheirOwnLeaveResetsTheSpeaker)
{
    QWidget main;
    VideoContainerManager pool;
    pool.setMainContainer(&main);
    FloatModeView view(nullptr, 96);
    view.setVideoViewManager(&pool);
    ASSERT_TRUE(view.activeSpeakerView());
    // The speaker tile is taken from the pool, which counts it.
    EXPECT_EQ(pool.totalCount(), 1);
    view.show();
    view.enterMode(nullptr);
    ASSERT_TRUE(waitFor([&] { return view.mode() == 2; }));
    const QString self = view.speakerUid();

    auto* line = view.findChild<QLabel*>("labTalking");
    view.onSlotSpeakerChanged({}, "Ann");
    EXPECT_EQ(view.speakerUid(), self);  // no uid: only the line changes
    EXPECT_FALSE(line->toolTip().isEmpty());

    view.onSlotSpeakerChanged("ann", "Ann");
    EXPECT_EQ(view.speakerUid(), "ann");
    EXPECT_TRUE(view.activeSpeakerView()->userId().isEmpty());  // nothing is subscribed in this mode

    // The leaving id differs from the current speaker "ann", so the tile must keep her.
    view.onUserLeft("bob");  // not the one in the speaker tile
    EXPECT_EQ(view.speakerUid(), "ann");
}

// The shipped translations name who talks: the names take the place of the line's %1.
TEST(FloatModeViewTest, TheTalkingLineNamesTheSpeakersInEachLanguage)
{
    struct Case {
        const char* file;
        QString line;
    } cases[] = {{"ui_en_us", QStringLiteral("talking: Ann, Bob")},
                 {"ui_zh_cn", QString::fromUtf8("正在讲话：Ann, Bob")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTranslator language;
        ASSERT_TRUE(language.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/%1.qm").arg(c.file)));
        // Installed before the view is built, so that its texts are looked up in this language. A
        // failed load returns earlier and leaves no translator installed.
        QCoreApplication::installTranslator(&language);
        FloatModeView view(nullptr, 96);
        view.resize(600, view.height());
        view.onSlotSpeakerChanged({}, "Ann, Bob");
        EXPECT_EQ(view.findChild<QLabel*>("labTalking")->toolTip().toStdString(), c.line.toStdString());
        QCoreApplication::removeTranslator(&language);
    }
}
