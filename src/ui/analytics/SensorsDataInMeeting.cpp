/*
 * Turns loose keys and values into property lists and hands each list to SensorsData, which does
 * the recording. Most event builders start from withMeeting(), which puts the meeting id first
 * when one is set, then append pairs through text(), number() and uid(), which leave out a
 * property when the argument they test is empty. The id and its key are static, so setMeetingId()
 * affects events built after it and not lists already built.
 */
#include "SensorsDataInMeeting.h"

std::string SensorsDataInMeeting::meeting_id;
std::string SensorsDataInMeeting::meeting_id_key = "conference_id";

namespace {

using List = std::vector<EventProperty>;

// Builds a fresh list on each call, so the caller can append to it without touching shared state.
// With no meeting id the list starts empty instead of holding an empty value.
List withMeeting()
{
    List list;
    if (!SensorsDataInMeeting::meeting_id.empty())
        list.emplace_back(SensorsDataInMeeting::meeting_id_key, SensorsDataInMeeting::meeting_id, EVENT_VALUE_STRING);
    return list;
}

// An empty key drops the pair, which lets a caller leave an argument unused; an empty value under
// a real key is still reported.
void text(List& list, const std::string& key, const std::string& value)
{
    if (!key.empty())
        list.emplace_back(key, value, EVENT_VALUE_STRING);
}

// EventProperty carries its value as text, so the type tag is what marks a number: 3 is stored as
// "3" with EVENT_VALUE_NUMBER.
void number(List& list, const std::string& key, int value)
{
    if (!key.empty())
        list.emplace_back(key, std::to_string(value), EVENT_VALUE_NUMBER);
}

// The value is tested here and not the key, because the key is fixed: an event without a user gets
// no uid property at all.
void uid(List& list, const std::string& userId)
{
    if (!userId.empty())
        list.emplace_back("uid", userId, EVENT_VALUE_STRING);
}

} // namespace

void SensorsDataInMeeting::Init(const std::string& serverUrl, const std::string& distinctId,
                                const std::string& stagingPath)
{
    SensorsData::Init(serverUrl, distinctId, stagingPath);
}

// Only a true useMidKey touches the key, and nothing here sets it back: after one such call, a
// later call with false still reports under "mid". An empty id makes withMeeting() leave the
// property out.
void SensorsDataInMeeting::setMeetingId(const std::string& id, bool useMidKey)
{
    meeting_id = id;
    if (useMidKey)
        meeting_id_key = "mid";
}

void SensorsDataInMeeting::Shutdown() { SensorsData::Shutdown(); }
bool SensorsDataInMeeting::Flush() { return SensorsData::Flush(); }
void SensorsDataInMeeting::RegisterSuperProperties(std::vector<EventProperty>& properties)
{
    SensorsData::RegisterSuperProperties(properties);
}
void SensorsDataInMeeting::RegisterSuperProperty(const EventProperty& property)
{
    // The callee takes a non-const reference, which a temporary cannot bind to, hence the named
    // one-element list.
    List list{property};
    SensorsData::RegisterSuperProperties(list);
}

void SensorsDataInMeeting::addEvent(const std::string& event)
{
    List list = withMeeting();
    SensorsData::AddEvent(event, list);
}

// Forwards the caller's list as it stands; the meeting id is not added here, so a caller that
// wants it must include it.
void SensorsDataInMeeting::addEvent(const std::string& event, std::vector<EventProperty>& properties)
{
    SensorsData::AddEvent(event, properties);
}

// With meeting id "m1" and the default key, ("join", "u7", "count", 3) sends conference_id "m1",
// uid "u7" and count "3", in that order.
void SensorsDataInMeeting::addEventValue(const std::string& event, const std::string& userId, const std::string& key,
                                         int value)
{
    List list = withMeeting();
    uid(list, userId);
    number(list, key, value);
    SensorsData::AddEvent(event, list);
}

void SensorsDataInMeeting::addEventValue(const std::string& event, const std::string& userId, const std::string& key,
                                         const std::string& value)
{
    List list = withMeeting();
    uid(list, userId);
    text(list, key, value);
    SensorsData::AddEvent(event, list);
}

// Only the number joins the property list; the strings travel beside it under listKey, which,
// unlike numberKey, is not tested for being empty here.
void SensorsDataInMeeting::addEventListValue(const std::string& event, const std::string& listKey,
                                             std::vector<std::string>& values, const std::string& numberKey,
                                             int value)
{
    List list = withMeeting();
    number(list, numberKey, value);
    SensorsData::AddEventListValue(event, list, listKey, values);
}

void SensorsDataInMeeting::addEventValue2(const std::string& event, const std::string& key1, const std::string& text1,
                                          const std::string& key2, const std::string& text2)
{
    List list = withMeeting();
    text(list, key1, text1);
    text(list, key2, text2);
    SensorsData::AddEvent(event, list);
}

void SensorsDataInMeeting::addEventValue2(const std::string& event, const std::string& key1, const std::string& text1,
                                          const std::string& key2, int number2)
{
    List list = withMeeting();
    text(list, key1, text1);
    number(list, key2, number2);
    SensorsData::AddEvent(event, list);
}

void SensorsDataInMeeting::addEventValue2(const std::string& event, const std::string& key1, int number1,
                                          const std::string& key2, int number2)
{
    List list = withMeeting();
    number(list, key1, number1);
    number(list, key2, number2);
    SensorsData::AddEvent(event, list);
}

// An empty key removes just its own pair: with key2 empty, key1 and key3 still go out.
void SensorsDataInMeeting::addEventValue3(const std::string& event, const std::string& key1, const std::string& text1,
                                          const std::string& key2, const std::string& text2, const std::string& key3,
                                          int number3)
{
    List list = withMeeting();
    text(list, key1, text1);
    text(list, key2, text2);
    number(list, key3, number3);
    SensorsData::AddEvent(event, list);
}

void SensorsDataInMeeting::addEventValue3(const std::string& event, const std::string& key1, const std::string& text1,
                                          const std::string& key2, int number2, const std::string& key3, int number3)
{
    List list = withMeeting();
    text(list, key1, text1);
    number(list, key2, number2);
    number(list, key3, number3);
    SensorsData::AddEvent(event, list);
}

void SensorsDataInMeeting::addEventValue4(const std::string& event, const std::string& key1, const std::string& text1,
                                          const std::string& key2, const std::string& text2, const std::string& key3,
                                          const std::string& text3, const std::string& key4, int number4)
{
    List list;
    text(list, key1, text1);
    text(list, key2, text2);
    text(list, key3, text3);
    number(list, key4, number4);
    SensorsData::AddEvent(event, list);
}
