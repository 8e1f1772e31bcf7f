// A meeting made for several cameras: both clients publish their camera and microphone as streams
// of their own. Alice turns on "Add Multi Stream" in her camera menu and picks the test
// environment's second camera (ZUV_TEST_CAMERAS), which she then sends beside the first: the
// service holds both of her cameras under their own devices, Bob's window shows two tiles of her,
// one of them the second camera's blue room, and her menu shows the mode on with both cameras
// chosen. Screenshots go to <build>/test-artifacts/road_multi_camera/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;  // a client's start
constexpr int kStepMs = 60000;

QJsonObject json(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}
std::string text(const QJsonValue& v)
{
    return (v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject())).toJson().toStdString();
}

class MultiCameraRoad : public ::testing::Test {
protected:
    MultiCameraRoad() { qputenv("ZUV_TEST_CAMERAS", "2"); }
    ~MultiCameraRoad() override { qunsetenv("ZUV_TEST_CAMERAS"); }
    Pair pair{zuv::test::ServiceInfo::shared(), "multicam"};
    Artifacts artifacts{"road_multi_camera"};

    // The room's streams of one person at the service, as "audio" or "video <device>" each.
    QStringList streamsOf(const QString& user) const
    {
        const QString owner = pair.participant(user).value("id").toString();
        QStringList out;
        for (const QJsonValue& v : pair.room().value("streams").toArray()) {
            const QJsonObject s = v.toObject();
            if (owner.isEmpty() || s.value("info").toObject().value("owner").toString() != owner) continue;
            const QJsonObject media = s.value("media").toObject();
            if (media.contains("audio")) out << "audio";
            if (media.contains("video"))
                out << "video " + media.value("video").toObject().value("devId").toString("none");
        }
        out.sort();
        return out;
    }

    // Bob's shown tiles of Alice, in his window.
    QList<QRect> bobsTilesOfAlice() { return tilesOfAlice(pair.b); }
    QList<QRect> tilesOfAlice(Client& in)
    {
        QList<QRect> out;
        for (const QJsonValue& v : in.widgets("VideoContainer@Alice")) {
            const QJsonObject o = v.toObject();
            if (o.value("visible").toBool() && o.value("width").toInt() >= 40 && o.value("height").toInt() >= 40)
                out << QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(), o.value("height").toInt());
        }
        return out;
    }
    // The share of the middle of a tile that is the second camera's blue.
    double blueIn(const QRect& r)
    {
        const QImage look = pair.desk.grab(r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 8));
        int blue = 0, all = 0;
        for (int y = 0; y < look.height(); y += 3)
            for (int x = 0; x < look.width(); x += 3, ++all) {
                const QRgb p = look.pixel(x, y);
                blue += qBlue(p) > 110 && qBlue(p) - std::max(qRed(p), qGreen(p)) > 60;
            }
        return all ? double(blue) / all : 0;
    }
    // Alice's camera menu (her camera button's arrow), shown; false when it did not come.
    bool openCameraMenu()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pair.desk.activate(pair.aliceWindow);
            if (pair.a.clickWidget(pair.desk, "BottomBar/toolButtonCamera/pushButtonMenu", 5000) &&
                pair.a.widgetRect("@Add Multi Stream", 5000))
                return true;
            pair.a.closeMenus(pair.desk);
        }
        return false;
    }
};

TEST_F(MultiCameraRoad, ASecondCameraAddedInAMultiCameraMeetingShowsBesideTheFirst)
{
    Desk& desk = pair.desk;
    Client& a = pair.a;
    const QString started = startAndSignIn(desk, pair.a, pair.b, kStartMs, kStepMs);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    pair.number = json(pair.service.controlPost("/meeting/conferences",
                                                R"({"host_uid":"ualice","name":"Two cameras","if_multi_cameras":1})"))
                      .value("conference_id").toString();
    ASSERT_FALSE(pair.number.isEmpty());
    for (Client* c : {&pair.a, &pair.b}) {
        const QString asked = c->joinByNumber(desk, pair.number, kStepMs);
        ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
        const QString in = pair.joined(*c);
        ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    }
    const QString arranged = pair.arrange();
    ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
    EXPECT_TRUE(pair.room().value("ifMultiCameras").toBool()) << text(pair.room());

    // Split streams from the start: each sends its microphone and its first camera apart.
    for (const QString user : {"ualice", "ubob"})
        EXPECT_TRUE(waitUntil([&] { return streamsOf(user) == QStringList{"audio", "video 0"}; }, kStepMs))
            << user.toStdString() << ": " << streamsOf(user).join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return bobsTilesOfAlice().size() == 1; }, kStepMs)) << bobsTilesOfAlice().size();
    pair.shoot(artifacts, "one-camera");

    // Alice turns the mode on, then picks her second camera from the same menu.
    ASSERT_TRUE(openCameraMenu()) << "Alice's camera arrow shows no \"Add Multi Stream\"";
    EXPECT_TRUE(a.widgetState("@Add Multi Stream").value("enabled").toBool());
    artifacts.save(desk.grab(desk.screen()), "menu-single", "a");
    ASSERT_TRUE(a.clickWidget(desk, "@Add Multi Stream", 5000));
    ASSERT_TRUE(openCameraMenu());
    artifacts.save(desk.grab(desk.screen()), "menu-multi", "a");
    EXPECT_TRUE(a.widgetState("@Add Multi Stream").value("icon").toBool()) << "the mode shows no mark";
    ASSERT_TRUE(a.clickWidget(desk, "@Test Pattern Camera 2", 5000)) << text(a.widgets("@Test Pattern Camera 2", true));

    // The service holds her two cameras, each under its own device; Bob sees both, the second blue.
    QStringList two;
    EXPECT_TRUE(waitUntil([&] {
        two = streamsOf("ualice");
        return two.size() == 3 && two[0] == "audio" && two[1] == "video 0" && two[2].startsWith("video ") && two[2] != "video 0" &&
               two[2] != "video none";
    }, kStepMs)) << two.join(", ").toStdString();
    double blue = 0;
    EXPECT_TRUE(waitUntil([&] {
        pair.desk.activate(pair.bobWindow);
        const QList<QRect> tiles = bobsTilesOfAlice();
        if (tiles.size() != 2) return false;
        blue = std::max(blueIn(tiles[0]), blueIn(tiles[1]));
        return blue > 0.5 && std::min(blueIn(tiles[0]), blueIn(tiles[1])) < 0.05;
    }, kStepMs)) << "Bob's tiles of Alice: " << bobsTilesOfAlice().size() << ", blue " << blue;
    EXPECT_TRUE(waitUntil([&] {
        pair.desk.activate(pair.aliceWindow);
        const QList<QRect> tiles = tilesOfAlice(a);
        return tiles.size() == 2 && std::max(blueIn(tiles[0]), blueIn(tiles[1])) > 0.5;
    }, kStepMs)) << "Alice's own tiles: " << tilesOfAlice(a).size();
    pair.shoot(artifacts, "two-cameras");

    // Her menu: the mode on, both cameras chosen.
    ASSERT_TRUE(openCameraMenu());
    artifacts.save(desk.grab(desk.screen()), "menu-two", "a");
    EXPECT_TRUE(a.widgetState("@Add Multi Stream").value("icon").toBool());
    for (const QString camera : {"@Test Pattern Camera", "@Test Pattern Camera 2"})
        EXPECT_TRUE(a.widgetState(camera).value("checked").toBool()) << camera.toStdString();
    a.closeMenus(desk);
}

}  // namespace
