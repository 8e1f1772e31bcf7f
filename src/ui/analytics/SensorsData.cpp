#include "SensorsData.h"

#include "AnalyticsSdk.h"
#include "util/UiLog.h"

#include <QNetworkInterface>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::mutex g_queueMutex;
// The recording layer is one object: a data thread left behind by a timed-out shutdown may still
// shut it down while a new sign-in sets it up again, so setting it up, recording into it and shutting
// it down are serialised.
std::mutex g_sdkMutex;
// Uploads take up to the layer's network time-out (10 s): they are serialised among themselves
// under a lock of their own, so a sign-in never waits for one; the layer keeps what is recorded
// meanwhile for the next upload.
std::mutex g_flushMutex;
// Every event is kept, also several of one name within one cycle; names still go out in order.
// Never freed, as the data thread may outlive a timed-out shutdown into the process's exit.
std::multimap<std::string, sensors_analytics::PropertiesNode>& g_pending =
    *new std::multimap<std::string, sensors_analytics::PropertiesNode>;
std::atomic<int> g_tracked{0};
std::atomic<bool> g_flushRequest{false};
std::atomic<bool> g_running{false};
std::atomic<unsigned> g_generation{0};
std::mutex g_finishedMutex;
std::condition_variable g_finishedCondition;
bool g_finished = true;
std::atomic<int> g_autoFlushCount{100};
std::atomic<int> g_shutdownTimeout{3000};

void logLine(const QString& text)
{
    qCInfo(lcZuvUi).noquote() << text;
}

long long parseInt64(const std::string& value)
{
    size_t used = 0;
    const long long number = std::stoll(value, &used, 10);
    if (used != value.size())
        throw std::invalid_argument("trailing characters");
    return number;
}

int parseInt32(const std::string& value)
{
    size_t used = 0;
    const int number = std::stoi(value, &used, 10);
    if (used != value.size())
        throw std::invalid_argument("trailing characters");
    return number;
}

// A number with a fractional part ("1.00") keeps it; whole numbers stay integers (64-bit when wide).
void setNumber(sensors_analytics::PropertiesNode& node, const std::string& key, const std::string& value,
               bool wide)
{
    if (value.find_first_of(".eE") == std::string::npos) {
        if (wide)
            node.SetNumber(key, parseInt64(value));
        else
            node.SetNumber(key, parseInt32(value));
        return;
    }
    // The callers write a decimal point whatever the user's locale, which std::stod would follow.
    double number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || stop != end || !std::isfinite(number))
        throw std::invalid_argument("not a number");
    node.SetNumber(key, number);
}

// Kinds 0-2 with 32-bit numbers; the first failure ends the conversion (what was built is kept).
void convertScalars(std::vector<EventProperty>& properties, sensors_analytics::PropertiesNode& node)
{
    try {
        for (const auto& [key, value, type] : properties) {
            switch (type) {
            case EVENT_VALUE_STRING: node.SetString(key, value); break;
            case EVENT_VALUE_NUMBER: setNumber(node, key, value, false); break;
            case EVENT_VALUE_BOOL: node.SetBool(key, parseInt32(value) != 0); break;
            default: break;
            }
        }
    } catch (const std::exception&) {
    }
}

} // namespace

std::vector<std::string> stringToStrVector(const std::string& text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!out.empty() && !out.back().empty() && out.back().front() == '"' &&
            !(out.back().size() >= 2 && out.back().back() == '"'))
            out.back() += "," + item;
        else
            out.push_back(item);
        std::string& last = out.back();
        if (last.size() >= 2 && last.front() == '"' && last.back() == '"')
            last = last.substr(1, last.size() - 2);
        else if (last == "\"")
            last.clear();
    }
    return out;
}

std::vector<long long> stringToIntVector(const std::string& text)
{
    std::vector<long long> out;
    if (text.empty())
        return out;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        out.push_back(parseInt64(item));
    return out;
}

std::string getMacAddress()
{
    // No "en0" here: the first interface that is not loopback and has a hardware address.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString address = iface.hardwareAddress().toUpper();
        if (address.size() == 17 && address != "00:00:00:00:00:00")
            return address.toStdString();
    }
    std::printf("Error: no network interface with a hardware address\n");
    return "nil";
}

void _addTrack(const std::string& event, sensors_analytics::PropertiesNode& properties)
{
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_pending.emplace(event, properties);
}

void SensorsData::Init(const std::string& serverUrl, const std::string& distinctId, const std::string& stagingPath)
{
    logLine("Init");
    const std::string id = distinctId.empty() ? GetMacineGuid() : distinctId;
    logLine(QString::fromStdString("distinct_id: " + id));
    // The recording layer is ready before the data thread starts, so that events already waiting
    // are not handed to it uninitialised (and lost) by the thread's first cycle.
    // Under the layer's lock up to the new thread's generation, so a thread left behind sees the
    // newer generation before it may shut the layer down again.
    std::lock_guard<std::mutex> sdk(g_sdkMutex);
    sensors_analytics::Sdk::Init(stagingPath, serverUrl, id, !distinctId.empty(), 200);
    sensors_analytics::Sdk::EnableLog(true);
    if (!g_running.load()) {
        {
            std::lock_guard<std::mutex> lock(g_finishedMutex);
            g_finished = false;
        }
        const unsigned generation = ++g_generation;
        g_running.store(true);
        std::thread(&SensorsData::dataThread, generation).detach();
    }
}

void SensorsData::AddEvent(const std::string& event, std::vector<EventProperty>& properties)
{
    sensors_analytics::PropertiesNode node;
    for (const auto& [key, value, type] : properties) {
        try {
            switch (type) {
            case EVENT_VALUE_STRING: node.SetString(key, value); break;
            case EVENT_VALUE_NUMBER:
                if (key == "$time") {
                    size_t used = 0;
                    const unsigned long long ms = std::stoull(value, &used, 10);
                    if (used != value.size())
                        throw std::invalid_argument("trailing characters");
                    node.SetDateTime(key, static_cast<long>(ms / 1000), static_cast<int>(ms % 1000));
                } else {
                    setNumber(node, key, value, true);
                }
                break;
            case EVENT_VALUE_BOOL: node.SetBool(key, parseInt32(value) != 0); break;
            case EVENT_VALUE_STRING_LIST: {
                const auto list = stringToStrVector(value);
                if (!list.empty())
                    node.SetList(key, list);
                break;
            }
            case EVENT_VALUE_NUMBER_LIST: {
                const auto list = stringToIntVector(value);
                if (!list.empty())
                    node.SetList(key, list);
                break;
            }
            default: break;
            }
        } catch (const std::exception&) {
            logLine(QString::fromStdString("AddEvent faild, key: " + key + " value: " + value));
        }
    }
    _addTrack(event, node);
}

void SensorsData::AddEventListValue(const std::string& event, std::vector<EventProperty>& properties,
                                    const std::string& listKey, std::vector<std::string>& list)
{
    sensors_analytics::PropertiesNode node;
    convertScalars(properties, node);
    if (!listKey.empty())
        node.SetList(listKey, list);
    _addTrack(event, node);
}

void SensorsData::RegisterSuperProperties(std::vector<EventProperty>& properties)
{
    logLine("RegisterSuperProperties");
    sensors_analytics::PropertiesNode node;
    convertScalars(properties, node);
    std::lock_guard<std::mutex> sdk(g_sdkMutex);
    sensors_analytics::Sdk::RegisterSuperProperties(node);
}

bool SensorsData::Flush()
{
    logLine("Flush");
    g_tracked.store(0);
    std::lock_guard<std::mutex> flush(g_flushMutex);
    return sensors_analytics::Sdk::Flush();
}

void SensorsData::AsyncFlush()
{
    logLine("AsyncFlush ,in");
    if (g_running.load()) {
        g_flushRequest.store(true);
        return;
    }
    logLine("AsyncFlush ,return");
}

void SensorsData::dataThread(unsigned generation)
{
    logLine("dataThread , in");
    bool keepGoing = true;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(1000000));
        std::multimap<std::string, sensors_analytics::PropertiesNode> taken;
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            taken.swap(g_pending);
        }
        for (const auto& [name, properties] : taken) {
            std::lock_guard<std::mutex> sdk(g_sdkMutex);
            sensors_analytics::Sdk::Track(name, properties);
            g_tracked.fetch_add(1);
        }
        // The request is taken before the flush, so one made while it runs is kept for the next cycle.
        const bool requested = g_flushRequest.exchange(false);
        if (g_tracked.load() > g_autoFlushCount.load() || requested) {
            g_tracked.store(0);
            std::lock_guard<std::mutex> flush(g_flushMutex);
            sensors_analytics::Sdk::Flush();
        }
        if (!keepGoing)
            break;
        // A thread left behind by a timed-out shutdown ends when a newer one has started.
        keepGoing = g_running.load() && g_generation.load() == generation;
    }
    if (g_generation.load() == generation) {
        logLine("flush begin");
        std::lock_guard<std::mutex> flush(g_flushMutex);
        sensors_analytics::Sdk::Flush();
    }
    // A sign-in during that upload has set the layer up for its own thread: this one leaves it be.
    std::unique_lock<std::mutex> sdk(g_sdkMutex);
    if (g_generation.load() == generation) {
        logLine("Shutdown begin");
        sensors_analytics::Sdk::Shutdown();
        logLine("Shutdown end");
        {
            std::lock_guard<std::mutex> lock(g_finishedMutex);
            g_finished = true;
        }
        g_finishedCondition.notify_one();
    }
    logLine("dataThread , out");
}

void SensorsData::Shutdown()
{
    logLine("Shutdown ,in");
    if (!g_running.load()) {
        logLine("Shutdown ,return");
        return;
    }
    g_running.store(false);
    std::unique_lock<std::mutex> lock(g_finishedMutex);
    const int timeout = std::max(1, g_shutdownTimeout.load());
    // Bounded: the quit path never waits longer than one time-out for the data thread.
    if (!g_finishedCondition.wait_for(lock, std::chrono::milliseconds(timeout), [] { return g_finished; }))
        logLine("Shutdown ,timeout");
    logLine("Shutdown ,out");
}

void SensorsData::setAutoFlushCount(int count)
{
    logLine("setAutoFlushCount");
    g_autoFlushCount.store(count);
}

void SensorsData::setShutdownTimeout(int milliseconds)
{
    logLine("setShutdownTimeout");
    g_shutdownTimeout.store(milliseconds);
}

std::string SensorsData::GetMacineGuid()
{
    static std::once_flag once;
    static std::string cached;
    std::call_once(once, [] { cached = getMacAddress(); });
    return cached;
}

std::string SensorsData::getMac()
{
    return getMacAddress();
}

bool SensorsData::isRunning()
{
    return g_running.load();
}
