// The local recording on a real small disk (a tmpfs) with the real free-space measure and the real
// local database; only the recorder is scripted: it fills the recording's folder as it records.
#include <DBManager.h>
#include <DBRecordStore.h>
#include <DBService.h>
#include <LocalRecordService.h>
#include <RecordDBEntity.h>
#include <RecordingConversion.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include "SmallDisk.h"

namespace {

constexpr qint64 MiB = 1 << 20;

bool write(const QString& file, qint64 bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::Append)) return false;
    const QByteArray chunk(MiB, 'x');
    for (qint64 done = 0; done < bytes; done += MiB)
        if (f.write(chunk) != MiB) return false;
    return true;
}

TEST(RecordDisk, TheSpaceWatchStopsTheRecordingAndItsRowKeepsItsDuration)
{
    QTemporaryDir root;
    zuv::test::SmallDisk disk((root.path() + "/disk").toStdString(), "160m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    ASSERT_TRUE(DBManager::shareInstance()->initWithDBFolder(root.path() + "/db", "u1"));
    DBRecordStore::install();

    RecordRoad road = RecordRoad::conference();  // the disk's free space and the database as they are
    QString tmpFolder;
    QStringList messages;
    int stops = 0;
    road.canStartRecording = [] { return true; };
    road.allAudioMuted = [] { return false; };
    road.recordPath = [&] { return QString::fromStdString(disk.path()) + "/records/"; };  // made by the first recording
    road.meeting = [] { return std::optional<RecordRoad::Meeting>({"Weekly", "c42", "rtc42"}); };
    road.singleStreamUid = [](int) { return QStringLiteral("me"); };
    road.start = [&](bool, const QString&, const QString& tmp, const QString&) {
        tmpFolder = tmp;
        return 0;
    };
    road.stop = [&] { ++stops; };
    road.reconnecting = [] { return false; };
    road.message = [&](const QString& key, bool) {
        messages << key;
        return true;
    };
    road.log = [](int, const QString&) {};
    LocalRecordService service(road);

    ASSERT_TRUE(service.beforeLocalRecord()) << messages.join(",").toStdString();
    service.startLocalRecord(true);
    service.setIsLocalRecording(true, 0);
    ASSERT_FALSE(tmpFolder.isEmpty());
    const QString ours = service.rowId;
    ASSERT_FALSE(ours.isEmpty());
    // Another recording's row written after ours is the newest one.
    RecordDBEntity other{"c7", "Other(c7)", "other.mp4", "2026-01-01T00:00:00", 3, "/x/other.mp4", "", "rtc7"};
    ASSERT_TRUE(DBService::GetInstance()->addRecord(other));

    // 20 MiB a second for five seconds (60 MiB left at the check), then 3 MiB a second.
    for (int second = 1; second <= 10 && stops == 0; ++second) {
        ASSERT_TRUE(write(tmpFolder + "video.data", second <= 5 ? 20 * MiB : 3 * MiB)) << second;
        service.onSigTimeout();
        EXPECT_EQ(stops, second < 10 ? 0 : 1) << second;
    }
    EXPECT_EQ(messages, QStringList{"StopRecordBecauseNoSpaceLeft"});
    EXPECT_EQ(service.localRecordStatus.load(), 1);

    QMap<QString, QString> durations;
    for (const QJsonValue& row : DBManager::shareInstance()->getRecordingList(0, 10))
        durations[row["file_id"].toString()] = row["duration"].toString();
    EXPECT_EQ(durations.value(ours), "10");
    EXPECT_EQ(durations.value(other.fileId), "3");
    DBManager::shareInstance()->uninit();
}

TEST(RecordDisk, ARecordingIsTakenUpAtEachStartUntilItsConversionHasEnded)
{
    QTemporaryDir root;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.path() + "/settings");
    const QString kept = root.path() + "/2026-kept-Weekly-c42/";
    const QString gone = root.path() + "/2026-gone-Weekly-c43/";
    const QString converted = root.path() + "/2026-converted-Weekly-c44/";
    const QString cut = root.path() + "/2026-cut-Weekly-c45/";
    for (const QString& f : {kept, converted, cut}) ASSERT_TRUE(QDir().mkpath(f + "tmp"));
    RecordRoad road = RecordRoad::conference();
    for (const QString& f : {kept, gone, converted, cut}) road.keepUnconverted(f, "Weekly", true);
    RecordingConversion::markFinished(converted);  // the transcoder said it ended
    // A conversion begun and killed: a file under the passing name, no mark.
    QFile part(cut + "Weekly_0.mp4.part");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(48, 'x'));
    part.close();
    for (int start = 0; start < 2; ++start) {
        QStringList folders;
        for (const LocalRecordService::Unconverted& u : LocalRecordService::takeUnconverted()) {
            folders << u.folder;
            EXPECT_EQ(u.name, "Weekly");
        }
        folders.sort();
        EXPECT_EQ(folders.join('|').toStdString(), (cut + "|" + kept).toStdString()) << "start " << start;
    }
    RecordingConversion::markFinished(cut);
    RecordingConversion::markFinished(kept);
    EXPECT_TRUE(LocalRecordService::takeUnconverted().isEmpty());
    // Recording again in a converted folder: the old mark does not cover it.
    road.keepUnconverted(converted, "Weekly", true);
    ASSERT_EQ(LocalRecordService::takeUnconverted().size(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
