// The camera's effects as a person uses them in a meeting: Alice opens her settings from her tool
// box, picks the dusk that comes with the program and none again, is refused a file that is no
// picture and a picture too large on the virtual background page, adds a picture of her own there
// and picks it, picks none again,
// turns the beauty filter on on the video page, and picks her picture once more. The camera here is
// the test pattern: a dark grey room with a white bar moving across it and no face. The matte
// follows what moves, so the picture takes the still room and the bar stays; the beauty filter finds
// no face to smooth and brightens the whole picture, so the room's grey turns lighter while it moves
// and its engine runs. Checked in her settings' preview and on Bob's tile of her, and once she has
// closed her settings and started her camera again, in her own tile and Bob's; her settings file
// keeps the picture and the filter once her program has ended. Screenshots go to
// <build>/test-artifacts/road_camera_effects/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// The background picture's colour, far from every grey of the test pattern and of the window.
bool red(QRgb p) { return qRed(p) > 150 && qRed(p) - std::max(qGreen(p), qBlue(p)) > 90; }

// The share of a look in the picture's red.
double redShare(const QImage& look)
{
    int reds = 0, all = 0;
    for (int y = 0; y < look.height(); y += 3)
        for (int x = 0; x < look.width(); x += 3, ++all) reds += red(look.pixel(x, y));
    return all ? double(reds) / all : 0;
}

// The share of a look in colour: none of the test pattern, which is grey, and most of the dusk
// that comes with the program (navy to orange); none at all while the look still shows the room.
double tintedShare(const QImage& look)
{
    if (showsTestCamera(look)) return 0;
    int tinted = 0, all = 0;
    for (int y = 0; y < look.height(); y += 3)
        for (int x = 0; x < look.width(); x += 3, ++all) {
            const QRgb p = look.pixel(x, y);
            tinted += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 20;
        }
    return all ? double(tinted) / all : 0;
}

// The middle grey of a look: the test pattern's room, as its bar takes a small part of it.
int groundGrey(const QImage& look)
{
    std::vector<int> greys;
    for (int y = 0; y < look.height(); y += 3)
        for (int x = 0; x < look.width(); x += 3) greys.push_back(qGray(look.pixel(x, y)));
    if (greys.empty()) return 0;
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    return greys[greys.size() / 2];
}

// The inside of a view found by name in a client's window, as the eye sees it on the screen.
QImage lookAt(Desk& desk, Client& c, const QString& view, unsigned long window)
{
    if (window) desk.activate(window);
    const std::optional<QRect> r = c.widgetRect(view, 2000);
    if (!r || r->width() < 40 || r->height() < 40) return QImage();
    return desk.grab(r->adjusted(r->width() / 8, r->height() / 8, -r->width() / 8, -r->height() / 8));
}

class CameraEffectsRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "effects"};
    Artifacts artifacts{"road_camera_effects"};

    Desk& desk() { return pair.desk; }
    Client& alice() { return pair.a; }

    QImage look(Client& c, const QString& view, unsigned long window) { return lookAt(desk(), c, view, window); }
    // Her preview in the settings, and Bob's tile of her.
    QImage preview() { return look(alice(), "widgetPreview", 0); }
    QImage bobsTileOfAlice() { return look(pair.b, "VideoContainer@Alice", pair.bobWindow); }
    QImage ownTile() { return look(alice(), "VideoContainer@Alice", pair.aliceWindow); }

    // Both views show her picture in place of the room, the test pattern's bar still moving in it.
    // (In her own tile of her window in place of her preview once her settings are closed.)
    void expectPicture(const QString& step, bool settingsOpen = true, double (*shareOf)(const QImage&) = redShare)
    {
        for (auto [where, view] : {settingsOpen ? std::pair{"her preview", &CameraEffectsRoad::preview}
                                                : std::pair{"her own tile", &CameraEffectsRoad::ownTile},
                                   std::pair{"Bob's tile of her", &CameraEffectsRoad::bobsTileOfAlice}}) {
            QImage last;
            double share = 0;
            EXPECT_TRUE(waitUntil([&] {
                const QImage now = (this->*view)();
                share = shareOf(now);
                const bool moving = !last.isNull() && now != last;
                last = now;
                return share > 0.4 && moving;
            }, kStepMs, 500)) << step.toStdString() << ": " << where << " shows " << share << " of the picture";
        }
        pair.shoot(artifacts, step);
    }
    // Both views show the test pattern's room again, moving, none of the picture; with
    // `brighterBy` > 0 its grey is that much lighter than it was in the step `ground` holds.
    void expectRoom(const QString& step, int brighterBy = 0)
    {
        for (auto [where, view] : {std::pair{"her preview", &CameraEffectsRoad::preview},
                                   std::pair{"Bob's tile of her", &CameraEffectsRoad::bobsTileOfAlice}}) {
            QImage last;
            double share = 1;
            int grey = 0;
            int& before = ground[where];
            EXPECT_TRUE(waitUntil([&] {
                const QImage now = (this->*view)();
                share = redShare(now);
                grey = groundGrey(now);
                const bool moving = !last.isNull() && now != last;
                last = now;
                const bool room = brighterBy > 0 ? grey >= before + brighterBy : showsTestCamera(now);
                return share < 0.01 && moving && room;
            }, kStepMs, 500)) << step.toStdString() << ": " << where << " shows " << share << " of the picture, its grey "
                              << grey << " (before " << before << ")";
            if (brighterBy == 0) before = grey;
        }
        pair.shoot(artifacts, step);
    }
    std::map<std::string, int> ground;

    // Clicks a checkable button until it shows `checked`, again only while a click changed nothing.
    bool press(const QString& button, bool checked)
    {
        const auto shows = [&] { return alice().widgetState(button).value("checked").toBool() == checked; };
        for (int attempt = 0; attempt < 3 && !shows(); ++attempt)
            if (alice().clickWidget(desk(), button)) waitUntil(shows, 5000);
        return shows();
    }
    // A page of her settings by its button, once `shown` is on the screen.
    bool page(const QString& button, const QString& shown)
    {
        for (int attempt = 0; attempt < 3 && !alice().widgetRect(shown, 0); ++attempt)
            if (alice().clickWidget(desk(), button)) alice().widgetRect(shown, 5000);
        return alice().widgetRect(shown, 0).has_value();
    }
    // Adds a file through the background page's add button and its file dialog, the file's path
    // typed, until `done` holds.
    bool addPicture(const QString& file, const std::function<bool()>& done)
    {
        Client& a = alice();
        for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
            if (!a.widgetRect("fileNameEdit", 0) && !a.clickWidget(desk(), "CameraBgAddButton")) continue;
            if (!a.clickWidget(desk(), "fileNameEdit", 10000) || !a.takesKeys("fileNameEdit")) continue;
            desk().key("a", true);
            desk().type(file);
            waitUntil([&] { return a.widgetState("fileNameEdit").value("text").toString() == file; }, 5000);
            desk().key("Return");
            waitUntil(done, 10000);
        }
        return done();
    }
    // Whether the beauty engine's log below her data says it started.
    bool beautyEngineStarted()
    {
        QDirIterator files(alice().root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.contains("/beautyprocessor/")) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("FaceChangeLib::start()")) return true;
        }
        return false;
    }
};

TEST_F(CameraEffectsRoad, APictureTakesTheRoomAndGoesAgainAndTheBeautyFilterKeepsThePictureMoving)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = alice();
    ASSERT_TRUE(waitUntil([&] { return showsTestCamera(bobsTileOfAlice()); }, kStepMs)) << "Bob does not see Alice's camera";

    // A picture of her own, in one colour, among her files.
    const QString picture = a.root() + "/home/road-background.png";
    {
        QImage red(640, 360, QImage::Format_RGB32);
        red.fill(qRgb(230, 20, 20));
        ASSERT_TRUE(red.save(picture));
    }

    // The settings from her tool box, on the virtual background page.
    ASSERT_TRUE(a.openSettings(desk(), "btnVirtualBg", "CameraBgAddButton")) << "no virtual background page in her settings";
    ASSERT_TRUE(a.widgetRect("CameraBgSelectNoneButton", 0)) << "the page offers no 'none'";
    EXPECT_TRUE(a.widgetState("CameraBgSelectNoneButton").value("checked").toBool());
    // The pictures that come with the program, each named by its file for her screen reader.
    const int builtIn = a.widgets("CameraBgItemButton", true).size();
    EXPECT_GT(builtIn, 0) << "the page offers no built-in backgrounds";
    EXPECT_TRUE(a.widgetRect("@dusk", 0)) << "no built-in dusk picture";
    artifacts.save(a.screenshot(desk()), "virtual-background-page", "a");

    // A picture that comes with the program, as a person picks first: it takes the room in both
    // views, the bar still moving in it; none brings the room back.
    ASSERT_TRUE(press("@dusk", true)) << "the dusk picture cannot be picked";
    expectPicture("dusk", true, tintedShare);
    ASSERT_TRUE(press("CameraBgSelectNoneButton", true)) << "'none' cannot be picked";
    expectRoom("none-after-dusk");

    // A file named as a picture that is none, and a picture larger than the page takes: each is
    // refused with a box and leaves the page as it was.
    const QString notAPicture = a.root() + "/home/not-a-picture.png";
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("only words\n") > 0);
        QImage huge(2100, 2100, QImage::Format_RGB32);
        huge.fill(qRgb(230, 20, 20));
        ASSERT_TRUE(huge.save(a.root() + "/home/huge.png"));
    }
    for (const QString& refused : {notAPicture, a.root() + "/home/huge.png"}) {
        const std::string file = QFileInfo(refused).fileName().toStdString();
        ASSERT_TRUE(addPicture(refused, [&] { return a.widgetRect("CustomMessageDialog/lbText", 0).has_value(); }))
            << file << ": no box";
        EXPECT_EQ(a.widgetState("CustomMessageDialog/lbText").value("text").toString(), "Fail to add skin image") << file;
        artifacts.save(a.screenshot(desk()), "refused-" + QFileInfo(refused).baseName(), "a");
        for (int attempt = 0; attempt < 3 && a.widgetRect("CustomMessageDialog/lbText", 0); ++attempt)
            if (a.clickWidget(desk(), "CustomMessageDialog/btnConfirm", 5000))
                waitUntil([&] { return !a.widgetRect("CustomMessageDialog/lbText", 0); }, 5000);
        ASSERT_FALSE(a.widgetRect("CustomMessageDialog/lbText", 0)) << file << ": the box stays";
        EXPECT_EQ(a.widgets("CameraBgItemButton", true).size(), builtIn) << file << " was added";
        EXPECT_TRUE(a.widgetState("CameraBgSelectNoneButton").value("checked").toBool()) << file;
    }

    // Her picture goes onto the page, and she picks it.
    ASSERT_TRUE(addPicture(picture, [&] { return a.widgetRect("@road-background", 0).has_value(); }))
        << "her picture is not on the page";
    ASSERT_TRUE(press("@road-background", true)) << "her picture cannot be picked";
    expectPicture("picture");

    // None again: the room comes back in both views.
    ASSERT_TRUE(press("CameraBgSelectNoneButton", true)) << "'none' cannot be picked";
    expectRoom("none");

    // The beauty filter on the video page: her picture keeps moving through it on both sides.
    ASSERT_TRUE(page("btnCamera", "checkBoxBeautyFilter")) << "no video page in her settings";
    ASSERT_TRUE(press("checkBoxBeautyFilter", true)) << "the beauty filter cannot be turned on";
    EXPECT_TRUE(waitUntil([&] { return beautyEngineStarted(); }, kStepMs)) << "the beauty engine did not start";
    // With no face in the room, its filter brightens the whole picture.
    expectRoom("beauty", 8);

    // Her picture once more, now after the beauty filter.
    ASSERT_TRUE(page("btnVirtualBg", "@road-background"));
    ASSERT_TRUE(press("@road-background", true));
    expectPicture("beauty-and-picture");

    // With her settings closed she stops her camera and starts it again: the new camera stream
    // takes both effects up again, in her own tile and on Bob's.
    const Desk::Window settings = a.windowTitled(desk(), "Settings");
    ASSERT_TRUE(settings.id) << "no settings window";
    desk().close(settings.id);
    ASSERT_TRUE(waitUntil([&] { return !a.windowTitled(desk(), "Settings").id; }, kStepMs)) << "the settings stay";
    ASSERT_TRUE(pair.pressBarButton(a, "toolButtonCamera")) << "her camera does not stop";
    EXPECT_TRUE(waitUntil([&] { return redShare(bobsTileOfAlice()) < 0.01; }, kStepMs))
        << "Bob still sees her picture after she stopped her camera";
    ASSERT_TRUE(pair.pressBarButton(a, "toolButtonCamera")) << "her camera does not start";
    expectPicture("camera-again", false);

    // Her settings file keeps the picture (her own copy of it) and the filter.
    ASSERT_TRUE(a.stop()) << "Alice's program did not end on its own";
    const QStringList files = a.filesEndingIn("/MeetSettings.ini");
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QSettings stored(files.first(), QSettings::IniFormat);
    const QString kept = stored.value("CameraBg/image").toString();
    EXPECT_TRUE(kept.endsWith("/camerabg/road-background.png") && QImage(kept).pixel(0, 0) == qRgb(230, 20, 20))
        << kept.toStdString();
    EXPECT_EQ(stored.value("Settings/BeautyEffect").toString(), "1");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// A service of the road's own: the relogin it refuses is of this road's meeting alone.
struct OwnService {
    zuv::test::PrivateService own;
};

class CameraEffectsRejoinRoad : public OwnService, public ::testing::Test {
protected:
    Pair pair{own.info(), "rejoin"};
    Artifacts artifacts{"road_camera_effects/rejoin"};
};

// Bob's HD and the dusk picture, chosen in his settings, hold through a rejoin: his link drops and
// the service, knowing him no more, takes him in again as a new participant. His own tile and
// Alice's tile of him show the picture again, and the service receives his new publication, in HD.
TEST_F(CameraEffectsRejoinRoad, AfterARejoinHisHdAndPictureHold)
{
    Desk& desk = pair.desk;
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& b = pair.b;
    const auto width = [&] { return pair.receivedFrom("ubob").value("width").toInt(); };
    const auto ownTile = [&] { return lookAt(desk, b, "VideoContainer@Bob", pair.bobWindow); };
    const auto aliceTileOfBob = [&] { return lookAt(desk, pair.a, "VideoContainer@Bob", pair.aliceWindow); };
    int plainWidth = 0;
    ASSERT_TRUE(waitUntil([&] { return (plainWidth = width()) > 0; }, kStepMs))
        << "the service reads no size of his camera: " << QJsonDocument(pair.receivedFrom("ubob")).toJson().toStdString();

    const auto press = [&](const QString& button) {
        const auto shows = [&] { return b.widgetState(button).value("checked").toBool(); };
        for (int attempt = 0; attempt < 3 && !shows(); ++attempt)
            if (b.clickWidget(desk, button)) waitUntil(shows, 5000);
        return shows();
    };
    ASSERT_TRUE(b.openSettings(desk, "btnCamera", "checkBoxEnableHD")) << "no video page in his settings";
    ASSERT_TRUE(press("checkBoxEnableHD")) << "HD does not turn on";
    int hdWidth = 0;
    EXPECT_TRUE(waitUntil([&] { return (hdWidth = width()) > plainWidth; }, kStepMs))
        << "the service receives him " << hdWidth << " wide in HD, " << plainWidth << " before";
    for (int attempt = 0; attempt < 3 && !b.widgetRect("@dusk", 0); ++attempt)
        if (b.clickWidget(desk, "btnVirtualBg")) b.widgetRect("@dusk", 5000);
    ASSERT_TRUE(press("@dusk")) << "the dusk picture cannot be picked";
    const Desk::Window settings = b.windowTitled(desk, "Settings");
    ASSERT_TRUE(settings.id) << "no settings window";
    desk.close(settings.id);
    ASSERT_TRUE(waitUntil([&] { return !b.windowTitled(desk, "Settings").id; }, kStepMs)) << "the settings stay";

    // The picture in both tiles of him, and his camera's pictures reaching the service: the
    // matte may hide the test pattern's bar, so the tiles may not move.
    const auto pictured = [&](const std::string& step) {
        for (auto [where, view] : {std::pair{"his own tile", std::function<QImage()>(ownTile)},
                                   std::pair{"Alice's tile of him", std::function<QImage()>(aliceTileOfBob)}}) {
            double share = 0;
            EXPECT_TRUE(waitUntil([&] { return (share = tintedShare(view())) > 0.4; }, kStepMs, 500))
                << step << ": " << where << " shows " << share << " of the picture";
        }
        const int frames = pair.receivedFrom("ubob").value("videoFrames").toInt();
        EXPECT_TRUE(waitUntil([&] { return pair.receivedFrom("ubob").value("videoFrames").toInt() > frames + 30; }, kStepMs))
            << step << ": the service receives no pictures of his camera";
    };
    pictured("before the drop");
    pair.shoot(artifacts, "before");

    // His link drops; his relogin is refused as of a client the service does not know.
    const QString before = pair.participant("ubob").value("id").toString();
    const QString sid = pair.linkOf("ubob");
    ASSERT_FALSE(before.isEmpty() || sid.isEmpty()) << own.controlGet("/conference/sessions");
    own.controlPost("/conference/ack",
                    R"({"event":"relogin","policy":{"kind":"errorObject","reason":"client does not exist","code":200003},"times":1})");
    own.controlPost("/conference/fault", QStringLiteral(R"({"kind":"reset","sid":"%1"})").arg(sid).toStdString());
    ASSERT_TRUE(waitUntil([&] {
        const QString now = pair.participant("ubob").value("id").toString();
        return !now.isEmpty() && now != before;
    }, kStepMs)) << "Bob did not join again: " << own.controlGet("/conference/rooms");
    EXPECT_EQ(b.meetingWindow(desk), pair.bobWindow) << "his meeting window went";

    pictured("after the rejoin");
    int again = 0;
    EXPECT_TRUE(waitUntil([&] { return (again = width()) == hdWidth; }, kStepMs))
        << "after the rejoin the service receives him " << again << " wide, " << hdWidth << " in HD before";
    pair.shoot(artifacts, "after");
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
