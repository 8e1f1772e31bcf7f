// The live settings' preview of another's share: while Bob shares his screen (a window of one
// colour stands on it), Alice, the meeting's host, opens the live settings from her bar's Live,
// and their page shows the picture of his share as her window's large view shows it. The preview
// is taken once, when the window is made: it stays when Bob stops and after the window's reload;
// opened again with nobody sharing, it is her meeting window. While she shares herself, it is her
// screen or the window she shares.
// Screenshots go to <build>/test-artifacts/road_live_preview/.

#include "RoadDriver.h"
#include "RoadMain.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QTcpSocket>

#include <cmath>
#include <iostream>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
const QColor kNotes(0x2e, 0x8b, 0x57);

// What the live settings' page shows as its preview: the address it was given and the picture
// decoded from it; a null picture while none is loaded.
struct Preview {
    QString address;
    QImage picture;
};

Preview previewIn(PageProbe& page)
{
    const QJsonObject seen =
        page.read("(function () { var p = document.getElementById('preview');"
                  " return p ? { src: p.getAttribute('src') || '', loaded: p.complete && p.naturalWidth > 0 } : {}; })()")
            .toObject();
    Preview preview{seen.value("src").toString(), {}};
    const QString png = QStringLiteral("data:image/png;base64,");
    if (seen.value("loaded").toBool() && preview.address.startsWith(png))
        preview.picture = QImage::fromData(QByteArray::fromBase64(preview.address.mid(png.size()).toLatin1()), "PNG");
    return preview;
}

double aspect(const QSize& s) { return s.height() > 0 ? double(s.width()) / s.height() : 0; }

// Whether a picture was scaled into the preview's box, 515 x 290, keeping its shape.
bool fillsTheBox(const QImage& p)
{
    return !p.isNull() && p.width() <= 515 && p.height() <= 290 && (p.width() == 515 || p.height() == 290);
}

std::string describe(const Preview& p, const QSize& expected)
{
    return "a picture of " + std::to_string(p.picture.width()) + "x" + std::to_string(p.picture.height()) + " (" +
           std::to_string(partIn(p.picture, kNotes)) + " of it the notes' green) for a view of " +
           std::to_string(expected.width()) + "x" + std::to_string(expected.height()) + ", address of " +
           std::to_string(p.address.size()) + " characters";
}

TEST(LivePreviewRoad, ThePreviewOfAnothersShareIsWhatHerWindowShowsOfIt)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lp");
    Artifacts artifacts("road_live_preview");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();

    // Bob's notes, of one green, in the free corner of the screen he shares.
    TestWindow notes(QStringLiteral(ZUV_TEST_WINDOW), "Bob's notes", "2e8b57", 600, 300);
    ASSERT_TRUE(notes.placeAt(m.desk, 1300, 10)) << "his notes do not show on the screen";

    ASSERT_TRUE(shareFromPicker(m, m.b, artifacts));
    // Bob's window says he shares; Alice's names him over his screen, his notes in it.
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-says-sharing", "Bob's toolbar saying he shares his screen",
        [&] { return m.b.widgetState("ShareToolbarVC/infoLabel").value("text") == "You are sharing your screen"; },
        [&] { return compact(m.b.widgetState("ShareToolbarVC/infoLabel")); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "alice-names-bob", "Alice's large view saying \"Bob is sharing\"",
        [&] { return m.a.widgetState("ShareLabelView/labShareInfo").value("text") == "Bob is sharing"; },
        [&] { return compact(m.a.widgetState("ShareLabelView/labShareInfo")); }));
    std::optional<QRect> view;
    double onScreen = 0;
    EXPECT_TRUE(awaits(
        m, artifacts, "alice-sees-notes", "his notes in Alice's large view",
        [&] {
            m.desk.activate(m.aliceWindow);
            view = m.a.widgetRect("ShareContainer", 0);
            return view && (onScreen = partIn(m.desk.grab(*view), kNotes)) > 0.02;
        },
        [&] { return "a green part of " + std::to_string(onScreen) + ", view " + compact(m.a.widgetState("ShareContainer")); }));
    ASSERT_TRUE(view);
    m.shoot(artifacts, "bob-shares");

    // Alice opens the live settings: the preview is her large view's picture of his share, shaped
    // as that view and holding as much of his notes, not her window nor nothing.
    PageProbe page;
    Desk::Window settings;
    ASSERT_TRUE(openLiveSettings(m.desk, m.a, page, settings)) << "Alice's Live opened no live settings";
    EXPECT_TRUE(m.a.widgetRect("LiveSettingDialog", kStepMs)) << "the live settings hold no live settings page";
    m.desk.activate(settings.id);
    artifacts.save(m.desk.grab(settings.frame), "live-settings-sharing", "a");
    const Preview sharing = previewIn(page);
    ASSERT_TRUE(fillsTheBox(sharing.picture)) << describe(sharing, view->size());
    EXPECT_NEAR(aspect(sharing.picture.size()), aspect(view->size()), 0.03) << describe(sharing, view->size());
    EXPECT_GT(partIn(sharing.picture, kNotes), onScreen / 2) << describe(sharing, view->size());
    sharing.picture.save(artifacts.folder() + "/preview-sharing.png");

    // Bob stops: his screen leaves the room, his meeting window is back and Alice's large view no
    // longer names him.
    ASSERT_TRUE(clickOnToolbar(m, m.b, artifacts, "stopShareBtn"));
    EXPECT_TRUE(awaits(
        m, artifacts, "share-gone", "his screen gone from the room", [&] { return screenStatus(m).isEmpty(); },
        [&] { return compact(m.room()); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-window-back", "Bob's meeting window back", [&] { return m.b.meetingWindow(m.desk) == m.bobWindow; },
        [&] { return "window " + std::to_string(m.b.meetingWindow(m.desk)); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "alice-label-gone", "Alice's share caption gone",
        [&] { return !m.a.widgetState("ShareLabelView/labShareInfo").value("visible").toBool(); },
        [&] { return compact(m.a.widgetState("ShareLabelView/labShareInfo")); }));
    m.shoot(artifacts, "bob-stopped");

    // The preview was taken when the window was made: the open live settings keep his share's
    // picture, and their reload asks the meeting again for the same one.
    ASSERT_TRUE(m.a.windowTitled(m.desk, "Live settings").id) << "the live settings closed with his share";
    EXPECT_EQ(previewIn(page).address, sharing.address) << "the open page's preview changed";
    const QJsonObject reload = m.a.widgetState("MeetingDialog/toolButtonReload");
    ASSERT_EQ(reload.value("windowTitle").toString(), "Live settings") << compact(reload);
    const double before = page.read("performance.timeOrigin").toDouble();
    ASSERT_TRUE(m.a.clickWidget(m.desk, "MeetingDialog/toolButtonReload")) << compact(reload);
    EXPECT_TRUE(awaits(
        m, artifacts, "reloaded", "the live settings' page loaded again",
        [&] {
            return page.read("performance.timeOrigin").toDouble() > before &&
                   page.read("!!(window.live && window.live.ready)").toBool();
        },
        [&] { return "page from " + std::to_string(page.read("performance.timeOrigin").toDouble()); }));
    const Preview reloaded = previewIn(page);
    EXPECT_EQ(reloaded.address, sharing.address) << describe(reloaded, view->size());

    // Closed and opened again with nobody sharing: the preview is her meeting window.
    m.desk.close(settings.id);
    ASSERT_TRUE(waitUntil([&] { return m.a.windowTitled(m.desk, "Live settings").id == 0; }, kStepMs))
        << "the live settings did not close";
    PageProbe again;
    ASSERT_TRUE(openLiveSettings(m.desk, m.a, again, settings)) << "Alice's Live opened no live settings again";
    const QSize her = m.desk.geometry(m.aliceWindow).size();
    const Preview alone = previewIn(again);
    m.desk.activate(settings.id);
    artifacts.save(m.desk.grab(settings.frame), "live-settings-alone", "a");
    ASSERT_TRUE(fillsTheBox(alone.picture)) << describe(alone, her);
    EXPECT_NEAR(aspect(alone.picture.size()), aspect(her), 0.03) << describe(alone, her);
    EXPECT_LT(partIn(alone.picture, kNotes), 0.005) << describe(alone, her);
    alone.picture.save(artifacts.folder() + "/preview-alone.png");
    m.desk.close(settings.id);
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// While Alice shares, her live settings open from her share toolbar's More ("Start live"): the
// preview is what she shares, her whole screen or the window she picked, taken as she shares it.
TEST(LivePreviewRoad, ThePreviewOfHerOwnShareIsHerScreenOrHerWindow)
{
    Pair m(zuv::test::ServiceInfo::shared(), "lo");
    Artifacts artifacts("road_live_preview/own");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    TestWindow notes(QStringLiteral(ZUV_TEST_WINDOW), "Alice's notes", "2e8b57", 600, 300);
    ASSERT_TRUE(notes.placeAt(m.desk, 1300, 10)) << "her notes do not show on the screen";

    // Shares `item`, opens the live settings from the share toolbar and returns their preview;
    // the live settings are closed and the share stopped again after.
    const auto previewWhileSharing = [&](const QString& item, const QString& step) -> std::optional<Preview> {
        if (const auto shared = shareFromPicker(m, m.a, artifacts, item); !shared) {
            ADD_FAILURE() << shared.message();
            return std::nullopt;
        }
        Desk::Window settings;
        const auto shown = [&] { return (settings = m.a.windowTitled(m.desk, "Live settings")).id != 0; };
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
            if (clickOnToolbar(m, m.a, artifacts, "moreBtn") && m.a.clickWidget(m.desk, "@Start live", 5000))
                waitUntil(shown, kStepMs / 3);
            else
                m.a.closeMenus(m.desk);
        }
        PageProbe page;
        if (!openLiveSettings(m.desk, m.a, page, settings)) {
            ADD_FAILURE() << missed(m, artifacts, step, "the live settings from her toolbar's More", "none").message();
            return std::nullopt;
        }
        m.desk.activate(settings.id);
        artifacts.save(m.desk.grab(settings.frame), "live-settings-" + step, "a");
        const Preview preview = previewIn(page);
        preview.picture.save(artifacts.folder() + "/preview-" + step + ".png");
        m.desk.close(settings.id);
        EXPECT_TRUE(waitUntil([&] { return !shown(); }, kStepMs)) << "the live settings did not close";
        EXPECT_TRUE(clickOnToolbar(m, m.a, artifacts, "stopShareBtn"));
        EXPECT_TRUE(awaits(
            m, artifacts, step + "-stopped", "her share gone from the room", [&] { return screenStatus(m).isEmpty(); },
            [&] { return compact(m.room()); }));
        EXPECT_TRUE(awaits(
            m, artifacts, step + "-window-back", "her meeting window back",
            [&] { return m.a.meetingWindow(m.desk) == m.aliceWindow; },
            [&] { return "window " + std::to_string(m.a.meetingWindow(m.desk)); }));
        return preview;
    };

    // Her screen, grabbed whole: shaped as the screen, her notes a part of it.
    const QSize screen = m.desk.screen().size();
    const std::optional<Preview> ofScreen = previewWhileSharing("screen 1", "screen");
    ASSERT_TRUE(ofScreen);
    EXPECT_TRUE(fillsTheBox(ofScreen->picture)) << describe(*ofScreen, screen);
    EXPECT_NEAR(aspect(ofScreen->picture.size()), aspect(screen), 0.03) << describe(*ofScreen, screen);
    const double notesPart = 600.0 * 300 / (screen.width() * screen.height());
    EXPECT_GT(partIn(ofScreen->picture, kNotes), notesPart / 2) << describe(*ofScreen, screen);

    // Her notes alone: the window's own picture, green all but its foot.
    const std::optional<Preview> ofWindow = previewWhileSharing("Alice's notes", "window");
    ASSERT_TRUE(ofWindow);
    EXPECT_TRUE(fillsTheBox(ofWindow->picture)) << describe(*ofWindow, QSize(600, 300));
    EXPECT_NEAR(aspect(ofWindow->picture.size()), 2.0, 0.03) << describe(*ofWindow, QSize(600, 300));
    EXPECT_GT(partIn(ofWindow->picture, kNotes), 0.6) << describe(*ofWindow, QSize(600, 300));
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
