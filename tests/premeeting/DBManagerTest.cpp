/*
 * Exercises the recordings store on real SQLite files in temporary folders: opening and migrating
 * it per user, inserting, listing, renaming, deleting, and removing recordings from disk. Database
 * tests open the shared DBManager through a fixture that closes it after each test, and hand-made
 * files are prepared or inspected over separate connections. DBService works on that same store,
 * so rows added through either show up in one list. The path tests at the end need no database:
 * they pass the listed paths straight to RecordingRemoval.
 */
#include "DBManager.h"
#include "DBService.h"
#include "RecordingRemoval.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// Prepares a database file by hand, as an older version of the program left it.
void makeFile(const QString& path, const QStringList& statements)
{
    // SQLite creates a missing database file but not its folder, so the folder has to be there
    // before open().
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The inner block destroys the database handle and the query before removeDatabase() runs;
        // Qt requires that no object still uses a connection when its name is removed.
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        d.setDatabaseName(path);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        d.close();
    }
    QSqlDatabase::removeDatabase("fixture");
}

// Reads the schema version over a connection of its own, so it also works while DBManager has the
// file open. It returns -1 if the version can't be read; a file that never had one set gives 0,
// SQLite's default.
int userVersion(const QString& path, QStringList* columns = nullptr)
{
    int v = -1;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "probe");
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        if (q.exec("PRAGMA user_version") && q.next())
            v = q.value(0).toInt();
        // Each row of table_info describes one column: value 0 is its position, value 1 its name.
        // Names are therefore appended in table order.
        if (columns && q.exec("PRAGMA table_info(LOCALRECORD)"))
            while (q.next())
                columns->append(q.value(1).toString());
        d.close();
    }
    QSqlDatabase::removeDatabase("probe");
    return v;
}

const QString kV1Table =
    "CREATE TABLE LOCALRECORD (id INTEGER PRIMARY KEY AUTOINCREMENT, conferenceid TEXT, conferencename TEXT, "
    "filename TEXT, begintime TEXT, duration INTEGER, fullpath TEXT);";

// Each test gets a new temporary folder but the same DBManager instance, so a test has to open the
// store itself before using it.
struct Store : ::testing::Test
{
    QTemporaryDir dir;
    DBManager* db = DBManager::shareInstance();
    QString folder() const { return dir.path() + "/DB"; }
    QString file(const QString& uid) const { return folder() + "/" + uid + "/ZUVMeeting.db"; }
    // Runs before the fixture's members are destroyed, so the database is closed before its folder
    // is deleted. It also follows failed openings and a test that has already closed the store, so
    // uninit() must tolerate a store that is not open.
    void TearDown() override { db->uninit(); }
    // Derives the whole row from n: add(9) stores conf9, name9, rec_9.mp4 and a duration of 9.
    // Returns the new row's id, or -1 when the store is closed.
    qint64 add(int n, const QString& path = {}, const QString& scene = {})
    {
        return db->insertRecord(QString("conf%1").arg(n), QString("name%1").arg(n), QString("rec_%1.mp4").arg(n),
                                "2024-01-01T10:00:00+01:00", quint64(n), path, scene);
    }
};

} // namespace

TEST_F(Store, NewUserGetsFolderFileAndCurrentSchema)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    QStringList columns;
    EXPECT_EQ(userVersion(file("u1"), &columns), 2);
    // The order counts as well as the names. ALTER TABLE ADD COLUMN puts a column last, so sceneid
    // at the end matches what an upgraded table looks like.
    EXPECT_EQ(columns, (QStringList{"id", "conferenceid", "conferencename", "filename", "begintime", "duration",
                                    "fullpath", "sceneid"}));
    EXPECT_EQ(db->getRecordCount(), 0);
}

TEST_F(Store, VersionOneFileGetsTheSceneColumnAndKeepsItsRows)
{
    makeFile(file("u1"), {kV1Table,
                          "insert into LOCALRECORD (conferenceid, conferencename, filename, begintime, duration, fullpath) "
                          "values ('c', 'old', 'f_1.mp4', 't', 7, '/nowhere/f_1.mp4')",
                          "PRAGMA user_version=1"});
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    EXPECT_EQ(userVersion(file("u1")), 2);
    const QJsonArray items = db->getRecordingList(0, 10);
    ASSERT_EQ(items.size(), 1);
    const QJsonObject item = items.at(0).toObject();
    EXPECT_EQ(item.value("name").toString(), "old");
    // A row from before the column existed has no scene, and the list gives that as an empty
    // string.
    EXPECT_EQ(item.value("scene_id").toString(), "");
    EXPECT_EQ(item.value("duration").toString(), "7");
    // The video does not exist on disk; its size is then the text "0", and the row is still
    // listed. The sound file's path is likewise built from the stored path alone.
    EXPECT_EQ(item.value("file_size").toString(), "0");
    EXPECT_EQ(item.value("extend_info").toString(), R"({"mp3_url":"/nowhere/f_1.mp3"})");
}

TEST_F(Store, FailedMigrationRollsBackAndLeavesTheStoreClosed)
{
    // Version 1 in name, but the column is already there: adding it fails.
    makeFile(file("u1"), {"CREATE TABLE LOCALRECORD (id INTEGER PRIMARY KEY AUTOINCREMENT, conferenceid TEXT, "
                          "conferencename TEXT, filename TEXT, begintime TEXT, duration INTEGER, fullpath TEXT, sceneid TEXT)",
                          "PRAGMA user_version=1"});
    EXPECT_FALSE(db->initWithDBFolder(folder(), "u1"));
    // The version must stay 1: a file marked 2 after a failed step would claim an upgrade that
    // never completed.
    EXPECT_EQ(userVersion(file("u1")), 1);
    EXPECT_FALSE(db->isInitialized());
    // With the store closed, every call below answers with its neutral value: 0, an empty list, an
    // empty string, -1 or false.
    EXPECT_EQ(db->getRecordCount(), 0);
    EXPECT_TRUE(db->getRecordingList(0, 10).isEmpty());
    EXPECT_EQ(db->getRecordingPathByRecordId(1), "");
    EXPECT_EQ(add(1), -1);
    EXPECT_FALSE(db->deleteRecordByRecordId(1));
}

TEST_F(Store, LaterVersionOpensUnchanged)
{
    // Version 3 is above the current 2. The number must not be lowered, and inserting still works
    // because the columns a row needs are present.
    makeFile(file("u1"), {kV1Table, "ALTER TABLE LOCALRECORD ADD COLUMN sceneid Text", "PRAGMA user_version=3"});
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    EXPECT_EQ(userVersion(file("u1")), 3);
    EXPECT_GT(add(1), 0);
}

TEST_F(Store, UnsafeUserIdsAreRefused)
{
    // The id becomes one folder name below folder(), so empty ids, dot names and both kinds of
    // separator are rejected, and a refusal leaves the store closed.
    for (const QString uid : {"", "..", "../x", "a/b", "a\\b", "."}) {
        EXPECT_FALSE(db->initWithDBFolder(folder(), uid)) << uid.toStdString();
        EXPECT_FALSE(db->isInitialized());
    }
    // From <dir>/DB the id "../x" would lead to <dir>/x, so that is where a stray folder would
    // appear.
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
    // Dots inside a name lead nowhere else: such a user has a store as every other.
    EXPECT_TRUE(db->initWithDBFolder(folder(), "a..b"));
    EXPECT_TRUE(QFile::exists(file("a..b")));
}

// Every column a row is written with comes back in the page's list.
TEST_F(Store, EveryInsertedColumnComesBack)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    const qint64 id = db->insertRecord("conf-7", "Weekly", "rec_7.mp4", "2024-05-06T07:08:09+02:00", 3661,
                                       dir.path() + "/rec_7.mp4", "scene-3");
    ASSERT_GT(id, 0);
    const QJsonArray items = db->getRecordingList(0, 10);
    ASSERT_EQ(items.size(), 1);
    const QJsonObject item = items.at(0).toObject();
    // The list hands out each of these as a string, numbers included: the id and the duration 3661
    // are compared as text.
    const std::pair<const char*, QString> fields[] = {
        {"file_id", QString::number(id)},
        {"conference_id", "conf-7"},
        {"name", "Weekly"},
        {"file_name", "rec_7.mp4"},
        {"begin_time", "2024-05-06T07:08:09+02:00"},
        {"duration", "3661"},
        {"url", dir.path() + "/rec_7.mp4"},
        {"scene_id", "scene-3"},
    };
    for (const auto& [key, value] : fields) EXPECT_EQ(item.value(key).toString(), value) << key;
}

TEST_F(Store, TheSoundFileNamedIsTheOneBesideTheVideo)
{
    // The converter writes "<name>_<n>.mp3" beside "<name>_<n>.mp4"; a meeting's name (and so its
    // folder) may itself hold ".mp4".
    const std::pair<QString, QString> cases[] = {
        {"/r/2024-x-Weekly-1/Weekly_0.mp4", "/r/2024-x-Weekly-1/Weekly_0.mp3"},
        {"/r/2024-x-demo.mp4 talk-1/demo.mp4 talk_0.mp4", "/r/2024-x-demo.mp4 talk-1/demo.mp4 talk_0.mp3"},
        {"/r/a.mp4/record_2.mp4", "/r/a.mp4/record_2.mp3"},
    };
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    for (const auto& [video, sound] : cases) {
        ASSERT_GT(db->insertRecord("c", "n", QFileInfo(video).fileName(), "t", 1, video, {}), 0);
        // The list is newest first, so a page of one row at offset 0 is the row just inserted.
        const QJsonObject item = db->getRecordingList(0, 1).at(0).toObject();
        // extend_info is JSON text inside a JSON string and needs a second parse. Only the final
        // ".mp4" may change: replacing each one would turn "/r/a.mp4/record_2.mp4" into a path in
        // a folder "/r/a.mp3".
        const QJsonObject extend = QJsonDocument::fromJson(item.value("extend_info").toString().toUtf8()).object();
        EXPECT_EQ(extend.value("mp3_url").toString().toStdString(), sound.toStdString()) << video.toStdString();
    }
}

TEST_F(Store, PagingNewestFirst)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    // In a new database the ids count up from 1, so row i gets id i and the cases can name ids
    // directly.
    for (int i = 1; i <= 25; ++i)
        add(i);
    struct Case { int offset, count; QStringList ids; };
    // Offset 20 skips ids 25 to 6 and leaves five rows, fewer than the ten asked for. A count of 0
    // gives nothing, while -1 means no limit: offset 24 then leaves just id 1.
    const Case cases[] = {
        {0, 10, {"25", "24", "23", "22", "21", "20", "19", "18", "17", "16"}},
        {20, 10, {"5", "4", "3", "2", "1"}},
        {0, 0, {}},
        {24, -1, {"1"}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const auto& v : db->getRecordingList(c.offset, c.count))
            ids.append(v.toObject().value("file_id").toString());
        EXPECT_EQ(ids, c.ids) << c.offset << "," << c.count;
    }
    EXPECT_EQ(db->getRecordingList(0, -1).size(), 25);
    EXPECT_EQ(db->getRecordCount(), 25);
}

TEST_F(Store, DeletionRenameAndDurationReportTheirRealOutcome)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    const qint64 first = add(1, "/r/a_1.mp4", "s1");
    const qint64 second = add(2, "/r/b_1.mp4");
    // Deletes the row with the highest id on purpose. Without AUTOINCREMENT SQLite would hand that
    // id out again to the next insert, and an old reference would point to a different recording.
    EXPECT_TRUE(db->deleteRecordByRecordId(quint64(second)));
    EXPECT_FALSE(db->deleteRecordByRecordId(quint64(second)));
    EXPECT_FALSE(db->deleteRecordByRecordId(999));
    // Ids are never given out twice.
    EXPECT_GT(add(3), second);

    EXPECT_TRUE(db->changeRecordName(QString::number(first), "renamed"));
    EXPECT_FALSE(db->changeRecordName("not-a-number", "x"));
    EXPECT_FALSE(db->changeRecordName("999", "x"));

    // The duration goes to the recording named, not to whichever row is newest.
    EXPECT_TRUE(db->updateDuration(first, 42));
    EXPECT_FALSE(db->updateDuration(999, 1));
    // Rows 3 and 1 remain, newest first, so the last item is the first recording.
    QJsonObject oldest = db->getRecordingList(0, 10).last().toObject();
    EXPECT_EQ(oldest.value("name").toString(), "renamed");
    EXPECT_EQ(oldest.value("duration").toString(), "42");
    // quint64(-1) is the largest unsigned 64-bit value, beyond SQLite's signed integers; it still
    // has to come back as the same unsigned number.
    EXPECT_TRUE(db->updateDuration(first, quint64(-1)));
    EXPECT_EQ(db->getRecordingList(0, 10).last().toObject().value("duration").toString(), "18446744073709551615");

    // A given scene must match the row's own, "s1" here; an empty scene matches by conference id
    // alone.
    EXPECT_EQ(db->getRecordingPathByConferenceId("conf1", "s1"), "/r/a_1.mp4");
    EXPECT_EQ(db->getRecordingPathByConferenceId("conf1", "other"), "");
    EXPECT_EQ(db->getRecordingPathByConferenceId("conf1", ""), "/r/a_1.mp4");
    EXPECT_EQ(db->getRecordingPathByRecordId(quint64(first)), "/r/a_1.mp4");
}

TEST_F(Store, ServiceUpdatesItsOwnRecordAndClearsOnlyKnownFolders)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    const QString recFolder = dir.path() + "/recordings/meeting1";
    QDir().mkpath(recFolder + "/tmp");
    QFile f(recFolder + "/m_0.mp4");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    f.close();
    DBService* service = DBService::GetInstance();
    RecordDBEntity mine;
    mine.conferenceId = "c1";
    mine.fullPath = recFolder + "/m_0.mp4";
    // addRecord() writes the new row's id into the entity, and the later calls by id depend on it.
    ASSERT_TRUE(service->addRecord(mine));
    EXPECT_FALSE(mine.fileId.isEmpty());
    EXPECT_TRUE(service->updateDuration(5));
    // This row goes in through DBManager, past the service. It becomes item 0, while the service's
    // updateDuration() must go on changing its own record, now item 1.
    add(9);  // another recording arrives later
    EXPECT_TRUE(service->updateDuration(6));
    const QJsonArray items = db->getRecordingList(0, 10);
    EXPECT_EQ(items.at(0).toObject().value("duration").toString(), "9");
    EXPECT_EQ(items.at(1).toObject().value("duration").toString(), "6");
    EXPECT_EQ(items.at(1).toObject().value("file_size").toString(), "5");
    EXPECT_TRUE(service->isRecordExist(mine.fileId));
    // By id: the row named, whichever was added last.
    EXPECT_TRUE(service->updateDurationOf(mine.fileId, 8));
    EXPECT_EQ(db->getRecordingList(0, 10).at(1).toObject().value("duration").toString(), "8");
    EXPECT_FALSE(service->updateDurationOf("not-an-id", 1));

    // A folder the store does not list is left alone.
    const QString stranger = dir.path() + "/precious";
    QDir().mkpath(stranger);
    QFile keep(stranger + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The argument is a recording's file path, and the folder around it is what would be removed.
    // No row lists this folder, so its contents stay.
    service->ClearRecordFiles(stranger + "/anything");
    EXPECT_TRUE(QFile::exists(stranger + "/keep.txt"));
    service->ClearRecordFiles(QDir::homePath() + "/x");

    // This path is listed, so the whole folder goes, tmp included. The row itself stays:
    // deleteRecord() below still finds it once and then reports false.
    service->ClearRecordFiles(recFolder + "/m_0.mp4");
    EXPECT_FALSE(QFileInfo::exists(recFolder));

    QList<std::shared_ptr<RecordDBEntity>> list{std::make_shared<RecordDBEntity>(mine)};
    const QJsonArray json = RecordDBEntity::ConvertToJson(list);
    // toInt(-1) would give -1 for a string, so this also checks the type: ConvertToJson() writes a
    // number where getRecordingList() writes text.
    EXPECT_EQ(json.at(0).toObject().value("file_size").toInt(-1), 0);  // the file is gone: the number 0
    EXPECT_TRUE(RecordDBEntity::ConvertToJson({}).isEmpty());
    EXPECT_TRUE(service->deleteRecord(mine.fileId));
    EXPECT_FALSE(service->deleteRecord(mine.fileId));
}

// A recording listed straight in a home reached through a link: the home is still not emptied.
TEST_F(Store, ClearingNeverEmptiesALinkedHome)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    // The temporary folder may itself be reached through a link, so its path is resolved first;
    // that leaves "home" as the one link between the two forms.
    const QString real = QDir(dir.path()).canonicalPath() + QStringLiteral("/zuv home é中");
    const QString linked = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, linked));
    for (const char* name : {"/rec.mp4", "/keep.txt"}) {
        QFile f(real + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Listing the recording makes its folder a known one, so only the check for the home folder
    // can keep keep.txt.
    add(1, linked + "/rec.mp4");
    const QByteArray home = qgetenv("HOME");
    // On Unix QDir::homePath() reads HOME, so it must name the link before the call. It is put
    // back before the expectation, as later tests run in the same process.
    qputenv("HOME", linked.toUtf8());
    DBService::GetInstance()->ClearRecordFiles(linked + "/rec.mp4");
    qputenv("HOME", home);
    EXPECT_TRUE(QFile::exists(real + "/keep.txt"));
}

namespace {

// An MP4 of only its type and movie header, the header giving `ms` milliseconds; no movie header
// at all when ms is negative (the start of a file whose writing was cut off).
void writeMp4(const QString& path, qint64 ms)
{
    // MP4 stores its integers with the highest byte first: 18400 is 0x47E0 and is written as 00 00
    // 47 E0.
    auto be32 = [](QByteArray& b, quint32 v) {
        for (int shift : {24, 16, 8, 0}) b.append(char((v >> shift) & 0xff));
    };
    QByteArray data;
    // A box's size counts its own header: 4 bytes of size, 4 of type, 4 of brand and 4 of minor
    // version make 16.
    be32(data, 16);
    data += "ftypisom";
    be32(data, 0x200);
    if (ms >= 0) {
        QByteArray mvhd(100, '\0');
        QByteArray fields;
        be32(fields, 0);     // version, flags
        be32(fields, 0);     // created
        be32(fields, 0);     // modified
        be32(fields, 1000);  // time scale
        be32(fields, quint32(ms));
        // The five fields fill the first 20 bytes and replace exactly as many, so the body keeps
        // its 100 bytes and the sizes written below stay true.
        mvhd.replace(0, fields.size(), fields);
        // The outer box holds its own 8-byte header, the inner box's 8-byte header and the
        // 100-byte body, 116 in all; the inner size is 108.
        be32(data, 8 + 8 + 100);
        data += "moov";
        be32(data, 8 + 100);
        data += "mvhd";
        data += mvhd;
    } else {
        be32(data, 40);
        data += "mdat";
        data += QByteArray(32, 'x');
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// The list tells a recording waiting for its conversion from a converted one, and takes the
// length of a converted one from its file (the stored counter is written every few seconds and
// misses the last ones after a crash).
TEST_F(Store, TheListSaysWhatIsNotConvertedAndTheConvertedFilesLength)
{
    ASSERT_TRUE(db->initWithDBFolder(folder(), "u1"));
    const QString converted = dir.path() + "/rec/converted", cut = dir.path() + "/rec/cut",
                  waiting = dir.path() + "/rec/waiting", moved = dir.path() + "/rec/moved";
    // The tmp folder is what marks a recording as possibly waiting. With it, a video without a
    // movie header, or no video at all, counts as unconverted; "moved" has neither tmp nor video
    // and is not reported as waiting.
    for (const QString& f : {converted, cut, waiting}) QDir().mkpath(f + "/tmp");
    QDir().mkpath(moved);
    writeMp4(converted + "/m_0.mp4", 18400);
    writeMp4(cut + "/m_0.mp4", -1);  // a conversion killed half-way
    struct Row { QString path; QString unconverted, duration; };
    // 18400 ms is listed as 18 whole seconds in place of the stored 15. The other rows have no
    // readable length and keep 15.
    const Row rows[] = {{converted + "/m_0.mp4", "0", "18"},
                        {cut + "/m_0.mp4", "1", "15"},
                        {waiting + "/m_0.mp4", "1", "15"},
                        {moved + "/m_0.mp4", "0", "15"}};
    for (const Row& r : rows)
        db->insertRecord("c", "n", "m_0.mp4", "2024-01-01T10:00:00+01:00", 15, r.path, {});
    // The second pass must give the same answers after the first listing has already corrected a
    // length.
    for (int pass = 0; pass < 2; ++pass) {
        const QJsonArray items = db->getRecordingList(0, 10);
        ASSERT_EQ(items.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // Rows were inserted in array order but are listed newest first, so item 3 - i belongs
            // to rows[i].
            const QJsonObject item = items.at(3 - i).toObject();
            const Row& r = rows[i];
            EXPECT_EQ(item.value("url").toString(), r.path);
            EXPECT_EQ(item.value("unconverted").toString(), r.unconverted) << r.path.toStdString();
            EXPECT_EQ(item.value("duration").toString(), r.duration) << r.path.toStdString();
        }
    }
    // The corrected length is stored, not only listed.
    QStringList stored;
    // Closes the store first, so the values read next come from the file and not from anything
    // DBManager holds.
    db->uninit();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "lengths");
        d.setDatabaseName(file("u1"));
        ASSERT_TRUE(d.open());
        QSqlQuery lengths(d);
        ASSERT_TRUE(lengths.exec("select duration from LOCALRECORD order by id"));
        while (lengths.next()) stored << lengths.value(0).toString();
        d.close();
    }
    QSqlDatabase::removeDatabase("lengths");
    EXPECT_EQ(stored, (QStringList{"18", "15", "15", "15"}));
}

// The test defined below main still runs: gtest registers tests during static initialization,
// before main starts. The application object must exist before the first database is opened,
// because Qt needs it to load SQL drivers.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The recordings folder under a home reached through a link: the list may name the folder's other
// recording by the real path while the deleted one comes by the link, or the other way round.
// The other keeps its file either way, and a recording of its own folder still goes whole.
TEST(RecordingRemovalPaths, AFolderSharedUnderAnotherFormOfItsPathKeepsTheOthersFiles)
{
    QTemporaryDir tmp;
    const QString real = QDir(tmp.path()).canonicalPath() + QStringLiteral("/zuv home é中/record");
    const QString linked = tmp.filePath("home") + QStringLiteral("/record");
    ASSERT_TRUE(QDir().mkpath(real));
    // The link stands for the parent of "record", so both forms of the path end in the same folder
    // and differ only higher up.
    ASSERT_TRUE(QFile::link(QFileInfo(real).path(), tmp.filePath("home")));
    // Each case mixes the forms differently. In the third the root is given by the link and the
    // deleted file by its real path, so comparing the strings alone would not place the file under
    // the root.
    const struct {
        QString root, mine, other;
    } cases[] = {
        {linked, linked, real},
        {real, real, linked},
        {linked, real, linked},
    };
    for (const auto& c : cases) {
        QDir(real + "/m1").removeRecursively();
        QDir().mkpath(real + "/m1");
        for (const char* name : {"/m1/a.mp4", "/m1/b.mp4"}) {
            QFile f(real + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The second argument lists the folders that recordings may lie in; folder() is non-empty
        // once the file is found to belong to one of them.
        RecordingRemoval removal(c.mine + "/m1/a.mp4", {c.root});
        ASSERT_FALSE(removal.folder().isEmpty()) << c.mine.toStdString();
        // The list passed in includes the recording being deleted. Since b.mp4 shares the folder,
        // only a.mp4 may go.
        EXPECT_TRUE(removal.remove({c.mine + "/m1/a.mp4", c.other + "/m1/b.mp4"}));
        EXPECT_FALSE(QFile::exists(real + "/m1/a.mp4"));
        EXPECT_TRUE(QFile::exists(real + "/m1/b.mp4")) << "removing " << c.mine.toStdString() << " beside "
                                                        << c.other.toStdString();
        // Kept as unconverted under the other form of its folder's path: forgotten all the same.
        QSettings().setValue("Record/Unconverted", QVariantMap{{c.mine + "/m1", "m1"}});
        // Now the file comes by one form of the path, while its own row and the settings entry use
        // the other. Taken for a different recording, that row would keep the folder alive.
        RecordingRemoval last(c.other + "/m1/b.mp4", {c.root});
        EXPECT_TRUE(last.remove({c.mine + "/m1/b.mp4"}));
        EXPECT_FALSE(QFileInfo::exists(real + "/m1")) << "its own row by another form is no other recording";
        EXPECT_FALSE(QSettings().contains("Record/Unconverted")) << c.mine.toStdString();
    }
}
