/*
 * Converts between JSON values and socket.io messages by walking both trees recursively, and
 * builds the layer's JSON text helpers on top of that. Towards JSON, the object and array
 * converters hand each member to a shared helper, which calls back into them for nested
 * containers. Values without a counterpart are left out of their container instead of failing the
 * whole conversion. Merging and list building go through messages too, so they follow the same
 * rules.
 */
#include "SignalingMessageConversion.h"

#include <limits>

#include "platform/json/JsonText.h"

namespace zuv::rtc::conference {

namespace {

// Returns false for a null pointer or a kind without a case here, and leaves `out` untouched;
// callers then skip the member.
bool memberToJson(const sio::message::ptr& m, Json::Value& out)
{
    if (!m) return false;
    switch (m->get_flag()) {
        case sio::message::flag_integer:
            out = Json::Value(Json::Int64(m->get_int()));
            return true;
        case sio::message::flag_double:
            out = Json::Value(m->get_double());
            return true;
        case sio::message::flag_string:
            out = Json::Value(m->get_string());
            return true;
        case sio::message::flag_array:
            out = SioArrayToJsonValue(m);
            return true;
        case sio::message::flag_object:
            out = SioMessageToJsonValue(m);
            return true;
        case sio::message::flag_boolean:
            out = Json::Value(m->get_bool());
            return true;
        default:
            return false;
    }
}

}  // namespace

sio::message::ptr JsonValueToSioMessage(const Json::Value& value)
{
    switch (value.type()) {
        case Json::nullValue:
            return nullptr;
        case Json::stringValue:
            return sio::string_message::create(value.asString());
        case Json::realValue:
            return sio::double_message::create(value.asDouble());
        // Integers travel exactly as 64-bit values (the 32-bit accessors would refuse larger ones);
        // only unsigned values beyond the signed 64-bit range become doubles.
        case Json::intValue:
            return sio::int_message::create(value.asInt64());
        case Json::uintValue:
            // For example, 5 stored as unsigned becomes an integer message, while
            // 9223372036854775808 (2^63) does not fit and becomes a double, which may round large
            // values.
            if (value.isInt64()) return sio::int_message::create(value.asInt64());
            return sio::double_message::create(value.asDouble());
        case Json::booleanValue:
            return sio::bool_message::create(value.asBool());
        case Json::objectValue: {
            auto object = sio::object_message::create();
            for (const auto& name : value.getMemberNames())
                if (auto m = JsonValueToSioMessage(value[name])) object->get_map()[name] = m;
            return object;
        }
        case Json::arrayValue: {
            auto array = sio::array_message::create();
            // Null elements are dropped, so later ones move up: [1, null, 2] becomes a message
            // array of two, and positions are not kept.
            for (const auto& element : value)
                if (auto m = JsonValueToSioMessage(element)) array->get_vector().push_back(m);
            return array;
        }
    }
    return nullptr;
}

Json::Value SioMessageToJsonValue(const sio::message::ptr& message)
{
    // A missing message reads as an empty object, so callers get {} and not JSON null.
    if (!message) return Json::Value(Json::objectValue);
    const auto members = static_cast<const sio::message&>(*message).get_map();
    if (members.empty()) {
        // An array message has no named members and lands here; its flag sends it to the array
        // converter. Other kinds without members give {}.
        if (message->get_flag() == sio::message::flag_array) return SioArrayToJsonValue(message);
        return Json::Value(Json::objectValue);
    }
    Json::Value result;  // stays null when every member is left out
    for (const auto& [name, m] : members) {
        Json::Value converted;
        if (memberToJson(m, converted)) result[name] = converted;
    }
    return result;
}

Json::Value SioArrayToJsonValue(const sio::message::ptr& message)
{
    Json::Value result;
    const auto elements =
        message ? static_cast<const sio::message&>(*message).get_vector() : std::vector<sio::message::ptr>();
    // Without this early return an empty array would come out as JSON null, because `result`
    // becomes an array on its first append.
    if (elements.empty()) return Json::Value(Json::arrayValue);
    for (const auto& m : elements) {
        Json::Value converted;
        if (memberToJson(m, converted)) result.append(converted);
    }
    return result;
}

bool ParseJsonText(const std::string& text, Json::Value& out)
{
    return zuv::json::ParseJson(text, out);
}

std::string StyledJsonText(const Json::Value& value)
{
    return value.toStyledString();
}

// Merges the top-level members of two JSON texts. If one text does not parse, the other is
// returned unchanged, without restyling; if neither does, that is `second`. With {"a":1} and
// {"a":2,"b":3} the result holds a = 1 and b = 3.
std::string MergeJsonObjectKeys(const std::string& first, const std::string& second)
{
    Json::Value a, b;
    if (!ParseJsonText(first, a)) return second;
    if (!ParseJsonText(second, b)) return first;
    auto merged = sio::object_message::create();
    auto& out = merged->get_map();
    for (const auto& value : {a, b}) {
        // Null members vanish in this conversion, so {"a":null} in the first text does not hide an
        // "a" in the second.
        auto m = JsonValueToSioMessage(value);
        if (!m) continue;
        for (const auto& [name, member] : static_cast<const sio::message&>(*m).get_map())
            out.emplace(name, member);  // the first text's member wins
    }
    return StyledJsonText(SioMessageToJsonValue(merged));
}

std::string StringListToJsonText(const std::vector<std::string>& texts)
{
    auto array = sio::array_message::create();
    for (const auto& t : texts) array->get_vector().push_back(sio::string_message::create(t));
    return StyledJsonText(SioArrayToJsonValue(array));
}

}  // namespace zuv::rtc::conference
