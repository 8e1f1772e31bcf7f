/*
 * Checks the JSON layouts of RecordLayoutGenerator for one stream, two streams, the gallery and
 * the speaker view, and the shortening of nicknames. Layout tests make numbered records, generate
 * a text and read it back through parse(), which turns fractions into pixels to compare with
 * corners(). The canvas size is a static setting shared by the whole process, so tests that switch
 * it use the Canvas fixture, which puts the small one back.
 */
#include <RecordLayoutGenerator.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QList<STREAM_RECORD> records(int count)
{
    QList<STREAM_RECORD> list;
    for (int i = 0; i < count; ++i) list.append({QStringLiteral("s%1").arg(i), QStringLiteral("n%1").arg(i)});
    return list;
}

// regions, ids and names run in parallel, one entry per stream in layout order. raw keeps the
// unrounded fractions for the exact checks.
struct Layout {
    int resX = 0, resY = 0;
    QList<QRect> regions;
    QStringList ids, names;
    QJsonArray raw;
};

// Reads a layout back into canvas pixels.
Layout parse(const QString& text)
{
    // Text that is not a JSON object reads as an empty one, giving a 0 by 0 canvas without regions
    // rather than a failure here.
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    Layout l;
    l.resX = root["resolution_x"].toInt();
    l.resY = root["resolution_y"].toInt();
    l.raw = root["layout"].toArray();
    for (const QJsonValue& v : l.raw) {
        const QJsonObject o = v.toObject();
        // Rounding matters: a fraction such as 858/1280 may come back a hair under 858, and plain
        // truncation would then lose a pixel.
        l.regions.append(
            QRect(std::lround(o["left"].toDouble() * l.resX), std::lround(o["top"].toDouble() * l.resY),
                  std::lround(o["width"].toDouble() * l.resX), std::lround(o["height"].toDouble() * l.resY)));
        l.ids << o["stream_id"].toString();
        l.names << o["nickname"].toString();
    }
    return l;
}

QRect corners(int l, int t, int r, int b)
{
    // Both corners belong to the rectangle, so corners(0, 0, 1279, 719) is 1280 by 720.
    return QRect(QPoint(l, t), QPoint(r, b));
}

struct Canvas : ::testing::Test {
    void TearDown() override { RecordLayoutGenerator::setUseLargeCanvas(false); }
};

TEST_F(Canvas, OneAndTwo)
{
    Layout one = parse(RecordLayoutGenerator::generateGalleryForOne(QString(), QString()));
    EXPECT_EQ(one.regions, QList<QRect>{corners(0, 0, 1279, 719)});
    EXPECT_EQ(one.ids, QStringList{QString()});
    EXPECT_EQ(one.names, QStringList{"null"});
    EXPECT_EQ(one.raw[0].toObject()["width"].toDouble(), 1.0);

    Layout two = parse(RecordLayoutGenerator::generateGalleryForTwo(records(2)));
    // Two halves with a gap of 16: 632 + 16 + 632 = 1280, and on the large canvas 952 + 16 + 952 =
    // 1920.
    EXPECT_EQ(two.regions, (QList<QRect>{corners(0, 0, 631, 719), corners(648, 0, 1279, 719)}));
    RecordLayoutGenerator::setUseLargeCanvas(true);
    two = parse(RecordLayoutGenerator::generateGalleryForTwo(records(2)));
    EXPECT_EQ(two.resX, 1920);
    EXPECT_EQ(two.regions, (QList<QRect>{corners(0, 0, 951, 1079), corners(968, 0, 1919, 1079)}));
}

TEST_F(Canvas, GalleryGrids)
{
    struct Row {
        bool large;
        int count, placed;
        QSize cell;
        QRect first, last;
    };
    // Grids go 2 x 2, 3 x 3, 4 x 4 and then straight to 6 x 6, so 17 streams already get the
    // smallest cells and 40 are cut to 36. Margins and gaps are 16: three columns give (1280 - 4 *
    // 16) / 3 = 405.33, cut to 405. Positions use the uncut size, so the third column starts at 16
    // + 2 * 421.33 = 858.67, cut to 858. An empty last rectangle means it is not checked.
    const Row rows[] = {
        {false, 0, 0, {}, {}, {}},
        {false, 4, 4, {616, 336}, corners(16, 16, 631, 351), corners(648, 368, 1263, 703)},
        {false, 5, 5, {405, 218}, corners(16, 16, 420, 233), corners(437, 250, 841, 467)},
        {false, 9, 9, {405, 218}, corners(16, 16, 420, 233), corners(858, 485, 1262, 702)},
        {false, 16, 16, {300, 160}, corners(16, 16, 315, 175), {}},
        {false, 17, 17, {194, 101}, corners(16, 16, 209, 116), {}},
        {false, 40, 36, {194, 101}, corners(16, 16, 209, 116), corners(1069, 602, 1262, 702)},
        {true, 3, 3, {936, 516}, corners(16, 16, 951, 531), {}},
        {true, 12, 12, {460, 250}, corners(16, 16, 475, 265), {}},
    };
    for (const Row& r : rows) {
        RecordLayoutGenerator::setUseLargeCanvas(r.large);
        const Layout l = parse(RecordLayoutGenerator::generateGallery(records(r.count)));
        ASSERT_EQ(l.regions.size(), r.placed) << r.count;
        EXPECT_EQ(l.resX, r.large ? 1920 : 1280);
        EXPECT_EQ(l.resY, r.large ? 1080 : 720);
        // An empty gallery still states its canvas size, checked above, but first() and last()
        // need at least one region.
        if (r.placed == 0) continue;
        EXPECT_EQ(l.regions.first(), r.first) << r.count;
        EXPECT_EQ(l.regions.first().size(), r.cell) << r.count;
        if (!r.last.isNull()) {
            EXPECT_EQ(l.regions.last(), r.last) << r.count;
        }
        EXPECT_EQ(l.ids.first(), "s0");
        EXPECT_EQ(l.ids.last(), QStringLiteral("s%1").arg(r.placed - 1));
    }
}

TEST_F(Canvas, SpeakerStrip)
{
    Layout l = parse(RecordLayoutGenerator::generateSpeaker(records(1)));
    EXPECT_EQ(l.regions, QList<QRect>{corners(0, 0, 1279, 719)});

    l = parse(RecordLayoutGenerator::generateSpeaker(records(2)));
    // The speaker lies below a strip of 146 x 110 cells. A single cell is centred at (1280 - 146)
    // / 2 = 567, and the speaker starts at 16 + 110 + 16 = 142.
    EXPECT_EQ(l.regions, (QList<QRect>{corners(0, 142, 1279, 719), corners(567, 16, 712, 125)}));

    l = parse(RecordLayoutGenerator::generateSpeaker(records(9)));
    ASSERT_EQ(l.regions.size(), 9);
    // Eight cells fill the width exactly: 8 * 146 + 7 * 16 = 1280, so the first starts at 0.
    EXPECT_EQ(l.regions.at(1), corners(0, 16, 145, 125));
    EXPECT_EQ(l.regions.last(), corners(1134, 16, 1279, 125));

    l = parse(RecordLayoutGenerator::generateSpeaker(records(12)));
    ASSERT_EQ(l.regions.size(), 9);  // records 10 to 12 are left out
    // With more than nine records the strip starts at 16 instead of being centred. Its eighth cell
    // is then at 16 + 7 * 162 = 1150, which is 0.8984375 of 1280.
    EXPECT_EQ(l.regions.at(1).left(), 16);
    const QJsonObject eighth = l.raw.at(8).toObject();
    EXPECT_DOUBLE_EQ(eighth["left"].toDouble(), 0.8984375);
    EXPECT_DOUBLE_EQ(eighth["width"].toDouble(), 0.1140625);
    EXPECT_EQ(l.ids.last(), "s8");

    RecordLayoutGenerator::setUseLargeCanvas(true);
    l = parse(RecordLayoutGenerator::generateSpeaker(records(9)));
    EXPECT_EQ(l.regions.first(), corners(0, 197, 1919, 1079));
    // Large cells are 220 wide, so eight of them with gaps take 1872 and centring leaves 24 on
    // each side. A tenth record moves the start to 16.
    EXPECT_EQ(l.regions.at(1).left(), 24);
    EXPECT_EQ(l.regions.last().right(), 1895);
    l = parse(RecordLayoutGenerator::generateSpeaker(records(10)));
    EXPECT_EQ(l.regions.at(1).left(), 16);
    EXPECT_EQ(l.regions.last().right(), 1887);

    EXPECT_TRUE(parse(RecordLayoutGenerator::generateSpeaker({})).regions.isEmpty());
}

TEST(RecordNames, ShortenAtWidthNinety)
{
    const QString han8 = QString::fromUtf8("会议记录测试名字");
    const QString astral = QString::fromUtf8("\xF0\x9F\x98\x80");  // two units of 8
    struct Row {
        QString in, out;
    };
    // The rows fit a limit of 90 with 7 for each of these Latin letters and 11 for each Han
    // character: 12 * 7 = 84 passes and 13 * 7 = 91 does not, 8 * 11 = 88 passes but not with
    // another 7. The dots come on top of the limit, as all twelve letters stay in front of them.
    const Row rows[] = {
        {"", "null"},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", "abcdefghijkl..."},
        {han8, han8},
        {han8 + "x", han8 + "..."},
        {QString::fromUtf8("会议记录测试名字录"), han8 + "..."},
        {"abcdefghij" + astral, "abcdefghij" + astral},
        // The cut falls inside the pair: the half character is left out, not written as a lone surrogate.
        {"abcdefghijk" + astral, "abcdefghijk..."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RecordLayoutGenerator::shortenNickname(r.in), r.out) << r.in.toStdString();
}

}  // namespace
