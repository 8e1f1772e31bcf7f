// GCC 12 misreads nested brace initialisers of the records below as uninitialised vectors.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>
#include "SmallDisk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QScreen>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>

#include "MacHelper.h"
#include "RecordTranscoding.h"
#include "RecorderApi.h"
#include "RecordingConversion.h"
#include "RecordingFixture.h"
#include "TranscodeDialogs.h"
#include "TranscodeLog.h"
#include "TranscodeFolder.h"

using namespace zuv::recorder;

namespace {

// Answers every modal dialog the window opens, remembering its text.
class DialogAnswerer : public QObject {
public:
    explicit DialogAnswerer(bool accept) : m_accept(accept)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* message = qobject_cast<MessageDialog*>(modal)) {
                texts << message->text();
                if (onMessage) onMessage();
                message->accept();
            } else if (auto* question = qobject_cast<TranscodingCloseDialog*>(modal)) {
                ++questions;
                m_accept ? question->accept() : question->reject();
            }
        });
        m_timer.start(50);
    }
    QStringList texts;
    int questions = 0;
    std::function<void()> onMessage;  // runs while a message is open, before it is answered

private:
    bool m_accept;
    QTimer m_timer;
};

// Runs the event loop until the window ends the program (or the guard fires).
bool RunUntilQuit(int timeoutMs)
{
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(timeoutMs);
    QCoreApplication::exec();
    return !timedOut;
}

QString B64(const QString& s)
{
    return QString::fromLatin1(s.toUtf8().toBase64());
}

}  // namespace

TEST(TranscodeApp, SizeTexts)
{
    const std::pair<long long, const char*> cases[] = {
        {0, "0.000B"},    {1024, "1024.000B"},    {1025, "1.000K"},    {1500, "1.464K"},
        {1536, "1.500K"}, {1048576, "1024.000K"}, {1049600, "1.000M"}, {3221225472LL, "3.000G"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(RecordTranscoding::p_formatSpaceSize(bytes), text) << bytes;
}

// The files below the folder, not hidden ones; a link to a folder (here back to the folder
// itself) is no subfolder to measure.
TEST(TranscodeApp, FolderSizeCountsTheFilesBelowItOnce)
{
    Folder f;
    fs::create_directories(f.root / "tmp" / "deeper");
    fs::create_directories(f.root / ".hidden");
    f.touch("Talk_0.mp4", std::string(100, 'x'));
    f.touch("tmp/audio_stream_0.pcm", std::string(20, 'x'));
    f.touch("tmp/deeper/video_0.h264", std::string(3, 'x'));
    f.touch(".dot", std::string(1000, 'x'));
    f.touch(".hidden/inside", std::string(1000, 'x'));
    fs::create_directory_symlink(f.root, f.root / "tmp" / "up");
    EXPECT_EQ(RecordTranscoding::p_folderSize(f.path), 123);
}

TEST(TranscodeApp, OutputNamesAndCleaning)
{
    const std::pair<const char*, bool> names[] = {
        {"m_12.mp4", true}, {"m_3.mp3", true},  {"m_x.mp4", false}, {"m_1.mp4.bak", false},
        {"m_1", false},     {"m_1Xmp4", false}, {"m_.mp4", false},  {"xm_1.mp4", false}};
    for (const auto& [name, match] : names)
        EXPECT_EQ(RecordTranscoding::isOutputName(name, "m"), match) << name;
    EXPECT_TRUE(RecordTranscoding::isOutputName("Talk (2)_0.mp4", "Talk (2)"));
    EXPECT_FALSE(RecordTranscoding::isOutputName("Talk 2_0.mp4", "Talk (2)"));
    EXPECT_TRUE(RecordTranscoding::isOutputName("a.b_0.mp3", "a.b"));
    EXPECT_FALSE(RecordTranscoding::isOutputName("aXb_0.mp3", "a.b"));
    EXPECT_TRUE(RecordTranscoding::isOutputName("record_4.mp4", ""));
    EXPECT_EQ(RecordTranscoding::cleanRecordName("a/b:c?d\\e\"f*g<h>i|j"), "abcdefghij");
}

TEST(TranscodeApp, AMessageGrowsUntilItsWholeTextFits)
{
    QString deep = "/home/someone";
    while (deep.size() < 400) deep += "/recordings-of-the-weekly-class";
    // A folder named after its meeting: one run of letters with no place to break it.
    const QString named = "/home/someone/ZUVMeeting/WeeklyMathematicsClassOfTheSecondGrade_20261231_153000";
    const QString chinese = "/home/someone/会议录制/数学课第二学期每周一次的线上课程录制文件夹";
    // Whether it grows past its least size; the Chinese breaks anywhere, so that is the fonts' say.
    const struct {
        QString text;
        std::optional<bool> grows;
    } rows[] = {
        {QApplication::translate("QApplication", "RecordingFolderNotExist").arg("/home/someone/rec/tmp"), false},
        {QApplication::translate("QApplication", "RecordingFolderNotExist").arg(deep + "/tmp"), true},
        {QApplication::translate("QApplication", "RecordingSavedIn").arg(named), true},
        {QApplication::translate("QApplication", "RecordingSavedIn").arg(chinese), std::nullopt},
    };
    for (const auto& row : rows) {
        MessageDialog dialog(row.text);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
        auto* label = dialog.findChild<QLabel*>("lbText");
        ASSERT_TRUE(label);
        EXPECT_EQ(dialog.text(), row.text);
        const QRect room = dialog.screen()->availableGeometry();
        EXPECT_GE(dialog.width(), 400);
        EXPECT_GE(dialog.height(), 200);
        EXPECT_LE(dialog.width(), room.width());
        EXPECT_LE(dialog.height(), room.height());
        if (row.grows) {
            EXPECT_EQ(dialog.size() != QSize(400, 200), *row.grows) << dialog.width() << "x" << dialog.height();
        }
        // No run of the text wider than the label, no line below its bottom, the label inside
        // the window.
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << row.text.toStdString();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << row.text.toStdString();
        EXPECT_TRUE(dialog.rect().contains(QRect(label->mapTo(&dialog, QPoint(0, 0)), label->size())));
    }
}

TEST(TranscodeApp, ALogLineOfAnyLengthIsWrittenWhole)
{
    Folder f;
    RecordTranscoding window("Log", f.path, f.path + "log");  // sets up this launch's file log
    const QString folder = QString::fromStdString(MacTranscodeHelper::getInstance()->logFolder());
    ASSERT_TRUE(folder.startsWith(f.path + "log/Transcode/")) << folder.toStdString();
    const std::string line = "[test]:" + std::string(200000, 'x') + ":end";
    PrintLog("%s", line.c_str());
    QString text;
    QElapsedTimer waited;
    waited.start();
    while (!text.contains(":end") && waited.elapsed() < 20000) {
        QThread::msleep(20);
        QFile log(folder + "/zuvtranscode.log");
        if (log.open(QIODevice::ReadOnly)) text = QString::fromUtf8(log.readAll());
    }
    EXPECT_TRUE(text.contains(QString::fromStdString(line)));
}

TEST(TranscodeApp, MissingTmpFolderShowsTheMessageAndKeepsEarlierOutputs)
{
    Folder f;
    f.touch("Talk_0.mp4");
    f.touch("Talk_1.mp3");
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    window.show();
    ASSERT_TRUE(RunUntilQuit(20000));
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(f.path + "tmp")) << answers.texts[0].toStdString();
    EXPECT_TRUE(f.exists("Talk_0.mp4"));
    EXPECT_TRUE(f.exists("Talk_1.mp3"));
    EXPECT_FALSE(window.isVisible());
}

TEST(TranscodeApp, ARecordingCutOffSaysHowMuchWasKept)
{
    Folder f;
    f.fileBrowser();
    fs::create_directories(f.root / "tmp");
    test::RecordingFixture fx(f.root.string() + "/tmp/");
    std::vector<std::int64_t> times;
    for (std::int64_t t = T + 20; t <= T + 2000; t += 40) times.push_back(t);
    fx.frames(0, -1, "cam", times);
    VideoSummary s;  // the start only: the program was killed while it recorded
    s.single = 1;
    s.time_start = T;
    fx.segment(s);
    fx.audio(0, T, 3000, /*closed*/ false);
    RecordTranscoding window("Cut", f.path, f.path + "log");
    DialogAnswerer answers(true);
    window.show();
    ASSERT_TRUE(RunUntilQuit(120000));
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains("00:00:03")) << answers.texts[0].toStdString();
    EXPECT_TRUE(test::Probe(f.root.string() + "/Cut_0.mp4").opened);
}

TEST(TranscodeApp, NoArgumentsLooksForTmpInTheWorkingFolder)
{
    Folder f;
    f.touch("record_0.mp4");
    const QString before = QDir::currentPath();
    QDir::setCurrent(f.path);
    {
        RecordTranscoding window(QString(), QString(), f.path + "log");
        DialogAnswerer answers(true);
        window.show();
        EXPECT_TRUE(RunUntilQuit(20000));
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_EQ(answers.texts[0],
                  QApplication::translate("QApplication", "RecordingFolderNotExist").arg("tmp"));
        EXPECT_TRUE(f.exists("record_0.mp4"));
    }
    QDir::setCurrent(before);
}

// A folder that is no absolute path names no recording, even where the working folder holds a
// "tmp" (as "/" does): nothing there is measured, converted or written.
TEST(TranscodeApp, AFolderThatIsNoAbsolutePathIsNoRecording)
{
    Folder f;
    f.record(1);
    const QString base = QString::fromStdString(f.root.filename().string());
    struct Case { QString cwd; QString folder; QString named; QString output; };
    const Case cases[] = {
        {f.path, QString(), "tmp", "Talk_0.mp4"},
        {QString::fromStdString(f.root.parent_path().string()), base + "/", base + "/tmp", "Talk_0.mp4"},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        QDir::setCurrent(c.cwd);
        {
            RecordTranscoding window("Talk", c.folder, f.path + "log");
            DialogAnswerer answers(true);
            window.show();
            EXPECT_TRUE(RunUntilQuit(60000)) << c.folder.toStdString();
            ASSERT_EQ(answers.texts.size(), 1) << c.folder.toStdString();
            EXPECT_EQ(answers.texts[0], QApplication::translate("QApplication", "RecordingFolderNotExist").arg(c.named));
        }
        QDir::setCurrent(before);
        EXPECT_FALSE(f.exists(c.output.toStdString())) << c.folder.toStdString();
        EXPECT_FALSE(f.exists("tmp/converted")) << c.folder.toStdString();
    }
}

TEST(TranscodeApp, TooLittleSpaceShowsTheSpaceMessage)
{
    Folder f;
    zuv::test::SmallDisk small((f.root / "disk").string(), "1m");
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString disk = QString::fromStdString((f.root / "disk").string() + "/");
    fs::create_directories(f.root / "disk" / "tmp");
    // 900 KiB of recording on a 1 MiB disk: 0.6 x 900 KiB does not fit in what is left.
    std::ofstream(f.root / "disk" / "tmp" / "audio_stream_0.pcm") << std::string(900 * 1024, 'x');
    std::ofstream(f.root / "disk" / "Talk_0.mp4") << "earlier";
    {
        RecordTranscoding window("Talk", disk, f.path + "log");
        DialogAnswerer answers(true);
        window.show();
        EXPECT_TRUE(RunUntilQuit(20000));
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(QDir::homePath())) << answers.texts[0].toStdString();
        EXPECT_TRUE(fs::exists(f.root / "disk" / "Talk_0.mp4"));
    }
}

// The program's end waits for the conversion's thread: a thread left running would have the
// process's end free the log and the library state under it, and cut the output off.
TEST(TranscodeApp, TheWindowGoesOnlyAfterItsConversionsThreadEnded)
{
    Folder f;
    f.record(20);
    {
        RecordTranscoding window("Talk", f.path, f.path + "log");
        DialogAnswerer answers(true);
        // The event loop ends while the conversion runs. Not quit(): that closes the windows, and
        // the window's close asks to abandon the conversion.
        QObject::connect(&window, &RecordTranscoding::sig_recordTranscodingCallback, [](int type, QString) {
            if (type == 0) QCoreApplication::exit(0);
        });
        window.show();
        ASSERT_TRUE(RunUntilQuit(60000));
        EXPECT_EQ(answers.questions, 0);
    }
    EXPECT_TRUE(f.exists("Talk_0.mp4"));
    EXPECT_FALSE(f.exists("Talk_0.mp4.part"));
}

TEST(TranscodeApp, AbandonDuringTheConversionRemovesThisRunsOutputs)
{
    Folder f;
    f.record(20);
    f.touch("Talk_5.mp4");  // an earlier conversion of another segment
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    bool asked = false;
    QObject::connect(&window, &RecordTranscoding::sig_recordTranscodingCallback, [&](int type, QString) {
        if (type == 0 && !asked) {
            asked = true;
            QTimer::singleShot(0, &window, [&] { window.close(); });
        }
    });
    window.show();
    ASSERT_TRUE(RunUntilQuit(60000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(answers.questions, 1);
    EXPECT_FALSE(f.exists("Talk_0.mp4"));
    EXPECT_FALSE(f.exists("Talk_0.mp3"));
    EXPECT_TRUE(f.exists("Talk_5.mp4"));
}

TEST(TranscodeApp, AbandonConfirmedAfterTheEndStillEndsTheProgram)
{
    Folder f;
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    // Not shown: nothing starts. The user abandons, then the conversion's final report and
    // its return arrive without a stop confirmation.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer::singleShot(300, &window, [&] {
        emit window.sig_recordTranscodingCallback(1, QString());
        emit window.sig_transcodeCallReturned();
    });
    EXPECT_TRUE(RunUntilQuit(10000));
    EXPECT_EQ(answers.questions, 1);
    // The stop request is consumed by the next conversion, which finds nothing here.
    zuv::recorder::RecorderApi::Transcode(f.path.toStdString() + "tmp/", f.path.toStdString(), "x", nullptr);
}

// Where the process's stand-in file browser (set up in main) notes the folders it opens, for
// the time of one test.
struct BrowserNotes {
    explicit BrowserNotes(const Folder& f) { qputenv("ZUV_TEST_OPENED", QByteArray::fromStdString((f.root / "opened.txt").string())); }
    ~BrowserNotes() { qunsetenv("ZUV_TEST_OPENED"); }
};

// Waits for the stand-in file browser to note what it opened; its first line.
std::string OpenedFolder(const Folder& f)
{
    QElapsedTimer waited;
    waited.start();
    while (!f.exists("opened.txt") && waited.elapsed() < 30000) QThread::msleep(50);
    std::ifstream opened(f.root / "opened.txt");
    std::string url;
    std::getline(opened, url);
    return url;
}

TEST(TranscodeApp, AFailedConversionSaysSoRemovesWhatItWroteAndOpensTheFolder)
{
    Folder f;
    BrowserNotes browser(f);
    fs::create_directories(f.root / "tmp");
    test::RecordingFixture fx(f.root.string() + "/tmp/");
    for (int n : {0, 1}) {
        const std::int64_t start = T + n * 5000;
        std::vector<std::int64_t> times;
        for (std::int64_t t = start; t <= start + 1000; t += 40) times.push_back(t);
        fx.frames(n, -1, "cam", times);
        VideoSummary s;
        s.single = 1;
        s.encode_device = 0;
        s.frames = times.size();
        s.max_w = 320;
        s.max_h = 240;
        s.time_start = start;
        s.time_stop = start + 1000;
        fx.segment(s);
        fx.audio(n, start, 1000);
    }
    fs::create_directories(f.root / "Talk_0.mp4");  // segment 0 cannot be written; segment 1 is
    f.touch("Talk_5.mp4");                          // an earlier conversion's
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    bool wroteSegment1 = false;
    answers.onMessage = [&] { wroteSegment1 = f.exists("Talk_1.mp4"); };
    window.show();
    ASSERT_TRUE(RunUntilQuit(120000));
    EXPECT_EQ(answers.texts, QStringList{QApplication::translate("QApplication", "TranscodeFailed")});
    EXPECT_TRUE(wroteSegment1);
    EXPECT_FALSE(f.exists("Talk_1.mp4"));
    EXPECT_FALSE(f.exists("Talk_1.mp3"));
    EXPECT_TRUE(f.exists("Talk_5.mp4"));
    EXPECT_TRUE(fs::is_directory(f.root / "Talk_0.mp4"));
    EXPECT_NE(OpenedFolder(f).find(f.root.string()), std::string::npos);
}

TEST(TranscodeApp, CancellingTheAbandonQuestionLetsTheConversionFinish)
{
    Folder f;
    BrowserNotes browser(f);
    f.record(10);
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(false);
    bool asked = false;
    QObject::connect(&window, &RecordTranscoding::sig_recordTranscodingCallback, [&](int type, QString) {
        if (type == 0 && !asked) {
            asked = true;
            QTimer::singleShot(0, &window, [&] { window.close(); });
        }
    });
    window.show();
    ASSERT_TRUE(RunUntilQuit(120000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(answers.questions, 1);
    EXPECT_EQ(window.progress(), 100);
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp4").opened);
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp3").opened);
    EXPECT_NE(OpenedFolder(f).find(f.root.string()), std::string::npos);
}

// The UTF-8 titles of the X server's windows, as the window manager sees them; only those of
// one process when pid is given.
QString WindowTitles(qint64 pid = 0)
{
    const QString filter =
        pid ? QStringLiteral("xprop -id $w _NET_WM_PID 2>/dev/null | grep -q '= %1$' || continue; ").arg(pid) : QString();
    // The window manager's list of its windows: the whole tree of a display that other tests
    // share holds hundreds of windows, one xprop each, too slow for the wait below on a busy machine.
    QProcess p;
    p.start("sh", {"-c",
                   "ws=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*') || "
                   "ws=$(xwininfo -root -tree | grep -o '0x[0-9a-f]*'); "
                   "for w in $ws; do " + filter + "xprop -id $w _NET_WM_NAME 2>/dev/null; done"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Program() { return QStringLiteral(ZUV_BINARY_DIR "/MeetingPlugIns/zuvtranscode"); }

// Runs the program to its end; its exit code, -1 when it crashed or did not end.
int RunProgram(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program(), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

TEST(TranscodeApp, LaunchedLikeTheLaunchersConvertsAndExits)
{
    Folder f;
    f.record(2);
    const QString bin = f.fileBrowser();
    const QString name = QString::fromUtf8("会议 😀 (2)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", bin + ":" + env.value("PATH"));
    env.insert("XDG_CURRENT_DESKTOP", "X-Generic");
    env.insert("XDG_DATA_HOME", f.path + "data");
    // Base64 with a line break and a stray character decodes as without them.
    QString folderArg = B64(f.path + "/");
    folderArg.insert(8, "\n*");
    EXPECT_EQ(RunProgram({B64(name), folderArg, "1", B64(f.path + "logs")}, env), 0);
    const std::string base = name.toStdString();
    EXPECT_TRUE(test::Probe(f.root.string() + "/" + base + "_0.mp4").opened);
    EXPECT_TRUE(test::Probe(f.root.string() + "/" + base + "_0.mp3").opened);
    // One log folder per launch: <log>/Transcode/<yyyy-MM-dd-HH-mm-ss>/.
    const QStringList launches = QDir(f.path + "logs/Transcode").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d$").match(launches[0]).hasMatch());
    QFile log(f.path + "logs/Transcode/" + launches[0] + "/zuvtranscode.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("current version:"));
    EXPECT_TRUE(text.contains("[onSig_recordTranscodingCallback]:transcode finished type=1"));
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} ").match(text).hasMatch());
    std::ifstream opened(f.root / "opened.txt");
    std::string url;
    std::getline(opened, url);
    EXPECT_NE(url.find(f.root.string()), std::string::npos) << url;

    // No log folder given: the per-user data folder's "ZUVMeeting".
    EXPECT_EQ(RunProgram({B64(name), B64(f.path), "2"}, env), 0);
    EXPECT_EQ(QDir(f.path + "data/ZUVMeeting/Transcode").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              1);
}

TEST(TranscodeApp, TheWindowTitleIsTheRecordName)
{
    Folder f;  // no "tmp": the window stays up behind its message until it is answered
    const QString name = QString::fromUtf8("会议 😀 (2)");
    QProcess p;
    p.start(Program(), {B64(name), B64(f.path), "1", B64(f.path + "logs")});
    ASSERT_TRUE(p.waitForStarted(10000));
    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    while (!seen && p.state() == QProcess::Running && waited.elapsed() < 20000) {
        seen = WindowTitles().contains("\"" + name + "\"");
        if (!seen) p.waitForFinished(100);
    }
    EXPECT_TRUE(seen);
    p.kill();
    p.waitForFinished(10000);
}

TEST(TranscodeApp, TextsFollowTheSystemLanguageNotTheLanguageArgument)
{
    struct Case { const char* locale; const char* argument; const char* messageTitle; };
    const Case cases[] = {{"en_US.UTF-8", "2", "Notice"}, {"zh_CN.UTF-8", "1", "提示"}};
    for (const Case& c : cases) {
        Folder f;  // no "tmp": the message that the folder is missing stays up until it is answered
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.insert(name, c.locale);
        QProcess p;
        p.setProcessEnvironment(env);
        const QString name = QStringLiteral("lang-%1-%2").arg(::getpid()).arg(c.argument);
        p.start(Program(), {B64(name), B64(f.path), c.argument, B64(f.path + "logs")});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString wanted = "\"" + QString::fromUtf8(c.messageTitle) + "\"";
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        while (!seen && p.state() == QProcess::Running && waited.elapsed() < 30000) {
            seen = WindowTitles(p.processId()).contains(wanted);
            if (!seen) p.waitForFinished(100);
        }
        EXPECT_TRUE(seen) << c.locale << ": no window titled " << c.messageTitle;
        p.kill();
        p.waitForFinished(10000);
    }
}

TEST(TranscodeApp, TheLaunchersHelperStartsTheInstalledProgram)
{
    Folder f;
    f.record(2);
    const QString bin = f.fileBrowser();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    // The folder as the launchers have it, without a trailing separator.
    MacHelper::startTranscoder("Talk", QString::fromStdString(f.root.string()));
    qputenv("PATH", path);
    // The program opens the folder as its very last step.
    for (int i = 0; i < 600 && !f.exists("opened.txt"); ++i) QThread::msleep(100);
    ASSERT_TRUE(f.exists("opened.txt"));
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp4").opened);
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp3").opened);
}

TEST(TranscodeApp, WhatACutOffOrDamagedRecordingKeptIsSaid)
{
    const QString kept = QApplication::translate("QApplication", "RecordingKeptUpToItsEnd").arg("00:01:05");
    const QString layout = QApplication::translate("QApplication", "RecordingLayoutLost").arg(3);
    const QString sound = QApplication::translate("QApplication", "RecordingPicturesLost");
    const std::pair<const char*, QString> rows[] = {
        {"", QString()},
        {"kept 65400", kept},
        {"layout 3", layout},
        {"kept 65400;layout 3;sound only 1", kept + "\n" + layout + "\n" + sound},
        {"something new 4", QString()},
    };
    for (const auto& [report, said] : rows) EXPECT_EQ(RecordTranscoding::keptText(report), said) << report;
    EXPECT_TRUE(layout.contains("3"));
}

// The conversion's end is marked in the recording's folder (so the next start of the program
// does not take it up again); while one conversion runs, a second of the same recording ends
// without touching it.
TEST(TranscodeApp, OneConversionARecordingAndItsEndMarked)
{
    Folder f;
    BrowserNotes browser(f);
    f.record(2);
    {
        QLockFile running(RecordingConversion::lockPath(f.path));
        ASSERT_TRUE(running.tryLock(0));
        RecordTranscoding window("Talk", f.path, f.path + "log");
        DialogAnswerer answers(true);
        window.show();
        ASSERT_TRUE(RunUntilQuit(20000));
        EXPECT_TRUE(answers.texts.isEmpty());
        EXPECT_FALSE(f.exists("Talk_0.mp4"));
        EXPECT_TRUE(RecordingConversion::pending(f.path));
    }
    RecordingConversion::markFinished(f.path);  // of an earlier conversion
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    bool markedBeforeTheEnd = true;
    QObject::connect(&window, &RecordTranscoding::sig_recordTranscodingCallback, [&](int type, QString) {
        if (type == 0) markedBeforeTheEnd = markedBeforeTheEnd && RecordingConversion::finished(f.path);
    });
    window.show();
    ASSERT_TRUE(RunUntilQuit(120000));
    EXPECT_FALSE(markedBeforeTheEnd);
    EXPECT_TRUE(RecordingConversion::finished(f.path));
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp4").opened);
    // The stand-in file browser writes into the folder: the folder goes only once it has.
    QElapsedTimer noted;
    noted.start();
    while (OpenedFolder(f).empty() && noted.elapsed() < 30000) QThread::msleep(50);
    EXPECT_FALSE(OpenedFolder(f).empty()) << "the folder was not opened";
}

// Where the desktop has no file manager for folders, the desktop's opener is not run: the user
// is told where the recording is.
TEST(TranscodeApp, WithoutAFileManagerTheFolderIsNamedNotOpened)
{
    Folder f;
    BrowserNotes browser(f);
    qputenv("ZUV_TEST_NO_FILE_MANAGER", "1");
    f.record(2);
    RecordTranscoding window("Talk", f.path, f.path + "log");
    DialogAnswerer answers(true);
    // The output is whole by the note: the recording is free for a Delete while the note waits.
    bool lockFree = false;
    answers.onMessage = [&] {
        QLockFile deleting(RecordingConversion::lockPath(f.path));
        deleting.setStaleLockTime(0);
        lockFree = deleting.tryLock(0);
    };
    window.show();
    const bool ended = RunUntilQuit(120000);
    qunsetenv("ZUV_TEST_NO_FILE_MANAGER");
    ASSERT_TRUE(ended);
    EXPECT_TRUE(lockFree) << "the transcoder holds the recording through its note";
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_EQ(answers.texts[0],
              QApplication::translate("QApplication", "RecordingSavedIn").arg(QDir::cleanPath(f.path)));
    EXPECT_TRUE(test::Probe(f.root.string() + "/Talk_0.mp4").opened);
    EXPECT_FALSE(f.exists("opened.txt"));
}

int main(int argc, char** argv)
{
    // The desktop's folder opener is looked up once per process: every folder the windows of
    // this process open goes to a stand-in that notes it where ZUV_TEST_OPENED says.
    QTemporaryDir browser;
    {
        QFile opener(browser.filePath("xdg-open"));
        if (opener.open(QIODevice::WriteOnly)) {
            opener.write("#!/bin/sh\n[ -n \"$ZUV_TEST_OPENED\" ] && echo \"$1\" >> \"$ZUV_TEST_OPENED\"\nexit 0\n");
            opener.close();
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // The desktop's file manager for folders, unless ZUV_TEST_NO_FILE_MANAGER says there is none.
        QFile mime(browser.filePath("xdg-mime"));
        if (mime.open(QIODevice::WriteOnly)) {
            mime.write("#!/bin/sh\n[ -n \"$ZUV_TEST_NO_FILE_MANAGER\" ] && exit 0\necho files.desktop\n");
            mime.close();
            mime.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", browser.path().toUtf8() + ":" + qgetenv("PATH"));
    }
    QApplication app(argc, argv);
    // The program's own English texts, as it loads them on an English system.
    QTranslator translator;
    if (translator.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/zuv_transcode_en_us.qm")))
        QCoreApplication::installTranslator(&translator);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
