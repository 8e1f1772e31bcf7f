#include "DBManager.h"

#include "RecordingConversion.h"

#include "dispatch/SerialQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS LOCALRECORD (id INTEGER PRIMARY KEY AUTOINCREMENT, conferenceid TEXT, "
    "conferencename TEXT, filename TEXT, begintime TEXT, duration INTEGER, fullpath TEXT);";

QSqlDatabase db(const QString& name)
{
    return QSqlDatabase::database(name, false);
}

QString firstPath(QSqlQuery& q)
{
    return q.next() ? q.value(6).toString() : QString();
}

} // namespace

DBManager* DBManager::shareInstance()
{
    static DBManager* instance = new DBManager();
    return instance;
}

DBManager::DBManager() = default;
DBManager::~DBManager() = default;

bool DBManager::isSafeUserId(const QString& uid)
{
    // One folder name, never "." or "..": dots inside a name ("a..b") lead nowhere else, and the
    // item configuration's writer takes such an id as well.
    return !uid.isEmpty() && uid != QLatin1String(".") && uid != QLatin1String("..") && !uid.contains(QLatin1Char('/'))
           && !uid.contains(QLatin1Char('\\')) && !uid.contains(QChar(0));
}

bool DBManager::runSync(const std::function<void()>& task)
{
    return dbqueue && dbqueue->postSync(task);
}

bool DBManager::changeRows(const char* what, const QString& sql, const QVariantList& values)
{
    bool ok = false;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning().noquote() << what << "failed:" << q.lastError().text();
            return;
        }
        ok = q.numRowsAffected() > 0;
    });
    return ok;
}

bool DBManager::initWithDBFolder(const QString& dbFolder, const QString& uid)
{
    initialized = false;
    qInfo().noquote() << QStringLiteral("init folder:%1 uid:%2").arg(dbFolder, uid);
    if (!isSafeUserId(uid)) {
        qWarning().noquote() << "db refused user id";
        return false;
    }
    const QString userFolder = dbFolder + QLatin1Char('/') + uid;
    if (QFileInfo::exists(userFolder)) {
        qInfo() << "db folder exist";
    } else {
        qInfo() << "db folder not exist";
        if (!QDir().mkpath(userFolder)) {
            qWarning() << "db folder create failed";
            return false;
        }
        qInfo() << "db folder created";
    }

    uninit();
    static std::atomic<int> serial{0};
    connectionName = QStringLiteral("zuv_localrecord_%1").arg(++serial);
    dbqueue = std::make_unique<zuv::platform::SerialQueue>("db.localrecord");
    const QString path = userFolder + QStringLiteral("/ZUVMeeting.db");
    bool opened = false;
    runSync([&] {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        d.setDatabaseName(path);
        opened = d.open();
        if (!opened)
            qWarning().noquote() << "db open error:" << d.lastError().text();
    });
    if (!opened) {
        qWarning() << "db open failed";
        uninit();
        return false;
    }
    filePath = path;
    qInfo() << "db opened";

    int version = 0;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    });
    qInfo().noquote() << QStringLiteral("current version is %1, destination version is %2").arg(version).arg(kTargetVersion);
    if (version == kTargetVersion) {
        qInfo() << "no need to update db";
        initialized = true;
        return true;
    }
    if (version == 0 || version == 1) {
        if ((version == 0 && !migrateStep(0)) || !migrateStep(1)) {
            qWarning() << "update failed";
            return false;
        }
    }
    qInfo() << "update finished";
    initialized = true;
    return true;
}

bool DBManager::migrateStep(int from)
{
    qInfo().noquote() << QStringLiteral("update from %1 to %2").arg(from).arg(from + 1);
    const QStringList statements = from == 0
        ? QStringList{QString::fromLatin1(kCreateTable), QStringLiteral("PRAGMA user_version=1")}
        : QStringList{QStringLiteral("ALTER TABLE LOCALRECORD ADD COLUMN sceneid Text"),
                      QStringLiteral("PRAGMA user_version=2")};
    bool ok = false;
    runSync([&] {
        QSqlDatabase d = db(connectionName);
        if (!d.transaction()) {
            qWarning().noquote() << "update failed:" << d.lastError().text();
            return;
        }
        QSqlQuery q(d);
        ok = true;
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                qWarning().noquote() << "update failed:" << q.lastError().text();
                ok = false;
                break;
            }
        }
        if (ok)
            ok = d.commit();
        if (!ok)
            d.rollback();
    });
    return ok;
}

void DBManager::uninit()
{
    initialized = false;
    if (dbqueue) {
        const QString name = connectionName;
        dbqueue->postSync([name] {
            {
                QSqlDatabase d = QSqlDatabase::database(name, false);
                d.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        dbqueue.reset();
    }
    filePath.clear();
}

qint64 DBManager::insertRecord(const QString& conferenceId, const QString& conferenceName, const QString& fileName,
                               const QString& beginTime, quint64 duration, const QString& fullPath,
                               const QString& sceneId)
{
    qInfo() << "insert record";
    if (!initialized) {
        qWarning() << "not initialized";
        return -1;
    }
    qint64 id = -1;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        q.prepare(QStringLiteral("insert into LOCALRECORD (conferenceid, conferencename, filename, begintime, "
                                 "duration, fullpath, sceneid) values (?,?,?,?,?,?,?)"));
        q.addBindValue(conferenceId);
        q.addBindValue(conferenceName);
        q.addBindValue(fileName);
        q.addBindValue(beginTime);
        // SQLite keeps 64-bit signed integers; the same bits come back as unsigned.
        q.addBindValue(static_cast<qint64>(duration));
        q.addBindValue(fullPath);
        q.addBindValue(sceneId);
        if (!q.exec()) {
            qWarning().noquote() << "insert failed:" << q.lastError().text();
            return;
        }
        id = q.lastInsertId().toLongLong();
    });
    return id;
}

bool DBManager::updateDuration(qint64 recordId, quint64 duration)
{
    qInfo() << "updateDuration";
    if (!initialized) {
        qWarning() << "not initialized";
        return false;
    }
    return changeRows("updateDuration", QStringLiteral("update LOCALRECORD set duration = ? where id = ?"),
                      {static_cast<qint64>(duration), recordId});
}

int DBManager::getRecordCount()
{
    qInfo() << "getRecordCount";
    if (!initialized) {
        qWarning() << "not initialized";
        return 0;
    }
    int count = 0;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        if (q.exec(QStringLiteral("SELECT COUNT(*) from LOCALRECORD")) && q.next())
            count = q.value(0).toInt();
    });
    return count;
}

QJsonArray DBManager::getRecordingList(int offset, int count)
{
    if (!initialized) {
        qWarning() << "not initialized";
        return {};
    }
    QJsonArray items;
    std::vector<std::pair<qint64, quint64>> corrected;  // record id, length of its file
    runSync([&] {
        QSqlQuery q(db(connectionName));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from LOCALRECORD ORDER BY id DESC LIMIT ? OFFSET ?"));
        q.addBindValue(count);
        q.addBindValue(offset);
        if (!q.exec()) {
            qWarning().noquote() << "list failed:" << q.lastError().text();
            return;
        }
        while (q.next()) {
            QJsonObject item;
            const QString path = q.value(6).toString();
            item.insert(QStringLiteral("file_id"), QString::number(q.value(0).toLongLong()));
            item.insert(QStringLiteral("conference_id"), q.value(1).toString());
            item.insert(QStringLiteral("name"), q.value(2).toString());
            item.insert(QStringLiteral("file_name"), q.value(3).toString());
            item.insert(QStringLiteral("begin_time"), q.value(4).toString());
            item.insert(QStringLiteral("duration"), QString::number(static_cast<quint64>(q.value(5).toLongLong())));
            item.insert(QStringLiteral("url"), path);
            item.insert(QStringLiteral("file_size"), QStringLiteral("0"));
            // The converter writes the sound beside the video under the same name: only the extension
            // changes, a ".mp4" inside the meeting's name or folder stays.
            QString mp3 = path;
            if (mp3.endsWith(QLatin1String(".mp4")))
                mp3.replace(mp3.size() - 4, 4, QStringLiteral(".mp3"));
            item.insert(QStringLiteral("extend_info"),
                        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("mp3_url"), mp3}})
                                              .toJson(QJsonDocument::Compact)));
            const QFileInfo info(path);
            if (!path.isEmpty() && info.exists())
                item.insert(QStringLiteral("file_size"), QString::number(info.size()));
            else
                qInfo().noquote() << "file not exist:" << path;
            // The recording's temporary files wait for a conversion that never ended: listed as
            // not converted (a file begun by a conversion cut off is no recording).
            const bool playable = !path.isEmpty() && RecordingConversion::playable(path);
            item.insert(QStringLiteral("unconverted"),
                        !playable && RecordingConversion::hasTemporaryFiles(info.absolutePath()) ? QStringLiteral("1")
                                                                                                : QStringLiteral("0"));
            // The stored length is the recording's counter (written every few seconds, so a
            // crash loses the last ones); the converted file knows the recording's own.
            const double seconds = playable ? RecordingConversion::mp4Seconds(path) : -1;
            if (seconds >= 0) {
                const quint64 length = static_cast<quint64>(std::llround(seconds));
                if (length != static_cast<quint64>(q.value(5).toLongLong())) {
                    corrected.emplace_back(q.value(0).toLongLong(), length);
                    item.insert(QStringLiteral("duration"), QString::number(length));
                }
            }
            // Rows from before the scene column have no scene: an empty text.
            item.insert(QStringLiteral("scene_id"), q.value(7).isNull() ? QString() : q.value(7).toString());
            items.append(item);
        }
    });
    for (const auto& [id, length] : corrected) updateDuration(id, length);
    return items;
}

QString DBManager::getRecordingPathByRecordId(quint64 recordId)
{
    qInfo().noquote() << QStringLiteral("getRecordingPathByRecordId: %1").arg(recordId);
    if (!initialized) {
        qWarning() << "not initialized";
        return {};
    }
    QString path;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        q.prepare(QStringLiteral("select * from LOCALRECORD where id = ?"));
        q.addBindValue(static_cast<qint64>(recordId));
        if (!q.exec()) {
            qWarning().noquote() << q.lastError().text();
            return;
        }
        path = firstPath(q);
        if (path.isEmpty())
            qInfo() << "no record with that id";
    });
    return path;
}

QString DBManager::getRecordingPathByConferenceId(const QString& conferenceId, const QString& sceneId)
{
    qInfo().noquote() << QStringLiteral("getRecordingPathByConferenceId: %1 sceneID:%2").arg(conferenceId, sceneId);
    if (!initialized) {
        qWarning() << "not initialized";
        return {};
    }
    QString path;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        if (!sceneId.isEmpty()) {
            q.prepare(QStringLiteral("select * from LOCALRECORD where conferenceid = ? and sceneid = ?"));
            q.addBindValue(conferenceId);
            q.addBindValue(sceneId);
        } else {
            q.prepare(QStringLiteral("select * from LOCALRECORD where conferenceid = ?"));
            q.addBindValue(conferenceId);
        }
        if (q.exec())
            path = firstPath(q);
    });
    return path;
}

bool DBManager::deleteRecordByRecordId(quint64 recordId)
{
    qInfo().noquote() << QStringLiteral("deleteRecordByRecordId %1").arg(recordId);
    if (!initialized) {
        qWarning() << "not initialized";
        return false;
    }
    return changeRows("delete", QStringLiteral("delete from LOCALRECORD where id = ?"),
                      {static_cast<qint64>(recordId)});
}

bool DBManager::changeRecordName(const QString& idText, const QString& name)
{
    qInfo().noquote() << QStringLiteral("fileid %1 name %2").arg(idText, name);
    if (!initialized) {
        qWarning() << "not initialized";
        return false;
    }
    const qint64 id = idText.toLongLong();
    return changeRows("changeRecordName", QStringLiteral("update LOCALRECORD set conferencename = ? where id=?"),
                      {name, id});
}

QStringList DBManager::recordingPaths()
{
    if (!initialized)
        return {};
    QStringList paths;
    runSync([&] {
        QSqlQuery q(db(connectionName));
        if (q.exec(QStringLiteral("select fullpath from LOCALRECORD")))
            while (q.next())
                paths.append(q.value(0).toString());
    });
    return paths;
}
