/*
 * Declares a purely static interface, so callers need no instance and share one meeting id and key
 * across the process. The digit in addEventValue2 to addEventValue4 is the number of key/value
 * pairs, and the overloads pick text or number from the argument types.
 */
#pragma once

#include "SensorsData.h"

#include <string>
#include <vector>

// The facade through which the application reports usage events: adds the meeting id and forwards
// to SensorsData. Any thread for events; Init/Shutdown on the main thread.
class SensorsDataInMeeting {
public:
    // Empty means that no meeting id is reported.
    static std::string meeting_id;
    static std::string meeting_id_key;

    static void Init(const std::string& serverUrl, const std::string& distinctId, const std::string& stagingPath);
    // Call it before the events that should carry the id, because the id is read when an event's
    // list is built.
    static void setMeetingId(const std::string& id, bool useMidKey);
    static void Shutdown();
    static bool Flush();
    static void RegisterSuperProperties(std::vector<EventProperty>& properties);
    static void RegisterSuperProperty(const EventProperty& property);

    static void addEvent(const std::string& event);
    static void addEvent(const std::string& event, std::vector<EventProperty>& properties);
    // An empty userId or key leaves that property out. A bool argument promotes to int and lands
    // here, so true is reported as the number 1.
    static void addEventValue(const std::string& event, const std::string& userId, const std::string& key, int number);
    // A string literal selects this overload, since it converts to std::string but not to int.
    static void addEventValue(const std::string& event, const std::string& userId, const std::string& key,
                              const std::string& text);
    // The list is a non-const reference, so pass a named vector and not a temporary.
    static void addEventListValue(const std::string& event, const std::string& listKey,
                                  std::vector<std::string>& list, const std::string& numberKey, int number);
    static void addEventValue2(const std::string& event, const std::string& key1, const std::string& text1,
                               const std::string& key2, const std::string& text2);
    static void addEventValue2(const std::string& event, const std::string& key1, const std::string& text1,
                               const std::string& key2, int number2);
    static void addEventValue2(const std::string& event, const std::string& key1, int number1,
                               const std::string& key2, int number2);
    static void addEventValue3(const std::string& event, const std::string& key1, const std::string& text1,
                               const std::string& key2, const std::string& text2, const std::string& key3,
                               int number3);
    static void addEventValue3(const std::string& event, const std::string& key1, const std::string& text1,
                               const std::string& key2, int number2, const std::string& key3, int number3);
    static void addEventValue4(const std::string& event, const std::string& key1, const std::string& text1,
                               const std::string& key2, const std::string& text2, const std::string& key3,
                               const std::string& text3, const std::string& key4, int number4);
};
