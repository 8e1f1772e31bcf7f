// A local recording as a host makes one: Alice holds a class (and a meeting) with Bob and starts a
// local recording from her window's bottom bar; Bob is told that she records. Both speak (a tone each)
// and show their cameras, she ends the recording and the class, and the transcoder turns it into
// an MP4 whose duration, pictures and sound are checked by decoding it. And the same recording with
// her program killed half-way: the next start converts what it kept and tells her how much. And
// the same recording with its transcoder killed half-way: the Recordings page says it is not
// converted, and her next start converts all of it; or she deletes it there, its folder goes and
// her next start converts nothing; or, of two recordings of one meeting, she deletes one there and
// her next start converts the other alone. And in full screen the record bar over the video area marks
// the recording in both windows; paused and resumed, her record bar's state and duration follow
// her recorder, and Bob's duration runs for her recording. And her own sound server stalled as
// she starts the recording: the sound keeps step with the pictures. And Bob in full screen as she
// starts recording: once he leaves it, his title bar shows the separators decided meanwhile.
// Screenshots and the decoded pictures go to <build>/test-artifacts/road_local_recording/.

#include "HeldProcess.h"
#include "RoadDriver.h"
#include "RoadMain.h"
#include "RoadRecording.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;  // a client's start
constexpr int kStepMs = 60000;
constexpr int kToneA = kToneAlice;
constexpr int kToneB = kToneBob;

// The RMS a sine at hz carries in the samples (Goertzel).
double rmsAt(const std::vector<qint16>& pcm, double hz)
{
    if (pcm.empty()) return 0;
    double s1 = 0, s2 = 0;
    const double k = 2 * std::cos(2 * M_PI * hz / 48000.0);
    for (qint16 v : pcm) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) * std::sqrt(2.0) / double(pcm.size());
}

// Windows of 40 ms: whole cycles of both tones (20 of 500 Hz, 35 of 875 Hz), and short against
// the jitter buffer's cuts and stretches on a loaded machine, each a jump in the tone's phase that
// a longer window would cancel (a 3 ms cut every 200 ms took a half-second window's share of a
// clean recording from 0.78 to 0.08; this window's stays at 0.98).
constexpr std::size_t kToneWindow = 1920;

// The level of a tone through the sound, a window at a time (the median).
double toneLevel(const std::vector<qint16>& pcm, double hz)
{
    std::vector<double> levels;
    for (std::size_t at = 0; at + kToneWindow <= pcm.size(); at += kToneWindow)
        levels.push_back(rmsAt(std::vector<qint16>(pcm.begin() + at, pcm.begin() + at + kToneWindow), hz));
    if (levels.empty()) return 0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

double rms(const std::vector<qint16>& pcm)
{
    double sum = 0;
    for (qint16 v : pcm) sum += double(v) * v;
    return pcm.empty() ? 0 : std::sqrt(sum / double(pcm.size()));
}

// The share of the sound's energy that lies at the two tones, a window at a time: a tone whose
// level changes over the sound (a gain control settling) keeps its whole energy.
double toneShare(const std::vector<qint16>& pcm, double hzA, double hzB)
{
    double tones = 0, all = 0;
    for (std::size_t at = 0; at + kToneWindow <= pcm.size(); at += kToneWindow) {
        const std::vector<qint16> part(pcm.begin() + at, pcm.begin() + at + kToneWindow);
        const double a = rmsAt(part, hzA), b = rmsAt(part, hzB), r = rms(part);
        tones += a * a + b * b;
        all += r * r;
    }
    return all > 0 ? tones / all : 0;
}


class RecordRoad : public ::testing::Test {
protected:
    Artifacts artifacts{QStringLiteral("road_local_recording/%1")
                            .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))};
    Pair pair{zuv::test::ServiceInfo::shared(), "r", kToneA, kToneB};
    Desk& desk = pair.desk;
    Client& a = pair.a;
    Client& b = pair.b;
    unsigned long aliceWindow = 0, bobWindow = 0;
    bool bobsBarHidden = false;  // Bob sits in full screen: his title bar shows no marks meanwhile
    QString pcm;  // the running recording's sound file
    int segment = 0;  // the running recording's place among the meeting's recordings
    Clock::time_point lastGrowth;  // when pressPause last saw the sound file grow
    // When (wall-clock ms, the recorder's own clock) she asked for a step of the recording and
    // when its effect was seen: the recorder must take the step in between.
    struct Asked {
        qint64 asked = 0, seen = 0;
    };
    Asked startStep, stopStep;
    std::vector<Asked> pauses, resumes;

    // Her Record button's menu (its arrow): "Pause", or "Resume" while paused. The sound file
    // keeps its length (paused) or grows again, and the menu offers the other next time. True
    // when it did.
    bool pressPause(bool pausing)
    {
        const QString entry = pausing ? "@Pause" : "@Resume";
        const auto reads = [&] { return a.widgetState(entry).isEmpty(); };
        bool taken = false;
        Asked step;
        for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
            desk.activate(aliceWindow);
            if (!a.clickWidget(desk, "BottomBar/toolButtonRecord/pushButtonMenu", 5000)) continue;
            if (!a.widgetRect(entry, 5000)) {
                artifacts.save(desk.grab(QRect(0, 0, 1920, 1080)), "no-" + entry.mid(1), "screen");
                desk.key("Escape");
                continue;
            }
            artifacts.save(desk.grab(QRect(0, 0, 1920, 1080)), "menu-" + entry.mid(1), "screen");
            lastGrowth = Clock::now();  // a pause begins no sooner than its click
            if (!step.asked) step.asked = QDateTime::currentMSecsSinceEpoch();  // a slow first may be the one
            taken = a.clickWidget(desk, entry, 2000);
            waitUntil(reads, 5000);
        }
        if (!taken) return false;
        // Paused: the length stands for 4.5 s; going on: it grows. Looked at often, so that the
        // time of the last growth seen (`lastGrowth`) is where the pause began or the recording
        // went on, not where the menu was asked for: under load the two lie seconds apart.
        qint64 last = recordedMs();
        bool still = false, grew = false;
        waitUntil([&] {
            const qint64 now = recordedMs();
            if (now != last) {
                lastGrowth = Clock::now();
                grew = true;
            }
            last = now;
            still = Clock::now() - lastGrowth >= std::chrono::milliseconds(4500);
            return pausing ? still : grew && now > 0;
        }, kStepMs, 100);
        step.seen = QDateTime::currentMSecsSinceEpoch();
        (pausing ? pauses : resumes).push_back(step);
        return pausing ? still : grew;
    }

    bool fullScreen(Client& who, unsigned long window, bool full) { return fullScreenFromMenu(desk, who, window, full); }
    // Whether the record bar's status frame shows the recording mark (`marked`), or shows none.
    bool recordBarMarks(Client& who, bool marked)
    {
        return waitUntil([&] {
            return who.widgetRect("RecordToolbarWidget/frameStatusIcon/iconNewRecording", 0).has_value() == marked;
        }, kStepMs);
    }

    void shoot(const QString& step) { pair.shoot(artifacts, step); }

    // The record bar's recording frame never shows: its state is read as the probe reports it.
    QJsonObject barPart(Client& who, const QString& name)
    {
        return who.widgetState("RecordToolbarWidget/" + name);
    }
    // Whether the record bar's duration moves on (`running`), or stands for 3 s.
    bool barTimeRuns(Client& who, bool running)
    {
        const QString before = barPart(who, "lbTimer").value("text").toString();
        if (running)
            return waitUntil([&] { return barPart(who, "lbTimer").value("text").toString() != before; }, 10000);
        QThread::msleep(3000);
        return barPart(who, "lbTimer").value("text").toString() == before;
    }

    // A class recorded, ended, and its transcoder killed once it has begun writing the MP4, as soon
    // as she is home: the recording waits for its conversion. Its length goes to `recordedS`.
    void recordAndKillTheTranscoder(double& recordedS)
    {
        classOfTwo();
        if (HasFatalFailure()) return;
        aliceStartsRecording();
        if (HasFatalFailure()) return;
        bool begun = false;
        aliceEndsRecordingAndMeeting(false, &recordedS, [&] {
            begun = waitUntil([&] { return !a.filesEndingIn(".mp4.part").isEmpty(); }, kStepMs, 20);
            for (qint64 pid : a.helpersNamed("zuvtranscode")) ::kill(static_cast<pid_t>(pid), SIGKILL);
        });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(begun) << "the transcoder wrote nothing";
        EXPECT_TRUE(waitUntil([&] { return a.helpersNamed("zuvtranscode").empty(); }, kStepMs));
        EXPECT_TRUE(a.filesEndingIn(".mp4").isEmpty()) << "a file begun by the conversion has the recording's name";
        shoot("transcoder-killed");
    }

    qint64 recordedMs() const { return QFileInfo(pcm).size() / kPcmBytesPerMs; }
    // Whether both title bars show their "Recording" mark (`recording`), or neither does; Alice's
    // alone while Bob's bar is hidden.
    bool marked(bool recording)
    {
        return waitUntil([&] {
            return a.widgetRect("frameRecording", 0).has_value() == recording &&
                   (bobsBarHidden || b.widgetRect("frameRecording", 0).has_value() == recording);
        }, kStepMs);
    }
    QStringList recordings() const { return a.filesEndingIn(QStringLiteral("/tmp/audio_stream_%1.pcm").arg(segment)); }
    // Whether both title bars show the separator `name`: "lineA" between the meeting's details and
    // its time, "lineB" before the recording mark.
    bool separatorsShown(const char* name)
    {
        const QString selector = QStringLiteral("TitleBarView/%1").arg(QLatin1String(name));
        return waitUntil([&] { return a.widgetRect(selector, 0).has_value() && b.widgetRect(selector, 0).has_value(); },
                         kStepMs);
    }

    // What her Record button reads: "Record", or "Complete" while she records.
    QString recordText() { return a.widgetState("BottomBar/toolButtonRecord").value("text").toString(); }

    // Both sign in, Alice makes a class and both join it. Bob, a student, joins off stage; she
    // brings him on stage and he starts his camera and microphone.
    void classOfTwo()
    {
        const QString met = pair.meet(true);
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
        aliceWindow = pair.aliceWindow;
        bobWindow = pair.bobWindow;
        const QString staged = pair.bringBobOnStage(artifacts);
        ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
        const int framesBefore = pair.receivedFrom("ubob").value("videoFrames").toInt();
        EXPECT_TRUE(pair.clickBarUntil(b, "toolButtonCamera", [&] {
            return pair.receivedFrom("ubob").value("videoFrames").toInt() >= framesBefore + 30;
        })) << "Bob's pictures do not reach the server";
        EXPECT_TRUE(pair.pressBarButton(b, "toolButtonAudio")) << "Bob's Audio button did not change";
        // Both cameras reach both windows: the strip of tiles at the top of a class shows two.
        for (unsigned long w : {aliceWindow, bobWindow})
            EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w, 80) == 2; }, kStepMs)) << pair.tilesAcross(w, 80);
        shoot("class");
    }

    // Both sign in, Alice makes a meeting and both join it, cameras and microphones on. With a
    // `name` the meeting is booked for her under it at the service, and both join by its number.
    void meetingOfTwo(const QString& name = {})
    {
        const QString met = name.isEmpty() ? pair.meet(false) : bookedMeetingOfTwo(name);
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
        aliceWindow = pair.aliceWindow;
        bobWindow = pair.bobWindow;
        for (unsigned long w : {aliceWindow, bobWindow})
            EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w) == 2; }, kStepMs)) << pair.tilesAcross(w);
        shoot("meeting");
    }

    // `Pair::meet` for a meeting booked for Alice under `name`; "" when both are in.
    QString bookedMeetingOfTwo(const QString& name)
    {
        if (QString why = startAndSignIn(desk, a, b, kStartMs, kStepMs); !why.isEmpty()) return why;
        const QJsonObject booked = QJsonDocument::fromJson(QByteArray::fromStdString(pair.service.controlPost(
            "/meeting/conferences",
            QJsonDocument(QJsonObject{{"host_uid", "ualice"}, {"name", name}, {"app_mode", 1}}).toJson().toStdString())))
                                       .object();
        pair.number = booked.value("conference_id").toString();
        if (pair.number.isEmpty()) return "the service booked no meeting named " + name;
        for (Client* c : {&a, &b}) {
            if (QString why = c->joinByNumber(desk, pair.number, kStepMs); !why.isEmpty()) return why;
            if (QString why = pair.joined(*c); !why.isEmpty()) return why;
        }
        return pair.arrange();
    }

    // Alice's Record opens the menu of recordings; she takes the local one that records every
    // video (a class's only kind, a meeting's second after the one of the main view). Her Record
    // button turns into "Complete", and Bob is told. `nth`: the meeting's how-manieth recording;
    // `asStarting` runs once, right before her click that starts it; `bobStays`: he answers the note
    // at once, else it stays up.
    void aliceStartsRecording(int nth = 0, std::function<void()> asStarting = {}, bool bobStays = true)
    {
        segment = nth;
        startStep = {};
        pauses.clear();
        resumes.clear();
        ASSERT_TRUE(marked(false)) << "a title bar says that it is recorded before it is";
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            desk.activate(aliceWindow);
            if (!a.clickWidget(desk, "BottomBar/toolButtonRecord")) continue;
            // "Local record" opens its submenu; its "Record Every Video" starts the recording.
            if (attempt == 0) startStep.asked = QDateTime::currentMSecsSinceEpoch();  // a slow first may be the one
            const bool offered = a.clickWidget(desk, "@Local record", 5000) && a.widgetRect("@Record Every Video", 5000);
            if (offered && asStarting) std::exchange(asStarting, {})();
            if (!offered || !a.clickWidget(desk, "@Record Every Video", 5000)) {
                artifacts.save(desk.grab(QRect(0, 0, 1920, 1080)), "no-record-menu", "screen");
                a.closeMenus(desk);
                continue;
            }
            started = waitUntil([&] { return !recordings().isEmpty(); }, kStepMs / 3);
            artifacts.save(desk.grab(QRect(0, 0, 1920, 1080)), "record-asked", "screen");
        }
        ASSERT_TRUE(started) << "no local recording started";
        pcm = recordings().first();
        startStep.seen = QDateTime::currentMSecsSinceEpoch();
        EXPECT_TRUE(waitUntil([&] { return recordText() == "Complete"; }, kStepMs))
            << "Alice's Record button reads " << recordText().toStdString();
        shoot("recording");

        // Bob is told that someone records ("Stay" or "Leave meeting"), and stays.
        Desk::Window told;
        auto toldShown = [&] {
            told = {};
            for (const Desk::Window& w : desk.windowsOf(b.pid()))
                if (w.id != bobWindow && w.title == QLatin1String("hint")) told = w;
            return told.id != 0;
        };
        EXPECT_TRUE(waitUntil(toldShown, kStepMs)) << "Bob is not told that Alice records";
        if (told.id) artifacts.save(desk.grab(told.frame), "told-recording", "rb");
        if (!bobStays) return;
        for (int attempt = 0; attempt < 3 && toldShown(); ++attempt) {
            b.clickWidget(desk, "MeetingCloseDialog/btnCancel", 5000);  // "Stay"
            waitUntil([&] { return !toldShown(); }, kStepMs / 3);
        }
        EXPECT_FALSE(toldShown()) << "the note stayed on Bob's screen";
        EXPECT_EQ(b.meetingWindow(desk), bobWindow) << "Bob left the class instead of staying";
        EXPECT_TRUE(marked(true)) << "a title bar does not say that it is recorded";
        // Each hears the other while the recording runs.
        Client::Level heard;
        EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = b.hears(kToneA), kToneA); }, kStepMs))
            << "Bob does not hear Alice: RMS " << heard.rms << ", loudest at " << heard.loudestHz << " Hz";
        std::cout << "Bob hears Alice: RMS " << heard.rms << ", at her tone " << heard.atTone << std::endl;
        EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneB), kToneB); }, kStepMs))
            << "Alice does not hear Bob: RMS " << heard.rms << ", loudest at " << heard.loudestHz << " Hz";
        std::cout << "Alice hears Bob: RMS " << heard.rms << ", at his tone " << heard.atTone << std::endl;
    }

    // What Alice's recorder logged of the recorded video streams: the ids the layout names,
    // the streams it filed and how many pictures it dropped waiting for a key frame, and the
    // transcoder's stream warnings.
    std::string streamsRecorded() const
    {
        std::string out = "\n  the recorder's streams:";
        QMap<QString, int> dropped;
        QDirIterator it(a.root() + "/home/.local/share/ZUVMeeting/log", {"*.log"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.contains("add new stream id") || line.contains("no valid video frames") ||
                    line.contains("breaks its order") || line.contains("RecorderVideoTaps"))
                    out += "\n    " + line.trimmed().right(160).toStdString();
                if (line.contains("[startRecording]")) {
                    out += "\n    the layout names:";
                    const QList<QByteArray> parts = line.split('"');
                    for (qsizetype k = 0; k + 2 < parts.size(); ++k)
                        if (parts[k] == "stream_id") out += QByteArray(" " + parts[k + 2]).toStdString();
                }
                const int at = line.indexOf("GetStreamWritable fail, stream_id: ");
                if (at >= 0) ++dropped[QString::fromUtf8(line.mid(at + 35).split(',').first())];
            }
        }
        for (auto d = dropped.cbegin(); d != dropped.cend(); ++d)
            out += "\n    " + d.key().toStdString() + ": pictures dropped before its key frame: " + std::to_string(d.value());
        return out;
    }

    // The recorder's own times of the segment (its pause file): start, stop and the pauses.
    struct Times {
        qint64 start = -1, stop = -1;
        std::vector<std::pair<qint64, qint64>> pauses;
    };
    Times recorderTimes() const
    {
        Times t;
        QFile f(QFileInfo(pcm).dir().filePath("pauseInfo.bin"));
        if (!f.open(QIODevice::ReadOnly)) return t;
        int at = -1;  // the segment the lines are of
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> kv = line.simplified().split(' ');
            if (kv.size() != 2) continue;
            const qint64 v = kv[1].toLongLong();
            if (kv[0] == "time_start:" && ++at == segment) t.start = v;
            else if (at != segment) continue;
            else if (kv[0] == "time_stop:" && t.stop < 0) t.stop = v;
            else if (kv[0] == "time_pause_start:" && t.stop < 0) t.pauses.push_back({v, -1});
            else if (kv[0] == "time_pause_end:" && t.stop < 0 && !t.pauses.empty()) t.pauses.back().second = v;
        }
        return t;
    }
    // The packets of the sound file (their start words, wall-clock ms) in order.
    std::vector<qint64> packetStarts() const
    {
        std::vector<qint64> starts;
        QFile f(QFileInfo(pcm).dir().filePath(QStringLiteral("audio_info_%1.bin").arg(segment)));
        if (!f.open(QIODevice::ReadOnly)) return starts;
        const QByteArray words = f.readAll();
        for (qsizetype at = 0; at + 8 <= words.size(); at += 24) {
            qint64 w;
            std::memcpy(&w, words.constData() + at, 8);
            starts.push_back(w);
        }
        return starts;
    }
    // The recorder took each step between her asking and its effect being seen; the sound file
    // holds, from each packet's first sound to the pause or stop that ended it, every moment
    // (none lost on a late audio thread). The seconds recorded: the segment less its pauses.
    double checkTimesRecorded()
    {
        const Times t = recorderTimes();
        EXPECT_GE(t.start, startStep.asked) << "the recording began before she asked";
        EXPECT_LE(t.start, startStep.seen) << "the recording began after its file came";
        EXPECT_GE(t.stop, stopStep.asked) << "the recording ended before she asked";
        EXPECT_LE(t.stop, stopStep.seen) << "the recording ended after its file stood still";
        EXPECT_EQ(t.pauses.size(), pauses.size()) << "the recorder's pauses are not hers";
        qint64 recordedMsTotal = t.stop - t.start;
        std::vector<std::pair<qint64, qint64>> periods;  // recorded: start, end
        qint64 from = t.start;
        for (std::size_t k = 0; k < t.pauses.size(); ++k) {
            const auto [begin, end] = t.pauses[k];
            if (k < pauses.size()) {
                EXPECT_GE(begin, pauses[k].asked) << "pause " << k << " began before she asked";
                EXPECT_LE(begin, pauses[k].seen) << "pause " << k << " began after the sound stood still";
            }
            if (k < resumes.size()) {
                EXPECT_GE(end, resumes[k].asked) << "pause " << k << " ended before she asked";
                EXPECT_LE(end, resumes[k].seen) << "pause " << k << " ended after the sound grew again";
            }
            recordedMsTotal -= end - begin;
            periods.push_back({from, begin});
            from = end;
        }
        periods.push_back({from, t.stop});
        const std::vector<qint64> starts = packetStarts();
        qint64 heldMs = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            for (const auto& [begin, end] : periods)
                if (starts[i] >= begin && starts[i] < end)
                    heldMs += std::min(end, i + 1 < starts.size() ? starts[i + 1] : end) - starts[i];
        }
        std::cout << "recorded " << recordedMsTotal << " ms (" << t.pauses.size() << " pauses), sound from its "
                  << starts.size() << " packets' starts " << heldMs << " ms, the sound file " << recordedMs() << " ms"
                  << std::endl;
        RecordProperty("recorded_ms", std::to_string(recordedMsTotal));
        EXPECT_NEAR(double(recordedMs()), double(heldMs), 300.0) << "the sound file does not hold the time recorded";
        return double(recordedMsTotal) / 1000;
    }

    // A note of the transcoder (what a damaged recording kept, where the recording is), not its
    // progress window; none: an empty one.
    // The OK of a note of the transcoder, found through its own probe.
    static constexpr const char* kNoteConfirm = "MessageDialog/btnConfirm";
    Desk::Window transcoderNote()
    {
        for (qint64 pid : a.helpersNamed("zuvtranscode"))
            for (const Desk::Window& w : desk.windowsOf(pid))
                if (w.title != QLatin1String("Alice's class")) return w;
        return {};
    }
    // The MP4 the transcoder made of Alice's recording once it has ended; "" when none came. The
    // test environment has no file manager: the transcoder names the folder in a note, answered
    // here; notes before (what was kept) are the caller's.
    QString converted(bool answerNotes = true)
    {
        QString mp4;
        bool toldWhere = false;
        waitUntil([&] {
            const QStringList found = a.filesEndingIn(".mp4");
            if (const Desk::Window note = transcoderNote(); note.id && !found.isEmpty() && answerNotes) {
                toldWhere = true;
                artifacts.save(desk.grab(note.frame), "transcoder-where", "ra");
                a.clickWidget(desk, kNoteConfirm, 2000, "zuvtranscode");
            }
            if (found.isEmpty() || !a.helpersNamed("zuvtranscode").empty()) return false;
            mp4 = found.first();
            return true;
        }, kStepMs * 2);
        // The note may come and go between two looks on a loaded machine: then the transcoder's
        // log of this conversion says it named the folder for want of a file manager.
        if (!mp4.isEmpty() && !toldWhere) {
            const QDateTime made = QFileInfo(mp4).lastModified().addSecs(-2);
            QDirIterator logs(a.root() + "/home/.local/share/ZUVMeeting/log/Transcode", {"zuvtranscode.log"},
                              QDir::Files, QDirIterator::Subdirectories);
            while (logs.hasNext() && !toldWhere) {
                QFile log(logs.next());
                toldWhere = QFileInfo(log).lastModified() >= made && log.open(QIODevice::ReadOnly) &&
                            log.readAll().contains("no file manager for folders");
            }
        }
        EXPECT_TRUE(mp4.isEmpty() || toldWhere) << "the transcoder did not say where the recording is";
        return mp4;
    }

    // What a player shows and plays of the recording: its length, both cameras' pictures live in
    // the pictures at a quarter, half and three quarters of it, and both tones at their pitch.
    void checkRecording(const QString& file, double expectS)
    {
        const Mp4 mp4{file};
        const double seconds = mp4.seconds();
        std::cout << file.toStdString() << ": " << seconds << " s, " << expectS << " s recorded" << std::endl;
        RecordProperty("mp4_seconds", std::to_string(seconds));
        EXPECT_NEAR(seconds, expectS, 0.5);
        std::vector<std::vector<QRect>> seen;
        std::vector<QImage> pictures;
        for (int quarter = 1; quarter <= 3; ++quarter) {
            pictures.push_back(mp4.pictureAt(seconds * quarter / 4, QStringLiteral("%1/decoded-%2.png").arg(artifacts.folder()).arg(quarter)));
            seen.push_back(cameraPictures(pictures.back()));
            EXPECT_EQ(seen.back().size(), 2u) << "camera pictures at " << quarter << "/4 of the recording"
                                              << (seen.back().size() < 2 ? streamsRecorded() : std::string());
            for (const QRect& r : seen.back())
                std::cout << "  picture at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << std::endl;
        }
        // Each picture moves (the camera's bar): the same block differs between two of the looks.
        if (seen.front().size() == 2 && seen.back().size() == 2) {
            for (const QRect& block : seen.front())
                EXPECT_FALSE(stillIn(pictures, block)) << "a still picture";
        }
        const std::vector<qint16> sound = mp4.sound(seconds / 4, seconds * 3 / 4);
        const double all = rms(sound), atA = toneLevel(sound, kToneA), atB = toneLevel(sound, kToneB);
        const double share = toneShare(sound, kToneA, kToneB);
        std::cout << "sound: RMS " << all << ", at " << kToneA << " Hz " << atA << ", at " << kToneB << " Hz " << atB
                  << ", the tones' share " << share << std::endl;
        RecordProperty("mp4_sound", std::to_string(all) + " " + std::to_string(atA) + " " + std::to_string(atB));
        // Her microphone is recorded as it comes, his sound as her speaker plays it (far lower).
        EXPECT_GT(atA, 1000) << "Alice's tone is not in the recording";
        EXPECT_GT(atB, 100) << "Bob's tone is not in the recording";
        EXPECT_GT(share, 0.5) << "the two tones are not most of what was recorded";
    }

    // She ends the recording with the same button, which reads "Complete": the sound file stops
    // growing, the button reads "Record" again and the title bars lose their mark. Then she ends
    // the meeting or class for everyone (the last button of her leave dialog); Bob is told, both
    // are home, and the transcoder makes the MP4 on her leaving, whose length, pictures and
    // tones are checked.
    // Without `convert` the conversion is the caller's; `recorded` gets the seconds recorded;
    // `onceHome` runs as soon as Alice is home, while her transcoder converts.
    void aliceEndsRecordingAndMeeting(bool convert = true, double* recorded = nullptr,
                                      const std::function<void()>& onceHome = {})
    {
        double recordedS = 0;
        aliceEndsRecording(&recordedS);
        if (HasFatalFailure()) return;
        aliceEndsMeeting(onceHome);
        if (HasFatalFailure()) return;
        if (recorded) *recorded = recordedS;
        if (!convert) return;

        const QString mp4 = converted();
        ASSERT_FALSE(mp4.isEmpty()) << "no MP4 of the recording";
        checkRecording(mp4, recordedS);
    }

    // Her "Complete" once 20 s are recorded; the seconds recorded go to `recordedS`.
    void aliceEndsRecording(double* recordedS)
    {
        ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 20000; }, kStepMs)) << recordedMs();
        stopStep.asked = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(a.clickWidget(desk, "BottomBar/toolButtonRecord")) << "Alice's Record button is not on her bar";
        qint64 last = -1;
        ASSERT_TRUE(waitUntil([&] {
            const qint64 now = recordedMs();
            const bool still = now == last;
            last = now;
            return still;
        }, kStepMs, 1500)) << "the recording goes on";
        // The recorder has written its times once the stop is done (its button reads "Record").
        EXPECT_TRUE(waitUntil([&] { return recordText() == "Record"; }, kStepMs))
            << "Alice's button reads " << recordText().toStdString();
        EXPECT_TRUE(marked(false)) << "a title bar still says that it is recorded";
        stopStep.seen = QDateTime::currentMSecsSinceEpoch();
        *recordedS = checkTimesRecorded();
        shoot(segment == 0 ? QStringLiteral("recording-ended") : QStringLiteral("recording-%1-ended").arg(segment));
    }

    void aliceEndsMeeting(const std::function<void()>& onceHome)
    {
        Desk::Window leave;
        auto leaveShown = [&] {
            leave = {};
            for (const Desk::Window& w : desk.windowsOf(a.pid()))
                if (w.title == QLatin1String("Exit class") || w.title == QLatin1String("Exit meeting")) leave = w;
            return leave.id != 0;
        };
        for (int attempt = 0; attempt < 3 && !leaveShown(); ++attempt) {
            if (a.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil(leaveShown, kStepMs / 3);
        }
        ASSERT_TRUE(leaveShown()) << "Alice's Exit opened no leave dialog";
        desk.activate(leave.id);
        artifacts.save(desk.grab(leave.frame), "leave-dialog", "ra");
        for (int attempt = 0; attempt < 3 && leaveShown(); ++attempt) {
            if (a.clickWidget(desk, "btnFinishMeeting")) waitUntil([&] { return !leaveShown(); }, kStepMs / 3);
        }
        EXPECT_TRUE(waitUntil([&] { return a.meetingWindow(desk) == 0 && a.homeWindow(desk) != 0; }, kStepMs))
            << "Alice is not back home";
        if (onceHome) onceHome();
        EXPECT_TRUE(waitUntil([&] {
            for (const Desk::Window& w : desk.windowsOf(b.pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    b.answerBox(desk, w.title, "btnConfirm");
            return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0;
        }, kStepMs)) << "Bob is not back home after it ended";
        shoot("ended");
    }
};

TEST_F(RecordRoad, AClassRecordedLocallyConvertsToWhatWasSaidAndShown)
{
    classOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    aliceEndsRecordingAndMeeting();
}

// The same from a meeting's bottom bar: everyone is on stage from the start.
TEST_F(RecordRoad, AMeetingRecordedLocallyConvertsToWhatWasSaidAndShown)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    aliceEndsRecordingAndMeeting();
}

// A meeting whose name is ".." (a folder's name to the transcoder): its recording still converts.
TEST_F(RecordRoad, AMeetingNamedTwoDotsRecordedLocallyConvertsToWhatWasSaidAndShown)
{
    meetingOfTwo("..");
    if (HasFatalFailure()) return;
    // Both title bars name it so.
    for (Client* c : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return c->widgetState("TitleBarView/toolButtonDetail").value("text") == ".."; }, kStepMs))
            << c->name().toStdString() << "'s title bar names the meeting "
            << c->widgetState("TitleBarView/toolButtonDetail").value("text").toString().toStdString();
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    aliceEndsRecordingAndMeeting();
}

// Alice's publication is lost at the service while she records (its path held until consent
// lapses): her client publishes her camera again, and the recording goes on showing it, and Bob's,
// after the new publication as before; Bob's window shows her picture again.
TEST_F(RecordRoad, AMeetingRecordingKeepsHerCameraAcrossHerLostPublication)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    const QString lost = zuv::road::loseThePublication(pair.service, [&] { return pair.room(); }, "ualice");
    ASSERT_TRUE(lost.isEmpty()) << lost.toStdString();
    const qint64 againAtMs = recordedMs();
    shoot("published-again");
    for (unsigned long w : {aliceWindow, bobWindow})
        EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w) == 2; }, kStepMs)) << pair.tilesAcross(w);
    // Recorded on for as long again, so that the last of the pictures checked (at three quarters)
    // lies after the new publication.
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= againAtMs * 2 + 4000; }, 120000)) << recordedMs();
    aliceEndsRecordingAndMeeting();
}

// Paused on her record bar, a meeting's local recording keeps nothing of the pause: the sound
// file stands still until she resumes, and the MP4 is as long as what was recorded, with both
// pictures and both tones.
// Her link to the meeting is reset while she records: her client takes the meeting up again on a
// new link and her media flows again. The recorder's sound file holds her tone whole from then on:
// not one tenth of a second of it is silence (silence is what the recorder writes for sound that
// did not come).
TEST_F(RecordRoad, AMeetingRecordingKeepsItsSoundWholeAfterHerLinkIsTakenUpAgain)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 5000; }, kStepMs)) << recordedMs();
    const zuv::test::ServiceInfo& service = pair.service;
    const auto herLink = [&] { return pair.linkOf("ualice"); };
    const QString sid = herLink();
    ASSERT_FALSE(sid.isEmpty()) << service.controlGet("/conference/sessions");
    service.controlPost("/conference/fault", QStringLiteral("{\"kind\":\"reset\",\"sid\":\"%1\"}").arg(sid).toStdString());
    ASSERT_TRUE(waitUntil([&] { const QString now = herLink(); return !now.isEmpty() && now != sid; }, kStepMs))
        << "Alice's client did not take the meeting up again\n" << service.controlGet("/conference/sessions");
    const int frames = pair.receivedFrom("ualice").value("videoFrames").toInt();
    EXPECT_TRUE(waitUntil([&] { return pair.receivedFrom("ualice").value("videoFrames").toInt() >= frames + 30; }, kStepMs))
        << "her pictures do not reach the service again";
    for (unsigned long w : {aliceWindow, bobWindow})
        EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w) == 2; }, kStepMs)) << pair.tilesAcross(w);
    shoot("link-taken-up-again");
    const qint64 fromMs = recordedMs();
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= fromMs + 25000; }, 2 * kStepMs)) << recordedMs();
    {
        QFile f(pcm);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pcm.toStdString();
        ASSERT_TRUE(f.seek(fromMs * kPcmBytesPerMs));
        const QByteArray bytes = f.read(25000 * kPcmBytesPerMs);
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
        const std::size_t count = static_cast<std::size_t>(bytes.size()) / 2, window = 4800;  // 100 ms
        std::vector<double> silentAtS;
        for (std::size_t at = 0; at + window <= count; at += window)
            if (std::all_of(samples + at, samples + at + window, [](qint16 v) { return v == 0; }))
                silentAtS.push_back(double(fromMs) / 1000 + double(at) / 48000);
        EXPECT_TRUE(silentAtS.empty()) << silentAtS.size() << " tenths of a second of silence after the link came back, "
                                       << "from " << (silentAtS.empty() ? 0 : silentAtS.front()) << " s of the sound file";
    }
    aliceEndsRecordingAndMeeting();
}

// Bob shares his screen and stops before Alice records: her recording shows both cameras, moving.
TEST_F(RecordRoad, AMeetingRecordedAfterAShareShowsBothCameras)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shareFromPicker(pair, b, artifacts));
    ASSERT_TRUE(clickOnToolbar(pair, b, artifacts, "stopShareBtn"));
    EXPECT_TRUE(waitUntil([&] { return screenStatus(pair).isEmpty(); }, kStepMs)) << compact(pair.room());
    EXPECT_TRUE(waitUntil([&] { return b.meetingWindow(desk) == bobWindow; }, kStepMs)) << "Bob's meeting window";
    for (unsigned long w : {aliceWindow, bobWindow})
        EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w) == 2; }, kStepMs)) << pair.tilesAcross(w);
    shoot("share-ended");
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    aliceEndsRecordingAndMeeting();
}

// Bob leaves and joins again before Alice records: her recording shows both cameras, moving.
TEST_F(RecordRoad, AMeetingRecordedAfterBobJoinedAgainShowsBothCameras)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(leaveByClosing(desk, b, bobWindow, kStepMs)) << "Bob is not home";
    ASSERT_TRUE(waitUntil([&] { return pair.room().value("connected").toArray().size() == 1; }, kStepMs))
        << compact(pair.room());
    const QString asked = b.joinByNumber(desk, pair.number, kStepMs);
    ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
    const QString in = pair.joined(b);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    const QString placed = pair.arrange();
    ASSERT_TRUE(placed.isEmpty()) << placed.toStdString();
    aliceWindow = pair.aliceWindow;
    bobWindow = pair.bobWindow;
    for (unsigned long w : {aliceWindow, bobWindow})
        EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(w) == 2; }, kStepMs)) << pair.tilesAcross(w);
    shoot("bob-joined-again");
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    aliceEndsRecordingAndMeeting();
}

// The service holds Alice's publication (its path dies, as on a network that went away) and refuses
// her publishing again until her client gives sending up ("could not be sent again"): her camera goes
// on, and the recording shows it moving, and Bob's, to its end, as before the publication was lost.
TEST_F(RecordRoad, AMeetingRecordingKeepsHerCameraAfterSendingItIsGivenUp)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 5000; }, kStepMs)) << recordedMs();
    const zuv::test::ServiceInfo& service = pair.service;
    const QString bobs = publicationOf(service, pair.room(), "ubob");
    ASSERT_FALSE(bobs.isEmpty()) << service.controlGet("/conference/media");
    // Every held path is let go whatever the test does.
    struct Holds {
        const zuv::test::ServiceInfo& service;
        QStringList held;
        ~Holds()
        {
            for (const QString& id : held)
                service.controlPost("/conference/media/hold",
                                    QStringLiteral("{\"session\":\"%1\",\"on\":false}").arg(id).toStdString());
        }
    } holds{service, {}};
    // Only Alice's: a publication Bob makes again on a loaded machine is his to keep, and the roads
    // beside this one publish on the same service.
    QString alice;
    for (const QJsonValue& p : pair.room().value("participants").toArray())
        if (p.toObject().value("user").toString() == "ualice") alice = p.toObject().value("id").toString();
    ASSERT_FALSE(alice.isEmpty()) << "Alice is not in the room";
    // Her next three publications are refused: the last try of the one that follows the lost path.
    service.controlPost("/conference/ack",
                        QStringLiteral(R"({"event":"publish","policy":{"kind":"error","text":"refused"},"times":3,)"
                                       R"("participantId":"%1"})")
                            .arg(alice)
                            .toStdString());
    const QString givenUp = QStringLiteral(
        "@Your camera and microphone could not be sent again. Others see your avatar; the meeting goes on.");
    const bool told = waitUntil([&] {
        const QJsonObject media =
            QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/media"))).object();
        for (const QJsonValue& v : media.value("sessions").toArray()) {
            const QString id = v.toObject().value("id").toString();
            if (v.toObject().value("kind") != "publish" || id == bobs || holds.held.contains(id) ||
                v.toObject().value("participantId").toString() != alice)
                continue;
            const QString held = QString::fromStdString(service.controlPost(
                "/conference/media/hold", QStringLiteral("{\"session\":\"%1\"}").arg(id).toStdString()));
            if (held.contains("\"held\":true")) holds.held << id;
        }
        return a.widgetRect(givenUp, 0).has_value();
    }, 5 * kStepMs, 300);
    ASSERT_TRUE(told) << "Alice was not told her camera and microphone could not be sent again; held "
                      << holds.held.join(", ").toStdString();
    shoot("sending-given-up");
    std::cout << "given up after " << holds.held.size() << " lost publications, at " << recordedMs() << " ms recorded"
              << std::endl;
    // Recorded on for as long again, so that the half and three quarters lie after the give-up.
    const qint64 givenUpAtMs = recordedMs();
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= givenUpAtMs * 2 + 4000; }, 2 * kStepMs)) << recordedMs();
    aliceEndsRecordingAndMeeting();
}

TEST_F(RecordRoad, AMeetingRecordingPausedAndResumedOnTheRecordBarLeavesThePauseOut)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 8000; }, kStepMs)) << recordedMs();
    // Her record bar shows her recording with its duration running; Bob's shows that the meeting
    // is recorded, its duration running too, without her pause and end.
    EXPECT_EQ(barPart(a, "lbRecording").value("text").toString(), "Recording");
    EXPECT_FALSE(barPart(a, "btnPauseRecord").value("checked").toBool());
    EXPECT_TRUE(barTimeRuns(a, true)) << "her record bar's duration stands";
    EXPECT_EQ(barPart(b, "lbRecording").value("text").toString(), "Recording");
    EXPECT_TRUE(barTimeRuns(b, true)) << "Bob's record bar's duration stands";
    ASSERT_TRUE(pressPause(true)) << "the recording did not pause";
    EXPECT_TRUE(a.widgetRect("frameRecording/@Recording paused", kStepMs)) << "her title bar does not say it is paused";
    EXPECT_TRUE(waitUntil([&] { return barPart(a, "lbRecording").value("text").toString() == "Recording paused"; },
                          kStepMs)) << "her record bar does not say it is paused";
    EXPECT_TRUE(barPart(a, "btnPauseRecord").value("checked").toBool()) << "her record bar's pause is not down";
    EXPECT_TRUE(barTimeRuns(a, false)) << "her record bar's duration runs through the pause";
    EXPECT_EQ(barPart(b, "lbRecording").value("text").toString(), "Recording") << "the pause is her recorder's own";
    shoot("paused");
    ASSERT_TRUE(pressPause(false)) << "the recording did not go on";
    EXPECT_TRUE(a.widgetRect("frameRecording/@Recording", kStepMs)) << "her title bar does not say it records again";
    EXPECT_TRUE(waitUntil([&] { return barPart(a, "lbRecording").value("text").toString() == "Recording"; }, kStepMs))
        << "her record bar does not say it records again";
    EXPECT_FALSE(barPart(a, "btnPauseRecord").value("checked").toBool()) << "her record bar's pause stays down";
    EXPECT_TRUE(barTimeRuns(a, true)) << "her record bar's duration does not go on";
    EXPECT_TRUE(marked(true)) << "a title bar no longer says that it is recorded";
    aliceEndsRecordingAndMeeting();
}

// The record bar over the video area in full screen: her status frame shows the recording mark
// while she records, and so does Bob's, for her recording; its pin button lets go of a tile she
// pinned. Its recording frame (pause, end) never shows. Out of full screen the frame goes; the
// recording goes on and converts whole. The title bars' separators, decided while a bar is
// hidden (before the start, in full screen), show with the bar.
TEST_F(RecordRoad, TheRecordBarInFullScreenMarksTheRecordingInBothWindows)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(separatorsShown("lineA")) << "a title bar shows no separator between the meeting's details and its time";
    EXPECT_FALSE(a.widgetRect("RecordToolbarWidget/frameStatusIcon", 0)) << "her record bar's status shows outside full screen";
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(separatorsShown("lineB")) << "a title bar shows no separator before its recording mark";

    ASSERT_TRUE(fullScreen(a, aliceWindow, true)) << "Alice's window is not in full screen";
    EXPECT_TRUE(recordBarMarks(a, true)) << "her record bar does not mark her recording";
    EXPECT_FALSE(a.widgetRect("RecordToolbarWidget/bgFrame", 0)) << "the record bar's recording frame shows";
    shoot("alice-full-screen");
    // Bob's tile pinned in her large view: the record bar offers to let go, and does.
    // Clicked again should the click have gone to where the tile was while the full screen's
    // layout still settled (the large view may name Bob before any pin: he is the one remote).
    ASSERT_TRUE(a.clickWidget(desk, "VideoContainer@Bob", kStepMs)) << "no tile named Bob in her window";
    for (int attempt = 0; attempt < 2 && !a.widgetRect("RecordToolbarWidget/toolButtonVideoPin", kStepMs / 3); ++attempt)
        a.clickWidget(desk, "VideoContainer@Bob", kStepMs);
    EXPECT_TRUE(a.widgetRect("RecordToolbarWidget/toolButtonVideoPin", kStepMs / 3)) << "the record bar offers no unpin";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("ShareContainer").value("accessibleName").toString() == "Bob"; },
                          kStepMs)) << "her large view names " << a.widgetState("ShareContainer").value("accessibleName").toString().toStdString();
    shoot("alice-pinned");
    for (int attempt = 0; attempt < 3 && a.widgetRect("RecordToolbarWidget/toolButtonVideoPin", 0); ++attempt)
        if (a.clickWidget(desk, "RecordToolbarWidget/toolButtonVideoPin", 5000))
            waitUntil([&] { return !a.widgetRect("RecordToolbarWidget/toolButtonVideoPin", 0); }, 10000);
    EXPECT_FALSE(a.widgetRect("RecordToolbarWidget/toolButtonVideoPin", 0)) << "the record bar's unpin stays";
    ASSERT_TRUE(fullScreen(a, aliceWindow, false)) << "Escape did not end her full screen";
    EXPECT_TRUE(waitUntil([&] { return !a.widgetRect("RecordToolbarWidget/frameStatusIcon", 0); }, kStepMs))
        << "her record bar's status stays out of full screen";

    ASSERT_TRUE(fullScreen(b, bobWindow, true)) << "Bob's window is not in full screen";
    EXPECT_TRUE(recordBarMarks(b, true)) << "Bob's record bar does not mark her recording";
    shoot("bob-full-screen");
    ASSERT_TRUE(fullScreen(b, bobWindow, false)) << "Escape did not end his full screen";
    EXPECT_TRUE(marked(true)) << "a title bar no longer says that it is recorded";
    EXPECT_TRUE(separatorsShown("lineA")) << "after full screen a title bar lost its separator before the time";
    EXPECT_TRUE(separatorsShown("lineB")) << "after full screen a title bar lost its separator before the recording mark";
    aliceEndsRecordingAndMeeting();
}

// Bob sits in full screen as she starts recording: his title bar is hidden while its separators
// are decided (the recording mark's own too), and shows them, with the mark, once he leaves full
// screen; hers shows them all along.
TEST_F(RecordRoad, SeparatorsDecidedWhileBobIsInFullScreenShowAsHeLeavesIt)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(separatorsShown("lineA")) << "a title bar shows no separator between the meeting's details and its time";
    ASSERT_TRUE(fullScreen(b, bobWindow, true)) << "Bob's window is not in full screen";
    EXPECT_FALSE(b.widgetRect("TitleBarView", 0)) << "Bob's title bar shows in a meeting's full screen";
    bobsBarHidden = true;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    // He has learnt of her recording while his bar was hidden.
    EXPECT_TRUE(recordBarMarks(b, true)) << "Bob's record bar does not mark her recording";
    EXPECT_FALSE(b.widgetRect("TitleBarView", 0)) << "Bob's title bar came back in full screen";
    shoot("bob-full-screen");
    ASSERT_TRUE(fullScreen(b, bobWindow, false)) << "Escape did not end his full screen";
    bobsBarHidden = false;
    EXPECT_TRUE(marked(true)) << "a title bar does not say that it is recorded";
    EXPECT_TRUE(separatorsShown("lineA")) << "a title bar lost its separator before the time";
    EXPECT_TRUE(separatorsShown("lineB")) << "a title bar shows no separator before its recording mark";
    shoot("bob-back");
    aliceEndsRecordingAndMeeting();
}

// Her sound server stalls right as she starts a meeting's recording (stopped, and let go 7 s
// later): what waited in it comes at once and is no part of the sound. The MP4's sound runs to its
// end, as long as its pictures and the time recorded; the stall is silence and her tone begins as
// it ends; and a gap cut into her tone after the stall lies where her recorder's clock puts it,
// not later by what had waited.
TEST_F(RecordRoad, ARecordingStartedInASoundStallKeepsItsSoundWithThePictures)
{
    constexpr int kStallMs = 7000, kGapMs = 1500;
    meetingOfTwo();
    if (HasFatalFailure()) return;
    // Her own server, which her client alone uses: the environment's serves the tests beside this one.
    const qint64 server = a.soundServerProcess();
    ASSERT_GT(server, 0) << "Alice's client has no sound server of its own";
    // Held still as a stalled feed is and let go kStallMs later, whatever the road does meanwhile:
    // her client may wait on it.
    std::unique_ptr<zuv::test::HeldProcess> stall;
    aliceStartsRecording(0, [&] {
        stall = std::make_unique<zuv::test::HeldProcess>(static_cast<pid_t>(server), std::chrono::milliseconds(kStallMs));
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(stall) << "her recording started without the stall";
    stall->waitReleased();
    const auto msOf = [](zuv::test::HeldProcess::Clock::time_point t) {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    };
    const qint64 stoppedAtMs = msOf(stall->heldAt());
    const qint64 resumedAtMs = msOf(stall->releasedAt());
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 4000; }, kStepMs)) << recordedMs();
    const qint64 gapAskedMs = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(a.speak(QString()));
    const qint64 gapFromMs = QDateTime::currentMSecsSinceEpoch();
    QThread::msleep(kGapMs);
    ASSERT_FALSE(a.pactl({"load-module", "module-sine", "sink=road_tone", QStringLiteral("frequency=%1").arg(kToneA)})
                     .isEmpty())
        << "her tone did not come back";
    const qint64 gapToMs = QDateTime::currentMSecsSinceEpoch();
    // Recorded on past the gap, so that its end is in the sound too.
    const qint64 afterGapMs = recordedMs() + 3000;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= afterGapMs; }, kStepMs)) << recordedMs();

    double recordedS = 0;
    aliceEndsRecording(&recordedS);
    if (HasFatalFailure()) return;
    const Times times = recorderTimes();  // read before the conversion takes the recorder's files
    EXPECT_TRUE(times.start > stoppedAtMs && times.start < resumedAtMs)
        << "the recording did not start in the stall: " << times.start - stoppedAtMs << " ms after it began";
    aliceEndsMeeting({});
    if (HasFatalFailure()) return;
    const QString file = converted();
    ASSERT_FALSE(file.isEmpty()) << "no MP4 of the recording";
    checkRecording(file, recordedS);

    const Mp4 mp4{file};
    const double pictureS = mp4.trackSeconds("v:0"), soundS = mp4.trackSeconds("a:0");
    std::cout << "tracks: pictures " << pictureS << " s, sound " << soundS << " s, " << recordedS << " s recorded"
              << std::endl;
    EXPECT_NEAR(soundS, pictureS, 0.3) << "the sound does not run to the end of the pictures";
    EXPECT_NEAR(soundS, recordedS, 0.3) << "the sound does not hold the time recorded";
    // Where a wall-clock moment lies in the MP4: its time since the recording's start.
    const auto inMp4 = [&](qint64 ms) { return double(ms - times.start) / 1000; };
    const std::vector<qint16> sound = mp4.sound(0, mp4.seconds());
    const double windowS = double(kToneWindow) / 48000;
    std::vector<double> tone;  // her tone's level, a window at a time
    for (std::size_t at = 0; at + kToneWindow <= sound.size(); at += kToneWindow)
        tone.push_back(rmsAt(std::vector<qint16>(sound.begin() + at, sound.begin() + at + kToneWindow), kToneA));
    constexpr double kHeard = 300;
    const auto onset = std::find_if(tone.begin(), tone.end(), [&](double l) { return l > kHeard; });
    ASSERT_NE(onset, tone.end()) << "her tone is nowhere in the recording";
    // The gap: the first five windows running without her tone after it began.
    auto gap = onset;
    while (gap != tone.end() && !(std::distance(gap, tone.end()) >= 5 &&
                                  std::all_of(gap, gap + 5, [&](double l) { return l <= kHeard; })))
        ++gap;
    ASSERT_NE(gap, tone.end()) << "the gap in her tone is not in the recording";
    const auto back = std::find_if(gap, tone.end(), [&](double l) { return l > kHeard; });
    const double onsetS = double(onset - tone.begin()) * windowS, gapS = double(gap - tone.begin()) * windowS,
                 backS = double(back - tone.begin()) * windowS;
    std::cout << "stall " << inMp4(stoppedAtMs) << " to " << inMp4(resumedAtMs) << " s, her tone from " << onsetS
              << " s; gap cut " << inMp4(gapAskedMs) << "-" << inMp4(gapFromMs) << " to " << inMp4(gapToMs)
              << " s, heard " << gapS << " to " << backS << " s" << std::endl;
    const std::vector<qint16> stalled(sound.begin(),
                                      sound.begin() + std::clamp<std::ptrdiff_t>(std::ptrdiff_t((inMp4(resumedAtMs) - 0.2) * 48000),
                                                                                 0, std::ptrdiff_t(sound.size())));
    EXPECT_LT(rms(stalled), 100) << "the stall is not silence";
    EXPECT_GE(onsetS, inMp4(resumedAtMs) - 0.2) << "her tone begins before the stall ended";
    EXPECT_LE(onsetS, inMp4(resumedAtMs) + 1.0) << "her tone comes back late after the stall";
    EXPECT_GE(gapS, inMp4(gapAskedMs) - 0.1) << "the gap lies early: the sound runs ahead of the pictures";
    EXPECT_LE(gapS, inMp4(gapFromMs) + 0.4) << "the gap lies late: what waited in the stall is in the sound";
}

TEST_F(RecordRoad, ARecordingKilledWithItsProgramIsConvertedAtTheNextStart)
{
    classOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 12000; }, kStepMs)) << recordedMs();
    a.kill();
    ASSERT_FALSE(a.running());
    const double keptS = double(recordedMs()) / 1000;
    EXPECT_TRUE(a.filesEndingIn(".mp4").isEmpty()) << "converted before the next start";
    shoot("alice-killed");

    // Her next start finds the recording and converts it; the transcoder says how much it kept.
    ASSERT_TRUE(a.start());
    Desk::Window told;
    auto toldShown = [&] { return (told = transcoderNote()).id != 0; };
    EXPECT_TRUE(waitUntil(toldShown, kStartMs)) << "the transcoder did not say what it kept";
    if (told.id) {
        std::cout << "the transcoder's note: " << told.title.toStdString() << std::endl;
        desk.activate(told.id);
        artifacts.save(desk.grab(told.frame), "transcoder-kept", "ra");
        EXPECT_TRUE(a.clickWidget(desk, kNoteConfirm, 5000, "zuvtranscode")) << "the transcoder's note has no OK";
        waitUntil([&] { return !toldShown() || transcoderNote().id != told.id; }, kStepMs / 3);
    }
    const QString mp4 = converted();
    ASSERT_FALSE(mp4.isEmpty()) << "no MP4 of the killed recording";
    checkRecording(mp4, keptS);
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0; }, kStartMs)) << "Alice's client shows no home page";
}

// SIGTERM while she records (her session ends): the quit stops the recorder, which closes its
// files before the program goes, and her next start converts all of it.
TEST_F(RecordRoad, ARecordingEndedWithItsProgramBySigtermIsConvertedWholeAtTheNextStart)
{
    classOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 12000; }, kStepMs)) << recordedMs();
    const double recordedS = double(recordedMs()) / 1000;
    ASSERT_TRUE(a.stop()) << "it did not end on SIGTERM";
    EXPECT_EQ(a.exitCode(), 0);
    // The recorder's own last line, not its video writer's.
    EXPECT_TRUE(a.log("webrtc").contains(QRegularExpression("(?<!VideoRecorder::)Stop: leave")))
        << "the recorder was cut, not stopped";
    EXPECT_TRUE(a.filesEndingIn(".mp4").isEmpty()) << "converted before the next start";

    ASSERT_TRUE(a.start());
    const QString mp4 = converted();
    ASSERT_FALSE(mp4.isEmpty()) << "the next start did not convert the recording";
    checkRecording(mp4, recordedS);
}

TEST_F(RecordRoad, ARecordingWhoseTranscoderIsKilledIsConvertedWholeAtTheNextStart)
{
    double recordedS = 0;
    recordAndKillTheTranscoder(recordedS);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(a.clickElement(desk, "a[data-route=recordings]"));
    EXPECT_TRUE(a.pageShows("document.getElementById('rec-body').textContent.includes('not converted')", kStepMs))
        << "the Recordings page does not say the recording is not converted";
    shoot("recordings-not-converted");

    ASSERT_TRUE(a.stop());
    ASSERT_TRUE(a.start());
    const QString mp4 = converted();
    ASSERT_FALSE(mp4.isEmpty()) << "the next start did not convert the recording";
    checkRecording(mp4, recordedS);
}

// Deleted from the Recordings page while its conversion is still to do (its transcoder was killed
// half-way), a recording goes whole: its folder with the temporary files and the begun MP4, and
// its row; her next start converts nothing and tells her of no recording.
TEST_F(RecordRoad, ARecordingDeletedBeforeItsConversionGoesWholeAndIsNeverConverted)
{
    double recordedS = 0;
    recordAndKillTheTranscoder(recordedS);
    if (HasFatalFailure()) return;
    const QStringList parts = a.filesEndingIn(".mp4.part");
    ASSERT_FALSE(parts.isEmpty());
    const QString folder = QFileInfo(parts.first()).absolutePath();
    ASSERT_TRUE(QFileInfo(folder + "/tmp").isDir()) << folder.toStdString();

    ASSERT_TRUE(a.clickElement(desk, "a[data-route=recordings]"));
    ASSERT_TRUE(a.pageShows("document.getElementById('rec-body').textContent.includes('not converted')", kStepMs))
        << "the Recordings page does not list the recording";
    // Its row's Delete, and OK in the page's question.
    const QString rows = "document.getElementById('rec-body').children.length";
    QString question;  // the title of the page's question, which is the program's
    for (int attempt = 0; attempt < 3 && a.page().read(rows).toInt() > 0; ++attempt) {
        if (!a.widgetRect("@OK", 0)) a.clickElement(desk, "#rec-body tr:first-child td.actions button:last-child");
        if (a.widgetRect("@OK", 10000)) question = a.widgetState("@OK").value("windowTitle").toString();
        if (a.clickWidget(desk, "@OK", 10000)) a.pageShows(rows + " === 0", 10000);
    }
    EXPECT_EQ(a.page().read(rows).toInt(), 0) << "the row stays";
    EXPECT_EQ(question.toStdString(), "ZUVMeeting");
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }, 10000)) << "the recording's folder stays";
    shoot("recording-deleted");

    ASSERT_TRUE(a.stop());
    ASSERT_TRUE(a.start());
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0; }, kStartMs)) << "Alice's client shows no home page";
    // The start's retry would have begun by now (it runs as the home page comes).
    EXPECT_FALSE(waitUntil([&] { return !a.helpersNamed("zuvtranscode").empty() || transcoderNote().id != 0; }, 15000))
        << "the deleted recording is converted again";
    EXPECT_TRUE(a.filesEndingIn(".mp4").isEmpty() && a.filesEndingIn(".mp4.part").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Two recordings of one meeting share its folder; its conversion is killed half-way. She deletes
// the first on the Recordings page: its files and its part of the temporary files go, the second
// stays listed. Her next start converts the second whole and writes nothing of the first again.
TEST_F(RecordRoad, OneOfTwoRecordingsDeletedBeforeTheirConversionIsNeverConvertedAgain)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording(0);
    if (HasFatalFailure()) return;
    double firstS = 0, secondS = 0;
    aliceEndsRecording(&firstS);
    if (HasFatalFailure()) return;
    const QString folder = QFileInfo(pcm).dir().absolutePath().chopped(4);  // less "/tmp"
    aliceStartsRecording(1);
    if (HasFatalFailure()) return;
    aliceEndsRecording(&secondS);
    if (HasFatalFailure()) return;
    bool begun = false;
    aliceEndsMeeting([&] {
        begun = waitUntil([&] { return !a.filesEndingIn("_0.mp4.part").isEmpty(); }, kStepMs, 20);
        for (qint64 pid : a.helpersNamed("zuvtranscode")) ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(begun) << "the transcoder wrote nothing";
    EXPECT_TRUE(waitUntil([&] { return a.helpersNamed("zuvtranscode").empty(); }, kStepMs));
    shoot("transcoder-killed");

    // The rows come newest first: the first recording's is the last.
    ASSERT_TRUE(a.clickElement(desk, "a[data-route=recordings]"));
    const QString rows = "document.getElementById('rec-body').children.length";
    ASSERT_TRUE(a.pageShows(rows + " === 2", kStepMs)) << "the Recordings page does not list both recordings";
    for (int attempt = 0; attempt < 3 && a.page().read(rows).toInt() == 2; ++attempt) {
        if (!a.widgetRect("@OK", 0)) a.clickElement(desk, "#rec-body tr:last-child td.actions button:last-child");
        if (a.clickWidget(desk, "@OK", 10000)) a.pageShows(rows + " === 1", 10000);
    }
    ASSERT_EQ(a.page().read(rows).toInt(), 1) << "the row stays";
    shoot("first-deleted");
    const auto gone = [&](const QString& suffix) { return a.filesEndingIn(suffix).isEmpty(); };
    for (const char* own : {"_0.mp4", "_0.mp4.part", "_0.mp3", "/tmp/audio_stream_0.pcm"})
        EXPECT_TRUE(gone(own)) << own << " stays";
    EXPECT_FALSE(gone("/tmp/audio_stream_1.pcm")) << "the second recording lost its sound";

    ASSERT_TRUE(a.stop());
    ASSERT_TRUE(a.start());
    const QString mp4 = converted();
    ASSERT_FALSE(mp4.isEmpty()) << "the next start did not convert the second recording";
    EXPECT_TRUE(mp4.endsWith("_1.mp4")) << mp4.toStdString();
    checkRecording(mp4, secondS);
    for (const char* own : {"_0.mp4", "_0.mp4.part", "_0.mp3", "_0.mp3.part"})
        EXPECT_TRUE(gone(own)) << own << ": the deleted recording was converted again";
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0; }, kStartMs)) << "Alice's client shows no home page";
    EXPECT_NE(b.homeWindow(desk), 0u) << "Bob is not home";
    shoot("second-converted");
}

// Alice makes Bob the host and both record one video until Bob ends the meeting.
TEST_F(RecordRoad, OneVideoRecordedAfterTheHostChangedAndEndedByTheHost)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    oneVideoEachAfterHandOver(pair, artifacts);
}

// Bob lets the note that Alice records be; she makes him host, the only one. The note's Leave then
// asks him, as his window's Leave would, whom to hand the meeting to: he does not go and leave it
// without a host.
TEST_F(RecordRoad, TheNoteOfARecordingAsksItsNewOnlyHostWhomToHandTheMeetingTo)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    aliceStartsRecording(0, {}, false);
    if (HasFatalFailure()) return;
    const QString handed = pair.makeBobHost(artifacts);
    ASSERT_TRUE(handed.isEmpty()) << handed.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue& v : b.widgets("CommonToastWidget/labelText"))
            if (v.toObject().value("text").toString() == QLatin1String("You have been host")) return true;
        return false;
    }, kStepMs)) << "Bob's window was not told that he hosts";
    const QString leaveDialog = QStringLiteral("MeetingLeaveDialog/btnLeaveMeeting");
    for (int attempt = 0; attempt < 3 && !b.widgetRect(leaveDialog, 0) && b.widgetRect("MeetingCloseDialog/btnConfirm", 0); ++attempt) {
        b.clickWidget(desk, "MeetingCloseDialog/btnConfirm", 5000);  // "Leave Meeting"
        b.widgetRect(leaveDialog, kStepMs / 3);
    }
    shoot("note-left");
    ASSERT_TRUE(b.widgetRect(leaveDialog, 0)) << "the note's Leave did not ask Bob whom to hand the meeting to";
    EXPECT_EQ(pair.participant("ubob").value("role").toString(), "presenter") << "Bob left without handing it on";
    // He hands it back to Alice and goes.
    for (int attempt = 0; attempt < 3 && b.widgetRect(leaveDialog, 0); ++attempt) {
        if (!b.clickWidget(desk, "MeetingLeaveDialog/memberListWidget/@Alice", 5000)) continue;
        b.clickWidget(desk, leaveDialog, 5000);
        waitUntil([&] { return !b.widgetRect(leaveDialog, 0); }, kStepMs / 4);
    }
    EXPECT_TRUE(waitUntil([&] { return pair.participant("ualice").value("role").toString() == "presenter"; }, kStepMs))
        << "Alice does not host again";
    EXPECT_TRUE(waitUntil([&] { return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0; }, kStepMs))
        << "Bob is not back home";
    shoot("bob-left");
}

// Alice's program dies and the service lets her go: the meeting has no host. Bob records one video
// in the gallery, whose video is the host's: nobody's yet, so the recorder starts without a picture
// (his sound file comes). Alice starts again and joins, the host again; his recording takes her
// camera. She ends the meeting: his MP4 is whole, without a camera picture before she came back and
// with her moving camera after.
TEST_F(RecordRoad, OneVideoRecordedWhileTheMeetingHasNoHostTakesTheHostWhoComes)
{
    meetingOfTwo();
    if (HasFatalFailure()) return;
    a.kill();
    ASSERT_FALSE(a.running());
    ASSERT_TRUE(waitUntil([&] { return pair.participant("ualice").isEmpty(); }, kStepMs))
        << "the service holds Alice on: " << compact(pair.room());
    EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(bobWindow) == 1; }, kStepMs)) << pair.tilesAcross(bobWindow);
    shoot("no-host");

    OneVideoRecording his(desk, b, artifacts);
    ASSERT_TRUE(his.start(bobWindow)) << "Bob's recording without a host did not start";
    EXPECT_EQ(his.followed(), "") << "Bob's recording follows " << his.followed().toStdString();
    ASSERT_TRUE(waitUntil([&] { return his.recordedMs() >= 10000; }, kStepMs)) << his.recordedMs();
    shoot("recording-without-host");

    ASSERT_TRUE(a.start());
    ASSERT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0; }, kStartMs)) << "Alice's client shows no home page";
    desk.moveTo(a.homeWindow(desk), 0, 0);
    desk.activate(a.homeWindow(desk));
    const QString signIn = "document.getElementById('view-signin') && !document.getElementById('view-signin').hidden";
    ASSERT_TRUE(a.pageShows("(" + signIn + ") || !document.getElementById('view-home').hidden", kStartMs))
        << "Alice's home page shows neither its sign-in nor its home";
    if (a.pageShows(signIn, 0)) {
        const QString why = a.signIn(desk, "alice", "alice-pass", "Alice", kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    shoot("alice-home-again");
    const QString asked = a.joinByNumber(desk, pair.number, kStepMs);
    ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
    const QString in = pair.joined(a);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    const QString placed = pair.arrange();
    ASSERT_TRUE(placed.isEmpty()) << placed.toStdString();
    aliceWindow = pair.aliceWindow;
    bobWindow = pair.bobWindow;
    ASSERT_EQ(pair.participant("ualice").value("role").toString(), "presenter") << "Alice does not host again";
    EXPECT_TRUE(waitUntil([&] { return pair.tilesAcross(bobWindow) == 2; }, kStepMs)) << pair.tilesAcross(bobWindow);
    const qint64 backMs = his.recordedMs();
    ASSERT_TRUE(waitUntil([&] { return his.recordedMs() >= backMs + 15000; }, kStepMs)) << his.recordedMs();
    shoot("host-back");

    // Alice ends the meeting for everyone while he records.
    Desk::Window leave;
    const auto leaveShown = [&] {
        leave = {};
        for (const Desk::Window& w : desk.windowsOf(a.pid()))
            if (w.title == QLatin1String("Exit meeting")) leave = w;
        return leave.id != 0;
    };
    for (int attempt = 0; attempt < 3 && !leaveShown(); ++attempt)
        if (a.clickWidget(desk, "BottomBar/pushButtonExit")) waitUntil(leaveShown, kStepMs / 3);
    ASSERT_TRUE(leaveShown()) << "Alice's Exit opened no leave dialog";
    desk.activate(leave.id);
    for (int attempt = 0; attempt < 3 && leaveShown(); ++attempt)
        if (a.clickWidget(desk, "btnFinishMeeting")) waitUntil([&] { return !leaveShown(); }, kStepMs / 3);
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const Desk::Window& w : desk.windowsOf(b.pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint"))
                    b.answerBox(desk, w.title, "btnConfirm");
            return b.meetingWindow(desk) == 0 && b.homeWindow(desk) != 0;
        },
        kStepMs))
        << "Bob is not back home after it ended";
    shoot("ended");

    bool cutOff = false;
    const QString file = his.converted(cutOff);
    ASSERT_FALSE(file.isEmpty()) << "no MP4 of Bob's recording";
    EXPECT_FALSE(cutOff) << "the transcoder took the recording for cut off";
    const double recordedS = his.recordedS();
    ASSERT_GT(recordedS, 25) << "the recorder wrote no stop of the recording";
    const Mp4 mp4{file};
    const double seconds = mp4.seconds(), backS = double(backMs) / 1000;
    std::cout << file.toStdString() << ": " << seconds << " s, " << recordedS << " s recorded, Alice back at "
              << backS << " s" << std::endl;
    EXPECT_NEAR(seconds, recordedS, 0.5);
    const auto look = [&](double at, const QString& name) {
        return mp4.pictureAt(at, QStringLiteral("%1/bob-decoded-%2.png").arg(artifacts.folder(), name));
    };
    EXPECT_TRUE(cameraPictures(look(backS / 2, QStringLiteral("without-host"))).empty()) << "a camera picture before a host came";
    std::vector<QImage> after;
    for (int k : {1, 2, 3})
        after.push_back(look(backS + (seconds - backS) * (0.4 + 0.15 * k), QStringLiteral("after-%1").arg(k)));
    const std::vector<QRect> seen = cameraPictures(after.back());
    ASSERT_EQ(seen.size(), 1u) << "camera pictures once Alice hosts again";
    EXPECT_FALSE(stillIn(after, seen.front())) << "a still picture";
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
