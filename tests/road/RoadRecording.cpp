/*
 * Hands the host role from one client to another, has both record one video through their windows,
 * ends the meeting, and then judges each MP4 by what ffprobe and ffmpeg read from it. The
 * recording's methods look its files up again in the client's tree on each call, so the audio
 * file's presence tells that a recording has begun and its size tells how far it has come. For
 * each recording, converted() has to come before check(), which compares the MP4's length with the
 * times the recorder wrote down. The picture search works on decoded images alone and needs no
 * client.
 */
#include "RoadRecording.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <algorithm>
#include <iostream>
#include <utility>

namespace zuv::road {

namespace {
// The base of the time limits: a third of it (20 s) for one attempt at a click to take effect,
// twice it (120 s) for a conversion.
constexpr int kRecordStepMs = 60000;
}  // namespace

// What a program prints, run to its end.
QByteArray output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that does not start gives empty output, which the callers below turn into a length
    // of 0 or no samples.
    if (!p.waitForStarted(10000)) return {};
    // The output is collected every 200 ms while the program runs; the read after the loop fetches
    // what came in since the last pass.
    QByteArray out;
    while (!p.waitForFinished(200)) out += p.readAllStandardOutput();
    return out + p.readAllStandardOutput();
}

double Mp4::seconds() const
{
    return output("ffprobe",
                  {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file})
        .trimmed()
        .toDouble();
}
QImage Mp4::pictureAt(double s, const QString& keepAs) const
{
    // execute() returns a negative number when ffmpeg cannot start or crashes, so the test against
    // 0 covers that too. The caller then gets a null image, in which cameraPictures() finds
    // nothing.
    if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(s, 'f', 2), "-i", file,
                                     "-frames:v", "1", keepAs}) != 0)
        return {};
    return QImage(keepAs);
}
double Mp4::trackSeconds(const QString& track) const
{
    // The length of one stream, not of the whole file. The track has to select a single stream:
    // two lines of output would not parse as a number and give 0.
    return output("ffprobe", {"-v", "error", "-select_streams", track, "-show_entries", "stream=duration",
                              "-of", "default=nw=1:nk=1", file})
        .trimmed()
        .toDouble();
}
std::vector<qint16> Mp4::sound(double from, double to) const
{
    // ffmpeg's -t is a length, hence to - from. One second comes out as 48000 mono samples, 96000
    // bytes.
    const QByteArray pcm = output("ffmpeg", {"-v", "error", "-ss", QString::number(from, 'f', 2), "-t",
                                             QString::number(to - from, 'f', 2), "-i", file, "-f", "s16le",
                                             "-ac", "1", "-ar", "48000", "-"});
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    // Two bytes make a sample. The vector copies them, so the result outlives the byte array.
    return {s, s + pcm.size() / 2};
}

// Sorts the picture into cells of 4x4 pixels, then joins neighbouring cells by flood fill. The
// boxes returned are in pixels, but minCells counts cells of 16 pixels each.
std::vector<QRect> cameraPictures(const QImage& picture, int minCells)
{
    enum Cell : char { Other, Grey, Ground };
    // 1920x1080 gives 480x270 cells. Up to three pixel columns at the right and rows at the bottom
    // are left out when the size is no multiple of 4.
    const int cw = picture.width() / 4, ch = picture.height() / 4;
    std::vector<char> cell(static_cast<std::size_t>(cw * ch), Other);
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            int ground = 0, grey = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const QRgb p = picture.pixel(cx * 4 + x, cy * 4 + y);
                    const int lo = std::min({qRed(p), qGreen(p), qBlue(p)}),
                              hi = std::max({qRed(p), qGreen(p), qBlue(p)});
                    // With luma running from 16 to 235, 40 becomes (40 - 16) * 255 / 219, about 28
                    // in each channel; the range leaves 8 to either side.
                    ground += lo >= 20 && hi <= 36;     // luma 40 of the camera, through the encoder
                    // There is no upper limit here, so white counts as grey too, while black does
                    // not.
                    grey += lo >= 20 && hi - lo <= 12;  // the ground, the bar and the blur between them
                }
            // Ground is tested first, as most ground pixels are grey as well. A cell with 9 ground
            // pixels and 5 brighter grey ones misses the 10 but reaches 14 greys, so it is Grey.
            cell[static_cast<std::size_t>(cy * cw + cx)] = ground >= 10 ? Ground : grey >= 14 ? Grey : Other;
        }
    std::vector<QRect> out;
    std::vector<int> stack;
    for (int start = 0; start < cw * ch; ++start) {
        // Only a ground cell starts a region, so a grey area without ground never becomes a
        // picture; grey cells merely extend one.
        if (cell[static_cast<std::size_t>(start)] != Ground) continue;
        QRect box(start % cw, start / cw, 1, 1);
        int count = 0, grounds = 0;
        stack.push_back(start);
        grounds += 1;
        // A cell is cleared when it is pushed, not when it is popped, so it enters the stack once
        // and the counts stay right.
        cell[static_cast<std::size_t>(start)] = Other;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            ++count;
            const int x = at % cw, y = at / cw;
            box = box.united(QRect(x, y, 1, 1));
            for (const auto& [dx, dy] :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                // Without the test of nx, a step past the right edge would land in the first cell
                // of the next row.
                if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                char& c = cell[static_cast<std::size_t>(ny * cw + nx)];
                if (c == Other) continue;
                // Counted before the cell is cleared, since c refers to the cell itself.
                grounds += c == Ground;
                c = Other;
                stack.push_back(ny * cw + nx);
            }
        }
        // At least half of the region has to be ground: of 100 cells, 50 are enough and 49 are
        // not. This drops large grey areas that merely touch a dark spot.
        if (count >= minCells && grounds * 2 >= count)
            out.push_back(QRect(box.x() * 4, box.y() * 4, box.width() * 4, box.height() * 4));
    }
    return out;
}

// True when the block is the same, pixel for pixel, in all the looks. The list must not be empty;
// a single look counts as still.
bool stillIn(const std::vector<QImage>& looks, const QRect& block)
{
    const QImage first = looks.front().copy(block);
    return std::all_of(looks.begin() + 1, looks.end(),
                       [&](const QImage& look) { return look.copy(block) == first; });
}

// Empty until the recorder has created its audio file, which start() takes as the sign that
// recording runs.
QString OneVideoRecording::pcm() const
{
    const QStringList found = m_who.filesEndingIn("/tmp/audio_stream_0.pcm");
    return found.isEmpty() ? QString() : found.first();
}
qint64 OneVideoRecording::recordedMs() const
{
    // Without an audio file the size is 0, and so is the time.
    return QFileInfo(pcm()).size() / kPcmBytesPerMs;
}

bool OneVideoRecording::start(unsigned long window)
{
    // The file is looked for before each attempt, so that a recording that began late is not
    // clicked again.
    for (int attempt = 0; attempt < 3 && pcm().isEmpty(); ++attempt) {
        m_desk.activate(window);
        if (!m_who.clickWidget(m_desk, "BottomBar/toolButtonRecord")) continue;
        if (!m_who.clickWidget(m_desk, "@Local record", 5000) ||
            !m_who.widgetRect("@Record One Video", 5000) ||
            !m_who.clickWidget(m_desk, "@Record One Video", 5000)) {
            // Saved before the menus are closed, so the picture shows what was open when the entry
            // was missing.
            m_artifacts.save(m_desk.grab(QRect(0, 0, 1920, 1080)), "no-record-menu", m_who.name());
            m_who.closeMenus(m_desk);
            continue;
        }
        waitUntil([&] { return !pcm().isEmpty(); }, kRecordStepMs / 3);
    }
    return !pcm().isEmpty();
}

QString OneVideoRecording::followed() const
{
    QString uid;
    QDirIterator it(m_who.root() + "/home/.local/share/ZUVMeeting/log", {"*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The marker is 30 characters long, so the uid starts right after it and ends at the
            // next space. A later match replaces an earlier one; with no match the result is
            // empty.
            const qsizetype at = line.indexOf("[startRecording] single:1 uid:");
            if (at >= 0) uid = QString::fromUtf8(line.mid(at + 30).split(' ').first());
        }
    }
    return uid;
}

double OneVideoRecording::recordedS() const
{
    QFile f(QFileInfo(pcm()).dir().filePath("pauseInfo.bin"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 start = -1, stop = -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // simplified() reduces runs of blanks to one, so a key and its value give exactly two
        // parts; other lines are skipped.
        const QList<QByteArray> kv = line.simplified().split(' ');
        if (kv.size() != 2) continue;
        // Only the first value of each key counts. 1000 and 16500 give 15.5 s; a missing start or
        // stop gives -1.
        if (kv[0] == "time_start:" && start < 0) start = kv[1].toLongLong();
        if (kv[0] == "time_stop:" && stop < 0) stop = kv[1].toLongLong();
    }
    return start < 0 || stop < start ? -1 : double(stop - start) / 1000;
}

QString OneVideoRecording::converted(bool& cutOff)
{
    QString mp4;
    cutOff = false;
    waitUntil(
        [&] {
            // The transcoder's message boxes are confirmed on each pass, and cutOff stays true
            // once one of them has said so.
            for (const QJsonValue& v : m_who.widgets("MessageDialog/lbText", false, "zuvtranscode")) {
                const QString text = v.toObject().value("text").toString();
                if (text.contains("cut off")) cutOff = true;
                m_who.clickWidget(m_desk, "MessageDialog/btnConfirm", 2000, "zuvtranscode");
            }
            const QStringList found = m_who.filesEndingIn(".mp4");
            // A file alone is not enough: while a zuvtranscode process is left, it may still be
            // writing.
            if (found.isEmpty() || !m_who.helpersNamed("zuvtranscode").empty()) return false;
            mp4 = found.first();
            return true;
        },
        kRecordStepMs * 2, 200);
    return mp4;
}

void OneVideoRecording::check(const QString& file)
{
    const double expectS = recordedS();
    // This also catches the -1 of a missing stop. The assertion leaves only this function, so the
    // caller goes on to the next recording.
    ASSERT_GT(expectS, 10) << m_who.name().toStdString() << ": the recorder wrote no stop of the recording";
    const Mp4 mp4{file};
    const double seconds = mp4.seconds();
    std::cout << m_who.name().toStdString() << ": " << file.toStdString() << ": " << seconds << " s, "
              << expectS << " s recorded" << std::endl;
    EXPECT_NEAR(seconds, expectS, 0.5) << m_who.name().toStdString();
    std::vector<QImage> pictures;
    std::vector<std::vector<QRect>> seen;
    for (int quarter : {1, 2, 3}) {
        // Taken at a quarter, half and three quarters: 10, 20 and 30 s of a 40 s file. Client name
        // and quarter in the file name keep the pictures apart.
        pictures.push_back(mp4.pictureAt(
            seconds * quarter / 4,
            QStringLiteral("%1/%2-decoded-%3.png").arg(m_artifacts.folder(), m_who.name()).arg(quarter)));
        seen.push_back(cameraPictures(pictures.back()));
        EXPECT_EQ(seen.back().size(), 1u)
            << m_who.name().toStdString() << ": camera pictures at " << quarter << "/4 of the recording";
    }
    // The box found in the first picture is compared in all three, and one difference is enough to
    // count as moving. The sizes are tested first because front() needs an element.
    if (seen.front().size() == 1 && seen.back().size() == 1) {
        EXPECT_FALSE(stillIn(pictures, seen.front().front()))
            << m_who.name().toStdString() << ": a still picture";
    }
}

// Alice makes Bob the host from her participant list; in the gallery the meeting starts in, both
// cameras on, he records one video, and so does she, now a participant: both follow the host's
// video, his own camera. While both record, Bob ends the meeting for everyone. His recording holds
// his camera, moving; hers is whole (its stop written as her meeting ended, not cut off) and holds
// his moving picture too.
void oneVideoEachAfterHandOver(Pair& pair, Artifacts& artifacts)
{
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    const unsigned long aliceWindow = pair.aliceWindow, bobWindow = pair.bobWindow;
    const Desk::Window list = pair.aliceList();
    ASSERT_TRUE(list.id) << "Alice's participant list did not open";
    const QString row = QStringLiteral("RosterListView/@Bob/nameContainer");
    const auto bobHosts = [&] { return pair.participant("ubob").value("role").toString() == "presenter"; };
    for (int attempt = 0; attempt < 3 && !bobHosts(); ++attempt) {
        const std::optional<QRect> at = a.widgetRect(row, 15000);
        if (!at) continue;
        desk.activate(list.id);
        // The pointer is put on Bob's row before the button inside that row is looked for.
        desk.pointerTo(at->center().x(), at->center().y());
        if (!a.clickWidget(desk, row + "/moreBtn", 5000)) continue;
        if (!a.clickWidget(desk, "@Set as host", 5000)) {
            a.closeMenus(desk);
            continue;
        }
        waitUntil(bobHosts, kRecordStepMs / 3);
    }
    ASSERT_TRUE(bobHosts()) << "Bob is no host at the server";
    desk.close(list.id);
    // Bob's new role and the loss of Alice's are waited for separately, as one may show before the
    // other.
    EXPECT_TRUE(
        waitUntil([&] { return !pair.participant("ualice").value("role").toString().contains("presenter"); },
                  kRecordStepMs))
        << "Alice is still a host";
    pair.shoot(artifacts, "bob-hosts");

    // Bob's window shows the gallery the meeting starts in, as he leaves it: both tiles side by side.
    EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(bobWindow) == 2; }, kRecordStepMs))
        << pair.tilesAcross(bobWindow);

    OneVideoRecording his(desk, b, artifacts), hers(desk, a, artifacts);
    // Each is told the other records and stays.
    const auto stay = [&](Client& who, unsigned long window) {
        // The result is not used: if no note appears within 30 s, the loop below finds none and
        // returns true.
        waitUntil(
            [&] {
                for (const Desk::Window& w : desk.windowsOf(who.pid()))
                    if (w.id != window && w.title == QLatin1String("hint")) return true;
                return false;
            },
            kRecordStepMs / 2);
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool told = false;
            for (const Desk::Window& w : desk.windowsOf(who.pid()))
                told = told || (w.id != window && w.title == QLatin1String("hint"));
            if (!told) return true;
            who.clickWidget(desk, "MeetingCloseDialog/btnCancel", 5000);  // "Stay"
            // The condition never holds, so this is a pause of one second before the windows are
            // listed again.
            waitUntil([] { return false; }, 1000);
        }
        return false;
    };
    ASSERT_TRUE(his.start(bobWindow)) << "Bob's recording did not start";
    // The gallery's one video is the host's: his own now, not Alice's any more.
    EXPECT_TRUE(waitUntil([&] { return his.followed() == "ubob"; }, kRecordStepMs / 4))
        << "Bob's recording follows " << his.followed().toStdString();
    EXPECT_TRUE(stay(a, aliceWindow)) << "Alice's note that Bob records stayed";
    ASSERT_TRUE(hers.start(aliceWindow)) << "Alice's recording did not start";
    EXPECT_TRUE(waitUntil([&] { return hers.followed() == "ubob"; }, kRecordStepMs / 4))
        << "Alice's recording follows " << hers.followed().toStdString();
    EXPECT_TRUE(stay(b, bobWindow)) << "Bob's note that Alice records stayed";
    EXPECT_TRUE(waitUntil(
        [&] {
            return a.widgetRect("frameRecording", 0).has_value() &&
                   b.widgetRect("frameRecording", 0).has_value();
        },
        kRecordStepMs))
        << "a title bar does not say that it is recorded";
    // 15 s of sound on both sides keeps the recordings above the 10 s that check() asks for.
    ASSERT_TRUE(
        waitUntil([&] { return his.recordedMs() >= 15000 && hers.recordedMs() >= 15000; }, kRecordStepMs))
        << his.recordedMs() << " / " << hers.recordedMs();
    pair.shoot(artifacts, "both-record");

    // Bob ends the meeting for everyone while both record.
    Desk::Window leave;
    const auto leaveShown = [&] {
        // Reset on each call, so that a dialog that has closed gives id 0 and not the one found
        // before.
        leave = {};
        for (const Desk::Window& w : desk.windowsOf(b.pid()))
            if (w.title == QLatin1String("Exit meeting")) leave = w;
        return leave.id != 0;
    };
    for (int attempt = 0; attempt < 3 && !leaveShown(); ++attempt)
        if (b.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil(leaveShown, kRecordStepMs / 3);
    ASSERT_TRUE(leaveShown()) << "Bob's Exit opened no leave dialog";
    desk.activate(leave.id);
    for (int attempt = 0; attempt < 3 && leaveShown(); ++attempt)
        if (b.clickWidget(desk, "btnFinishMeeting"))
            waitUntil([&] { return !leaveShown(); }, kRecordStepMs / 3);
    EXPECT_TRUE(
        waitUntil([&] { return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0; }, kRecordStepMs))
        << "Bob is not back home";
    EXPECT_TRUE(waitUntil(
        [&] {
            // Boxes can come up at any moment while the meeting closes, so they are answered on
            // each pass before the windows are checked.
            for (const Desk::Window& w : desk.windowsOf(a.pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    a.answerBox(desk, w.title, "btnConfirm");
            return a.meetingWindow(desk) == 0 && a.homeWindow(desk) != 0;
        },
        kRecordStepMs))
        << "Alice is not back home after it ended";
    pair.shoot(artifacts, "ended");

    // Pointers, so that the loop works on the same clients and recordings as above.
    for (auto [who, recording] : {std::pair{&b, &his}, std::pair{&a, &hers}}) {
        SCOPED_TRACE(who->name().toStdString());
        bool cutOff = false;
        const QString mp4 = recording->converted(cutOff);
        ASSERT_FALSE(mp4.isEmpty()) << "no MP4 of the recording";
        EXPECT_FALSE(cutOff) << "the transcoder took the recording for cut off";
        recording->check(mp4);
    }
}

}  // namespace zuv::road
