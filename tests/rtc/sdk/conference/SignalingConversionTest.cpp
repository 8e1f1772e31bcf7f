/*
 * Checks how JSON and socket.io messages turn into one another, how conference tokens and tickets
 * are read, how server acknowledgements become outcomes, and which requests are sent again after a
 * relogin. Most tests are tables: a row holds its input as JSON text, sioOf, jsonOf or listOf
 * turns that into the type the tested function takes, and the result is compared with the rest of
 * the row. Tokens and tickets pass through base64 first, since their readers expect encoded text.
 * The checks inside the loops print the row's input on failure, so one failing row can be told
 * from the others.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "../../../support/CommaDecimalLocale.h"
#include "rtc/sdk/conference/AckReaders.h"
#include "rtc/sdk/conference/ConferenceClient.h"
#include "rtc/sdk/conference/ConferenceInfo.h"
#include "rtc/sdk/conference/ConferenceToken.h"
#include "rtc/sdk/conference/ResendRules.h"
#include "rtc/sdk/conference/SignalingMessageConversion.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace zuv::rtc::conference;

// A text that does not parse is recorded as a failure but does not stop the test, so the caller
// goes on with whatever the parser left in m.
sio::message::ptr sioOf(const std::string& json)
{
    sio::message::ptr m;
    EXPECT_TRUE(sio::json::parse(json, m)) << json;
    return m;
}

Json::Value jsonOf(const std::string& text)
{
    Json::Value v;
    EXPECT_TRUE(ParseJsonText(text, v)) << text;
    return v;
}

// Takes the elements of a JSON array as the arguments of an acknowledgement: "[]" is one without
// arguments, and ["ok",{}] has two.
sio::message::list listOf(const std::string& json)
{
    sio::message::list list;
    // Kept in a named variable because get_vector refers into the message; looping over a
    // temporary could free it before the first element is read.
    const auto array = sioOf(json);
    for (const auto& m : array->get_vector()) list.push(m);
    return list;
}

// Standard padded encoding, three bytes to four characters. For "{}" the bytes 7B 7D give v =
// 7B7D00, the indexes 30, 55 and 52 and one padding sign: "e30=".
std::string base64(const std::string& in)
{
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        // The cast to unsigned char keeps bytes above 127 from being sign-extended, which would
        // set bits above the 24 in use and send the unmasked v >> 18 below past the end of the
        // table.
        unsigned v = unsigned((unsigned char)in[i]) << 16;
        if (i + 1 < in.size()) v |= unsigned((unsigned char)in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= unsigned((unsigned char)in[i + 2]);
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += i + 1 < in.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? a[v & 63] : '=';
    }
    return out;
}

TEST(SignalingConversion, JsonToMessageDropsNullsAndKeepsIntegers)
{
    struct Row {
        const char* json;
        const char* message;  // written back as JSON; "" for no message
    };
    // Null members and elements vanish, but an object emptied this way stays, as x does in the
    // third row. 9007199254740993 is 2^53 + 1, which a double cannot hold: a detour through one
    // would give 9007199254740992.
    const Row rows[] = {
        {R"({"a":null,"b":7})", R"({"b":7})"},
        {"[1,null,2]", "[1,2]"},
        {R"({"x":{"y":null}})", R"({"x":{}})"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"4294967295", "4294967295"},
        {"9007199254740993", "9007199254740993"},  // beyond 32 bits the value stays exact
        {"null", ""},
        {"\"t\"", "\"t\""},
        {"true", "true"},
        {"0.5", "0.5"},
    };
    for (const auto& row : rows) {
        // A top-level null gives no message at all, a null pointer rather than a null_message, so
        // it has to be tested before writing.
        auto m = JsonValueToSioMessage(jsonOf(row.json));
        EXPECT_EQ(m ? sio::json::write(m) : "", row.message) << row.json;
    }
}

TEST(SignalingConversion, MessageToJsonLeavesOutKindsWithoutJsonForm)
{
    // An object or array that loses all its contents becomes JSON null, unlike one that was empty
    // from the start, which the rows below keep as {} or []. The other direction differs too:
    // there an emptied object stays an object.
    auto onlyBinaryAndNull = sio::object_message::create();
    onlyBinaryAndNull->get_map()["b"] = sio::binary_message::create(std::make_shared<std::string>("x"));
    onlyBinaryAndNull->get_map()["n"] = sio::null_message::create();
    EXPECT_TRUE(SioMessageToJsonValue(onlyBinaryAndNull).isNull());

    auto nullsOnly = sio::array_message::create();
    nullsOnly->get_vector().push_back(sio::null_message::create());
    EXPECT_TRUE(SioArrayToJsonValue(nullsOnly).isNull());

    struct Row {
        const char* message;
        const char* styled;
    };
    // The expected texts fix the styled layout as well: tabs for indentation, a blank on both
    // sides of the colon, a nested container on its own line and a newline at the end. A bare
    // string at the top level is written as {}.
    const Row rows[] = {
        {"{}", "{}\n"},
        {"[]", "[]\n"},
        {"\"text\"", "{}\n"},
        {R"({"big":9007199254740993})", "{\n\t\"big\" : 9007199254740993\n}\n"},
        {R"({"a":[1,"x",{"b":false}]})",
         "{\n\t\"a\" : \n\t[\n\t\t1,\n\t\t\"x\",\n\t\t{\n\t\t\t\"b\" : false\n\t\t}\n\t]\n}\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StyledJsonText(SioMessageToJsonValue(sioOf(row.message))), row.styled) << row.message;
}

TEST(SignalingConversion, MergesTopLevelKeysWithTheFirstTextWinning)
{
    // Keys are merged at the top level only: y keeps the whole object of the first text, and
    // nothing of the second's y is mixed in.
    EXPECT_EQ(MergeJsonObjectKeys(R"({"x":1,"y":{"k":1}})", R"({"y":2,"z":3})"),
              "{\n\t\"x\" : 1,\n\t\"y\" : \n\t{\n\t\t\"k\" : 1\n\t},\n\t\"z\" : 3\n}\n");
    // When one text is not JSON the other is returned exactly as given, not restyled, which is why
    // the blanks around the object survive.
    EXPECT_EQ(MergeJsonObjectKeys("not json {", R"( {"a":1} )"), R"( {"a":1} )");
    EXPECT_EQ(MergeJsonObjectKeys(R"({"a":1})", "{oops"), R"({"a":1})");
    EXPECT_EQ(StringListToJsonText({}), "[]\n");
    EXPECT_EQ(StringListToJsonText({"a", "b"}), "[\n\t\"a\",\n\t\"b\"\n]\n");
}

TEST(ConferenceTokenTest, ReadsHostSchemeAndQuery)
{
    struct Row {
        std::string token;  // the JSON inside, or a raw text when it starts with '!'
        TokenError error;
        const char* url;
        std::map<std::string, std::string> query;
    };
    // The portal joins the query only when the query is missing, empty or not an object; the
    // second row has its own query and drops it. Scalars become text and null becomes an empty
    // value. An absent "secure" counts as https, while false is refused both as a boolean and as a
    // string. A missing host is BadHost, and so is one with a path, a user part or a port outside
    // 1 to 65535, such as 0 or 70000.
    const Row rows[] = {
        {R"({"host":"h:9","portal":"p"})", TokenError::None, "https://h:9", {{"portal", "p"}}},
        {R"({"host":"h","secure":true,"query":{"b":2,"a":"x","c":true,"d":1.5,"e":null},"portal":"p"})",
         TokenError::None,
         "https://h",
         {{"a", "x"}, {"b", "2"}, {"c", "true"}, {"d", "1.5"}, {"e", ""}}},
        {R"({"host":"h","query":{},"portal":"p"})", TokenError::None, "https://h", {{"portal", "p"}}},
        {R"({"host":"h","query":"room_id=1","portal":"p"})",
         TokenError::None,
         "https://h",
         {{"portal", "p"}}},
        {R"({"host":"h","portal":""})", TokenError::None, "https://h", {}},
        {R"({"host":"[::1]:443","secure":"true"})", TokenError::None, "https://[::1]:443", {}},
        {R"({"host":"h","secure":false})", TokenError::Insecure, "", {}},
        {R"({"host":"h","secure":"false"})", TokenError::Insecure, "", {}},
        {R"({"host":"h/evil?x=1"})", TokenError::BadHost, "", {}},
        {R"({"host":"user@h"})", TokenError::BadHost, "", {}},
        {R"({"host":"h:0"})", TokenError::BadHost, "", {}},
        {R"({"host":"h:70000"})", TokenError::BadHost, "", {}},
        {R"({"portal":"p"})", TokenError::BadHost, "", {}},
        {"not json", TokenError::NotJson, "", {}},
        {"!abc def=", TokenError::NotBase64, "", {}},
        {"!abcde", TokenError::NotBase64, "", {}},
        {"!ab=c", TokenError::NotBase64, "", {}},
    };
    for (const auto& row : rows) {
        // Raw rows skip the encoding so that the text itself can be malformed: a blank inside, a
        // length of 5 that no group of four allows, or padding before the last character.
        const std::string token = row.token[0] == '!' ? row.token.substr(1) : base64(row.token);
        TokenError error = TokenError::None;
        auto parsed = ParseConferenceToken(token, error);
        EXPECT_EQ(error, row.error) << row.token;
        if (row.error != TokenError::None) {
            EXPECT_FALSE(parsed) << row.token;
            // A refused token has no parsed value, so the checks below, which dereference it, must
            // not be reached.
            continue;
        }
        ASSERT_TRUE(parsed) << row.token;
        EXPECT_EQ(parsed->Url(), row.url) << row.token;
        EXPECT_EQ(parsed->query, row.query) << row.token;
    }
}

// The program runs under the user's locale: what goes to the server or is read from it keeps its
// decimal point where the locale writes a comma.
TEST(DecimalPointTest, WireNumbersIgnoreADecimalCommaLocale)
{
    zuv::test::CommaDecimalLocale comma;
    // Without the locale in force the checks below would pass even for code that follows it, so
    // the test stops here or at the probe rather than proving nothing.
    ASSERT_TRUE(comma.active()) << "localedef could not make the de_DE locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale is in force

    // The fractions are exact in binary, so comparing their text does not depend on rounding;
    // 3.75e-1 also shows that an exponent is read and written back as a plain decimal.
    EXPECT_EQ(sio::json::write(sioOf(R"({"x":0.25,"y":[3.75e-1,-2.5]})")), R"({"x":0.25,"y":[0.375,-2.5]})");
    auto layout = JsonValueToSioMessage(jsonOf(R"({"left":0.125})"));
    EXPECT_EQ(sio::json::write(layout), R"({"left":0.125})");

    TokenError error = TokenError::None;
    auto token = ParseConferenceToken(base64(R"({"host":"h","query":{"d":1.5}})"), error);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->query.at("d"), "1.5");

    // One decimal is kept and the rest is cut: rounding 0.75 would give x0.8.
    EXPECT_EQ(ConferenceClient::BitrateMultiplierText(0.75), "x0.7");
    ParsedStream parsed;
    // Multipliers arrive as text such as "x1.2". A number reader that follows the locale would
    // stop at the point and yield 1 and 0.
    ASSERT_TRUE(ParseStreamDescription(
        sioOf(R"({"id":"s","type":"forward","info":{"owner":"p"},"media":{"video":{"status":"active",)"
              R"("source":"camera","original":[{"format":{"codec":"h264"}}],)"
              R"("optional":{"parameters":{"bitrate":["x1.2","x0.8"]}}}}})"),
        parsed));
    EXPECT_EQ(parsed.stream->Capabilities().video.bitrate_multipliers, (std::vector<double>{1.2, 0.8}));
}

TEST(ConferenceTokenTest, TicketRefreshComesAtThirtyPercentOfTheRemainingLifetime)
{
    // A fixed clock makes the delays exact: 100000 ms left gives 30000.
    const std::int64_t now = 1'700'000'000'000;
    struct Row {
        std::string ticketJson;
        TicketReadResult result;
        std::int64_t delay;
    };
    // The expiry is accepted as a number or as a numeric string. A ticket expiring right now is
    // refreshed at once, while one already expired waits a fixed 90000 ms instead of getting a
    // negative delay. JSON without a usable notAfter is NoExpiry; JSON that is not an object is
    // Unreadable.
    const Row rows[] = {
        {R"({"notAfter":)" + std::to_string(now + 100000) + "}", TicketReadResult::Ok, 30000},
        {R"({"notAfter":")" + std::to_string(now + 100000) + "\"}", TicketReadResult::Ok, 30000},
        {R"({"notAfter":)" + std::to_string(now) + "}", TicketReadResult::Ok, 0},
        {R"({"notAfter":)" + std::to_string(now - 5) + "}", TicketReadResult::Ok, 90000},
        // 30 days ahead: no 32-bit wrap into the past
        {R"({"notAfter":)" + std::to_string(now + 2592000000LL) + "}", TicketReadResult::Ok, 777600000},
        // a server's "never" (the largest exact JSON integer): the longest wait, not an overflow
        {R"({"notAfter":9007199254740991})", TicketReadResult::Ok, INT32_MAX},
        {R"({"id":"t"})", TicketReadResult::NoExpiry, 0},
        {R"({"notAfter":"soon"})", TicketReadResult::NoExpiry, 0},
        {"[1]", TicketReadResult::Unreadable, 0},
    };
    for (const auto& row : rows) {
        std::int64_t notAfter = 0;
        EXPECT_EQ(ReadTicketExpiry(base64(row.ticketJson), notAfter), row.result) << row.ticketJson;
        // Only a successful read yields an expiry to compute with, so the delay of the other rows
        // is not looked at.
        if (row.result == TicketReadResult::Ok) {
            EXPECT_EQ(TicketRefreshDelayMs(notAfter, now), row.delay) << row.ticketJson;
        }
    }
    std::int64_t ignored = 0;
    EXPECT_EQ(ReadTicketExpiry("%%%", ignored), TicketReadResult::Unreadable);
    // Both ends of the range must survive the arithmetic: INT64_MIN minus now would overflow, and
    // so would INT64_MAX multiplied before it is divided.
    EXPECT_EQ(TicketRefreshDelayMs(INT64_MIN, now), 90000);
    EXPECT_EQ(TicketRefreshDelayMs(INT64_MAX, now), INT32_MAX);
}

struct AckRow {
    const char* ack;
    AckOutcome::Kind kind;
    int code;
    const char* text;
};

// Runs one reader over its rows. A Nothing outcome is compared by kind alone, so the code and text
// in such a row are not checked.
void expectRows(const std::vector<AckRow>& rows,
                const std::function<AckOutcome(const sio::message::list&)>& read)
{
    for (const auto& row : rows) {
        auto outcome = read(listOf(row.ack));
        EXPECT_EQ(outcome.kind, row.kind) << row.ack;
        if (row.kind == AckOutcome::Nothing) continue;
        EXPECT_EQ(outcome.code, row.code) << row.ack;
        EXPECT_EQ(outcome.text, row.text) << row.ack;
    }
}

TEST(AckReadersTest, SharedReaderCountsOnlyOkAndSuccess)
{
    using K = AckOutcome::Kind;
    // With the flag false the server's own code is ignored, 403 becoming 3003, and a document
    // after "success" is not passed on. The status is compared by case, so "OK" is a refusal.
    expectRows({{"[]", K::Failure, 3003, "live_message() Received unknown message from server."},
                {"[7]", K::Failure, 3003, "Received unknown message from server."},
                {R"(["ok"])", K::Success, 0, ""},
                {R"(["success",{"a":1}])", K::Success, 0, ""},
                {R"(["OK"])", K::Failure, 3003, "Negative acknowledgment from server."},
                {R"(["error",{"reason":"R","code":403}])", K::Failure, 3003, "R"},
                {R"(["error","T"])", K::Failure, 3003, "T"}},
               [](const auto& ack) { return ReadEmitAck(ack, false); });
    // With the flag true a numeric code from the server is used, a code that is not a number falls
    // back to 3003, and the document after "ok" is returned as styled text.
    expectRows({{R"(["error",{"reason":"R","code":403}])", K::Failure, 403, "R"},
                {R"(["error",{"code":"x"}])", K::Failure, 3003, "Negative acknowledgment from server."},
                {R"(["ok"])", K::Success, 0, ""},
                {R"(["ok",{"a":1}])", K::Success, 0, "{\n\t\"a\" : 1\n}\n"}},
               [](const auto& ack) { return ReadEmitAck(ack, true); });
}

TEST(AckReadersTest, MediaRequestReaders)
{
    using K = AckOutcome::Kind;
    // An object without a string id still succeeds, with an empty text. A second argument that is
    // not an object gives Nothing, neither success nor failure. An error carrying a string is
    // 3004, any other error shape here is 3003.
    expectRows({{R"(["ok",{"id":"s1"}])", K::Success, 0, "s1"},
                {R"(["ok",{"id":5}])", K::Success, 0, ""},
                {R"(["ok","x"])", K::Nothing, 0, ""},
                {R"(["ok"])", K::Failure, 3003, "Received unkown message from server."},
                {R"([1,{}])", K::Failure, 3003, "Received unkown message from server."},
                {R"(["error","E"])", K::Failure, 3004, "E"},
                {R"(["error",{}])", K::Failure, 3003, "Ack for initializing message is not expected."}},
               [](const auto& ack) { return ReadSessionIdAck(ack, "publish"); });
    // Stricter than the session id reader: "ok" followed by a plain string is a failure here, not
    // Nothing.
    expectRows({{R"(["ok",{"id":"u"}])", K::Success, 0, "u"},
                {R"(["ok"])", K::Failure, 3003, "Received unknown message from server."},
                {R"(["ok","u"])", K::Failure, 3003, "Received unknown message from server."},
                {"[]", K::Failure, 3003, "Ack for initializing message is not expected."},
                {R"(["error","E"])", K::Failure, 3004, "E"}},
               ReadUpdateIdAck);
    // The request kind selects the name used in the fallback texts; an error text sent by the
    // server takes precedence for FreeLayouts but is replaced for BlackboardSnap.
    expectRows(
        {{R"(["ok",{"a":1}])", K::Success, 0, "{\n\t\"a\" : 1\n}\n"},
         {R"(["error","E"])", K::Failure, 3003, "E"},
         {R"(["error",{}])", K::Failure, 3003, "getFreeLayoutsMessage() Received error message from server."},
         {R"(["ok"])", K::Failure, 3003, "getFreeLayoutsMessage() Received unknown message from server."}},
        [](const auto& ack) { return ReadDocumentAck(ack, DocumentRequest::FreeLayouts); });
    expectRows(
        {{R"(["error","E"])", K::Failure, 3003, "getBlackboardSnap() Received error message from server."},
         {R"(["ok",{}])", K::Success, 0, "{}\n"}},
        [](const auto& ack) { return ReadDocumentAck(ack, DocumentRequest::BlackboardSnap); });
}

TEST(AckReadersTest, ControlReadersFailOnlyOnErrorAndTimeout)
{
    using K = AckOutcome::Kind;
    // The request is captured by value because the returned reader outlives this call and its
    // parameter.
    auto read = [](ControlRequest r) {
        return [r](const sio::message::list& ack) { return ReadControlAck(ack, r); };
    };
    expectRows(
        {{R"(["ok"])", K::Failure, 3003, "GetConferenceInfo() Received unknown message from server."},
         {R"(["ok",{"id":"r"}])", K::Success, 0, ""},
         {R"(["timeout",{}])", K::Failure, 3003, "GetConferenceInfo() Received error message from server."}},
        read(ControlRequest::ConferenceInfo));
    // The status is matched exactly: "Error" and even the number 42 count as success. An error
    // followed by an object fails with an empty text, and one followed by nothing gets the
    // fallback text.
    expectRows({{R"(["error","T"])", K::Failure, 3003, "T"},
                {R"(["error"])", K::Failure, 3003, "UpdateParticipant() Received error message from server."},
                {R"(["error",{}])", K::Failure, 3003, ""},
                {"[]", K::Failure, 3003, "updateParticipant() Received unknown message from server."},
                {R"(["Error"])", K::Success, 0, ""},
                {"[42]", K::Success, 0, ""}},
               read(ControlRequest::UpdateParticipant));
    expectRows(
        {{R"(["timeout"])", K::Failure, 3003, "DropPartitipant() Received error message from server."}},
        read(ControlRequest::DropParticipant));
    expectRows({{R"(["ok"])", K::Failure, 3003, "record_message() Received unknown message from server."}},
               read(ControlRequest::Record));
    // For this request a lone "ok" is enough, while ConferenceInfo and Record demand a second
    // argument.
    auto ok = ReadControlAck(listOf(R"(["ok"])"), ControlRequest::CloseConference);
    ASSERT_TRUE(ok.message);
    EXPECT_EQ(ok.message->get_string(), "ok");  // the status message itself
}

TEST(ResendRulesTest, OnlyRequestsOfTheOldNegotiationsAreDropped)
{
    struct Row {
        const char* name;
        const char* args;
        bool resent;
    };
    // A soac request is dropped only when it has exactly one argument and that argument's
    // signaling object is of type "offer". Answers, candidates, a signaling that is a plain string
    // and a call with a second argument are resent. For publish and subscribe the name alone
    // decides.
    const Row rows[] = {
        {"soac", R"([{"id":"s","signaling":{"type":"offer","sdp":"v=0"}}])", false},
        {"soac", R"([{"id":"s","signaling":{"type":"answer"}}])", true},
        {"soac", R"([{"id":"s","signaling":{"type":"candidate"}}])", true},
        {"soac", R"([{"signaling":"offer"}])", true},
        {"soac", R"([{"signaling":{"type":"offer"}},{}])", true},
        {"publish", R"([{}])", false},
        {"subscribe", R"([{}])", false},
        {"text", R"([{"message":"m"}])", true},
        {"unpublish", R"([{"id":"p"}])", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsResentAfterRelogin(row.name, listOf(row.args)), row.resent) << row.args;
}

}  // namespace
