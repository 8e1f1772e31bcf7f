#include "AnalyticsSdk.h"

#include "ZuvHttpClient.h"
#include "util/UiLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

namespace sensors_analytics {

namespace utils {

void ObjectNode::SetString(const std::string& key, const std::string& value)
{
    m_json.insert(QString::fromStdString(key), QString::fromStdString(value));
}
void ObjectNode::SetNumber(const std::string& key, int value) { m_json.insert(QString::fromStdString(key), value); }
void ObjectNode::SetNumber(const std::string& key, long long value)
{
    m_json.insert(QString::fromStdString(key), static_cast<qint64>(value));
}
void ObjectNode::SetNumber(const std::string& key, double value) { m_json.insert(QString::fromStdString(key), value); }
void ObjectNode::SetBool(const std::string& key, bool value) { m_json.insert(QString::fromStdString(key), value); }
void ObjectNode::SetDateTime(const std::string& key, long seconds, int milliseconds)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds) * 1000 + milliseconds, Qt::UTC);
    m_json.insert(QString::fromStdString(key), time.toString(Qt::ISODateWithMs));
}
void ObjectNode::SetList(const std::string& key, const std::vector<std::string>& value)
{
    QJsonArray array;
    for (const auto& item : value)
        array.append(QString::fromStdString(item));
    m_json.insert(QString::fromStdString(key), array);
}
void ObjectNode::SetList(const std::string& key, const std::vector<long long>& value)
{
    QJsonArray array;
    for (long long item : value)
        array.append(static_cast<qint64>(item));
    m_json.insert(QString::fromStdString(key), array);
}

} // namespace utils

namespace {

struct State {
    std::mutex mutex;
    QString stagingPath;
    std::string serverUrl;
    std::string distinctId;
    bool isLoginId = false;
    int maxRecords = 200;
    bool log = false;
    bool initialised = false;
    QJsonObject superProperties;
    std::shared_ptr<Sink> sink;
};

// Never freed: a data thread that a shutdown gave up waiting for may still flush while the
// process exits.
State& state()
{
    static State* const s = new State;
    return *s;
}

QString spoolPath(const State& s)
{
    return s.stagingPath.isEmpty() ? QString() : QDir(s.stagingPath).filePath("events.jsonl");
}

QList<QByteArray> readSpool(const QString& path)
{
    QFile file(path);
    QList<QByteArray> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

bool writeSpool(const QString& path, const QList<QByteArray>& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : lines) {
        file.write(line);
        file.write("\n");
    }
    return file.commit();
}

// How many records at the head of the spool now are the tail of what was sent: the sent records
// the spool has not dropped meanwhile (it only drops from the front and only appends).
qsizetype sentStillSpooled(const QList<QByteArray>& sent, const QList<QByteArray>& now)
{
    for (qsizetype start = 0; start < sent.size(); ++start) {
        const qsizetype count = sent.size() - start;
        if (count <= now.size() && std::equal(sent.begin() + start, sent.end(), now.begin()))
            return count;
    }
    return 0;
}

} // namespace

bool Sdk::Init(const std::string& stagingPath, const std::string& serverUrl, const std::string& distinctId,
               bool isLoginId, int maxStagingRecords)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stagingPath = QString::fromStdString(stagingPath);
    s.serverUrl = serverUrl;
    s.distinctId = distinctId;
    s.isLoginId = isLoginId;
    s.maxRecords = maxStagingRecords > 0 ? maxStagingRecords : 200;
    s.initialised = true;
    if (!s.stagingPath.isEmpty())
        QDir().mkpath(s.stagingPath);
    return true;
}

void Sdk::EnableLog(bool enable)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().log = enable;
}

void Sdk::Track(const std::string& event, const PropertiesNode& properties)
{
    State& s = state();
    std::shared_ptr<Sink> sink;
    QJsonObject merged;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialised)
            return;
        merged = s.superProperties;
        for (auto it = properties.json().begin(); it != properties.json().end(); ++it)
            merged.insert(it.key(), it.value());
        QJsonObject record{{"event", QString::fromStdString(event)},
                           {"distinct_id", QString::fromStdString(s.distinctId)},
                           {"login_id", s.isLoginId},
                           {"time", QDateTime::currentMSecsSinceEpoch()},
                           {"properties", merged}};
        const QString path = spoolPath(s);
        if (!path.isEmpty()) {
            QList<QByteArray> lines = readSpool(path);
            lines.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
            while (lines.size() > s.maxRecords)
                lines.removeFirst(); // the spool is bounded; the oldest records go first
            writeSpool(path, lines);
        }
        if (s.log)
            qCDebug(lcZuvUi) << "analytics track" << QString::fromStdString(event);
        sink = s.sink;
    }
    if (sink)
        sink->onTrack(event, merged);
}

bool Sdk::Flush()
{
    State& s = state();
    QString path;
    std::string url;
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialised)
            return false;
        path = spoolPath(s);
        url = s.serverUrl;
        sink = s.sink;
    }
    const QList<QByteArray> lines = path.isEmpty() ? QList<QByteArray>() : readSpool(path);
    if (sink)
        sink->onFlush(static_cast<size_t>(lines.size()));
    if (lines.isEmpty())
        return true;
    if (url.empty())
        return false; // nowhere to send: the records stay spooled
    QByteArray body;
    for (const QByteArray& line : lines)
        body += line + '\n';
    ZuvHttpClient client;
    client.SetRequestUrl(url);
    client.SetRequestMethod(HTTP_POST);
    client.AddRequestHeader("Content-Type", "application/x-ndjson");
    client.SetTimeout(10);
    client.SetPostFileds(body.toStdString());
    const int rc = client.ExecRequest();
    const int status = client.GetResponseCode();
    if (rc != 0 || status < 200 || status >= 300)
        return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    // Drop what was sent; records tracked meanwhile stay. A full spool may have dropped the oldest
    // sent records in between, so the sent ones still present are found by content, not by count.
    QList<QByteArray> now = readSpool(path);
    now.erase(now.begin(), now.begin() + sentStillSpooled(lines, now));
    writeSpool(path, now);
    return true;
}

void Sdk::Shutdown()
{
    State& s = state();
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.initialised = false;
        sink = s.sink;
    }
    if (sink)
        sink->onShutdown();
}

void Sdk::RegisterSuperProperties(const PropertiesNode& properties)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    for (auto it = properties.json().begin(); it != properties.json().end(); ++it)
        state().superProperties.insert(it.key(), it.value());
}

void Sdk::SetSink(std::shared_ptr<Sink> sink)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

std::string Sdk::SpoolFile()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return spoolPath(state()).toStdString();
}

} // namespace sensors_analytics
