#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace sensors_analytics {
class PropertiesNode;
}

enum EVENT_VALUE_TYPE {
    EVENT_VALUE_STRING = 0,
    EVENT_VALUE_NUMBER = 1,
    EVENT_VALUE_BOOL = 2,
    EVENT_VALUE_STRING_LIST = 3,
    EVENT_VALUE_NUMBER_LIST = 4,
};

using EventProperty = std::tuple<std::string, std::string, EVENT_VALUE_TYPE>;

// Process-wide usage-analytics client. Any thread may add events; one data thread of its own hands
// them to the recording layer and decides when to upload. Init and Shutdown belong to the main thread.
class SensorsData {
public:
    static void Init(const std::string& serverUrl, const std::string& distinctId, const std::string& stagingPath);
    static void AddEvent(const std::string& event, std::vector<EventProperty>& properties);
    static void AddEventListValue(const std::string& event, std::vector<EventProperty>& properties,
                                  const std::string& listKey, std::vector<std::string>& list);
    static void RegisterSuperProperties(std::vector<EventProperty>& properties);
    static bool Flush();
    static void AsyncFlush();
    // Waits for the data thread's final flush and shutdown, but at most the shutdown time-out.
    static void Shutdown();
    static void setAutoFlushCount(int count);
    static void setShutdownTimeout(int milliseconds);
    static std::string GetMacineGuid();
    static std::string getMac();
    static bool isRunning();

private:
    static void dataThread(unsigned generation);
};

std::vector<std::string> stringToStrVector(const std::string& text);
std::vector<long long> stringToIntVector(const std::string& text);
std::string getMacAddress();
void _addTrack(const std::string& event, sensors_analytics::PropertiesNode& properties);
