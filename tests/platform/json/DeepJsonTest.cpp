// Text nested 10 000 deep (the size of a socket.io packet) reaches no reader that recurses or
// throws on it: every parse of outside text refuses it as "not JSON" and goes on.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>
#include <string>

#include "appsdk/util/ZuvUtil.h"
#include "common/JsonUtils.h"
#include "platform/json/JsonText.h"
#include "rtc/recorder/VideoCompositor.h"
#include "rtc/sdk/api/ZRTCObserverBridges.h"
#include "rtc/sdk/conference/SignalingMessageConversion.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using zuv::json::kMaxJsonDepth;

// Repeats open, then puts inner once, then repeats close: nested(2, "[", "]") gives [[1]]. The
// innermost value adds no level, so a text built with depth n has exactly n levels.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner = "1")
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

std::string deepArrays(int depth) { return nested(depth, "[", "]"); }
// A depth of 2 gives {"a":{"a":1}}. The result is well-formed JSON at whatever depth, so a refusal
// of it can only come from its nesting.
std::string deepObjects(int depth) { return nested(depth, "{\"a\":", "}"); }

TEST(DeepJson, TheHelperRefusesPastItsLimitAndReadsUpToIt)
{
    // The cases on both sides of the limit pin it to the exact level: kMaxJsonDepth passes, one
    // more fails. The two string cases hold 10 000 openers yet nest one level at most. In the
    // second, a scan that took the escaped quote for the end of the string would count the braces
    // after it and refuse valid text.
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"arrays 10 000 deep", deepArrays(10000), false},
        {"objects 10 000 deep", deepObjects(10000), false},
        {"unclosed arrays 10 000 deep", std::string(10000, '['), false},
        {"deep value inside a valid object", "{\"ok\":true,\"x\":" + deepArrays(10000) + "}", false},
        {"arrays at the limit", deepArrays(kMaxJsonDepth), true},
        {"objects at the limit", deepObjects(kMaxJsonDepth), true},
        {"arrays one past the limit", deepArrays(kMaxJsonDepth + 1), false},
        {"brackets inside a string do not nest", "{\"s\":\"" + std::string(10000, '[') + "\"}", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(10000, '{') + "\"]", true},
        {"not JSON at all", "{oops", false},
        {"empty text", "", false},
    };
    for (const auto& c : cases) {
        // Starts as 42, not null, so the isNull check below shows that a refusal clears the value
        // instead of leaving it as it was.
        Json::Value value(42);
        std::string error;
        bool accepted = false;
        EXPECT_NO_THROW(accepted = zuv::json::ParseJson(c.text, value, &error)) << c.what;
        EXPECT_EQ(accepted, c.accepted) << c.what << ": " << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty()) << c.what << ": a refusal says why";
            EXPECT_TRUE(value.isNull()) << c.what << ": nothing half-read is left";
        }
    }
}

// Every entry point that parses outside text, as "did it take this text".
struct EntryPoint {
    const char* name;
    std::function<bool(const std::string&)> accepts;
};

// The readers report a refusal in different ways: a false return, an empty optional, a non-zero
// code or a null result. Each lambda turns its reader's way into one bool. Where null means
// refused, a text holding just null could not be told from a refusal, so the sample texts are
// objects and arrays.
const EntryPoint kEntryPoints[] = {
    {"conference messages (ParseJsonText)",
     [](const std::string& t) {
         Json::Value v;
         return zuv::rtc::conference::ParseJsonText(t, v);
     }},
    {"RTC delegate payloads (ParseJsonPayload)",
     [](const std::string& t) { return zuv::rtc::api::ParseJsonPayload(t, "deep-json test").has_value(); }},
    {"recording layouts (ConvertJsonToLayout)",
     [](const std::string& t) {
         zuv::recorder::RecordLayout layout;
         return zuv::recorder::ConvertJsonToLayout(&layout, t) == 0;
     }},
    {"SDK texts (str2Json)", [](const std::string& t) { return !util::str2Json(t).isNull(); }},
    {"socket.io packets (sio::json::parse)",
     [](const std::string& t) {
         sio::message::ptr m;
         return sio::json::parse(t, m);
     }},
    {"whiteboard tool data (JsonUtils::strToJson)",
     [](const std::string& t) {
         Brush2::JsonUtils::Document doc;
         Brush2::JsonUtils::strToJson(t.c_str(), doc);
         return !doc.IsNull();
     }},
    {"pages and stored files (QJsonDocument::fromJson)",
     [](const std::string& t) { return !QJsonDocument::fromJson(QByteArray::fromStdString(t)).isNull(); }},
};

TEST(DeepJson, EveryEntryPointRefusesTenThousandLevels)
{
    // One text has to be accepted by all the readers, so it has the shape of a recording layout,
    // which the others read as an ordinary object.
    const std::string small = R"({"resolution_x":2,"resolution_y":2,"layout":[]})";
    for (const std::string& deep : {deepArrays(10000), deepObjects(10000), "{\"layout\":" + deepArrays(10000) + "}"}) {
        for (const auto& entry : kEntryPoints) {
            // Starts as true, so an entry point that throws before the assignment fails the check
            // below as well.
            bool accepted = true;
            EXPECT_NO_THROW(accepted = entry.accepts(deep)) << entry.name;
            EXPECT_FALSE(accepted) << entry.name << " took text nested 10 000 deep";
        }
    }
    // Without this check, a reader that refuses everything would pass the loop above.
    for (const auto& entry : kEntryPoints) EXPECT_TRUE(entry.accepts(small)) << entry.name << " reads plain JSON";
}

}  // namespace
