#pragma once

// The usage-analytics recording layer: typed event properties, a JSON-lines spool in the staging
// folder, and an upload of the spool to the configured address. Thread-safe: Track may come from
// one thread while Flush and RegisterSuperProperties come from others.

#include <QJsonObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sensors_analytics {

namespace utils {

class ObjectNode {
public:
    void SetString(const std::string& key, const std::string& value);
    void SetNumber(const std::string& key, int value);
    void SetNumber(const std::string& key, long long value);
    void SetNumber(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);
    void SetDateTime(const std::string& key, long seconds, int milliseconds);
    void SetList(const std::string& key, const std::vector<std::string>& value);
    void SetList(const std::string& key, const std::vector<long long>& value);

    const QJsonObject& json() const { return m_json; }
    bool empty() const { return m_json.isEmpty(); }

private:
    QJsonObject m_json;
};

} // namespace utils

class PropertiesNode : public utils::ObjectNode {};

// Where recorded events go besides the spool; tests install a recording sink.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void onTrack(const std::string& event, const QJsonObject& properties) = 0;
    virtual void onFlush(size_t spooledRecords) = 0;
    virtual void onShutdown() = 0;
};

class Sdk {
public:
    static bool Init(const std::string& stagingPath, const std::string& serverUrl, const std::string& distinctId,
                     bool isLoginId, int maxStagingRecords);
    static void EnableLog(bool enable);
    static void Track(const std::string& event, const PropertiesNode& properties);
    static bool Flush();
    static void Shutdown();
    static void RegisterSuperProperties(const PropertiesNode& properties);

    static void SetSink(std::shared_ptr<Sink> sink);
    // The spool file of the current staging folder ("" before Init).
    static std::string SpoolFile();
};

} // namespace sensors_analytics
