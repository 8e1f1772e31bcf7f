#include "server/MeetingServerApiHelper.h"
#include "server/RestFrame.h"
#include "server/TenantJsonParser.h"

#include "records/MeetingInfo.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace ZUVSDK;

namespace {

TEST(RestFrame, ParseErrorTable)
{
    const std::string longCode(300, 'c');
    const std::string longMessage(400, 'm');
    struct Row {
        std::string body;
        std::string code;
        std::string message;
    };
    const Row rows[] = {
        {R"({"code":"CONFERENCE_LOCKED","message":"locked"})", "CONFERENCE_LOCKED", "locked"},
        {R"({"code":"","message":"ignored"})", "", "Internal server error"},
        {R"({})", "", "Internal server error"},
        {R"({"code":42,"message":"numeric code"})", "", "Internal server error"},
        {R"({"code":"X","message":7})", "X", ""},
        {"", "keep", "Network error, please retry later"},
        {"<html>busy</html>", "keep", "Network error, please retry later"},
        {"[1,2]", "keep", "Network error, please retry later"},
        {"{\"code\":\"" + longCode + "\",\"message\":\"" + longMessage + "\"}", longCode.substr(0, 255),
         longMessage.substr(0, 255)},
    };
    for (const Row& row : rows) {
        HttpResult r;
        std::snprintf(r.code, sizeof r.code, "%s", "keep");
        parseError(row.body, r);
        EXPECT_EQ(std::string(r.code), row.code) << row.body;
        EXPECT_EQ(std::string(r.message), row.message) << row.body;
    }
}

TEST(RestFrame, FailOverStatuses)
{
    for (int s : {0, 429, 500, 502, 503, 599})
        EXPECT_TRUE(isFailOverStatus(s)) << s;
    for (int s : {200, 201, 301, 400, 401, 403, 404, 428, 430, 499, 600})
        EXPECT_FALSE(isFailOverStatus(s)) << s;
}

TEST(RestFrame, UrlPartsArePercentEncoded)
{
    EXPECT_EQ(encodeUrlPart("123456789"), "123456789");
    EXPECT_EQ(encodeUrlPart("A-z_0.9~"), "A-z_0.9~");
    EXPECT_EQ(encodeUrlPart("Ann Lee"), "Ann%20Lee");
    EXPECT_EQ(encodeUrlPart("J\xc3\xbcrgen"), "J%C3%BCrgen");
    // An id from an outside link cannot climb out of its path segment or add a query.
    EXPECT_EQ(encodeUrlPart("../../api/user?x=1#f"), "..%2F..%2Fapi%2Fuser%3Fx%3D1%23f");
}

TEST(RestFrame, ServerBodiesAreReadOnlyAsObjects)
{
    const std::pair<const char*, bool> rows[] = {
        {R"({"id":"a"})", true}, {"{}", true},        {"", false},      {"[1]", false},
        {"\"text\"", false},     {"{\"id\":", false}, {"null", false}, {"<html></html>", false},
    };
    for (const auto& [body, isObject] : rows) {
        QJsonObject o{{"kept", 1}};
        EXPECT_EQ(jsonObjectOf(body, o), isObject) << body;
        if (!isObject) {
            EXPECT_TRUE(o.contains("kept")) << "a refused body leaves the output alone: " << body;
        }
    }
    const QJsonObject o = QJsonDocument::fromJson(R"({"s":"x","n":5,"f":2.5,"b":true,"o":{}})").object();
    EXPECT_EQ(jsonString(o, "s"), "x");
    EXPECT_EQ(jsonWString(o, "s"), L"x");
    for (const char* key : {"n", "b", "o", "missing"}) {
        EXPECT_EQ(jsonString(o, key), "") << key;
        EXPECT_EQ(jsonWString(o, key), L"") << key;
    }
    EXPECT_EQ(jsonInt(o, "n"), 5);
    for (const char* key : {"s", "f", "b", "o", "missing"})
        EXPECT_EQ(jsonInt(o, key), 0) << key;
}

TEST(RestFrame, UrlAuthority)
{
    const std::pair<const char*, const char*> rows[] = {
        {"https://a.example/v2/api", "a.example"}, {"https://a.example:8443", "a.example:8443"},
        {"http://h?x=1", "h"},                      {"wss://h#f", "h"},
        {"a.example/v2", ""},                        {"", ""},
    };
    for (const auto& [url, host] : rows)
        EXPECT_EQ(urlHost(url), host) << url;
}

TEST(RestFrame, FailOverMovesAlongTheRouteOnlyForRetryableStatuses)
{
    EXPECT_FALSE(failOverRoute(nullptr, ServerKind::Meeting, 503, "call"));
    MeetingInfo route;
    route.addServer(ServerKind::Meeting, L"https://one.example");
    route.addServer(ServerKind::Meeting, L"https://two.example");
    EXPECT_EQ(routeHost(&route, ServerKind::Meeting, "fallback"), "https://one.example");
    EXPECT_EQ(routeHost(&route, ServerKind::User, "fallback"), "fallback");
    EXPECT_EQ(routeHost(nullptr, ServerKind::Meeting, "fallback"), "fallback");
    EXPECT_FALSE(failOverRoute(&route, ServerKind::Meeting, 404, "call"));
    EXPECT_EQ(routeHost(&route, ServerKind::Meeting, "fallback"), "https://one.example");
    EXPECT_TRUE(failOverRoute(&route, ServerKind::Meeting, 503, "call"));
    EXPECT_EQ(routeHost(&route, ServerKind::Meeting, "fallback"), "https://two.example");
    EXPECT_FALSE(failOverRoute(&route, ServerKind::Meeting, 503, "call")) << "the list is exhausted";
}

TEST(RestFrame, ConferenceNumbersAreUnsigned64)
{
    EXPECT_EQ(conferenceNumber("123456789"), 123456789u);
    EXPECT_EQ(conferenceNumber("4294967296"), 4294967296u);
    EXPECT_EQ(conferenceNumber("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(conferenceNumber("18446744073709551616"), 0u);
    EXPECT_EQ(conferenceNumber("-5"), 0u);
    EXPECT_EQ(conferenceNumber("12a"), 0u);
    EXPECT_EQ(conferenceNumber(""), 0u);
}

TEST(RestFrame, RouteLookupByConferenceNumber)
{
    MeetingServerApiHelper api;
    api.setServerDomain("https://default.example", "/v2", "en-US");
    std::vector<QJsonObject> routes = {
        QJsonObject{{"start", "100"}, {"end", "199"}, {"domain", "https://a.example"}},
        QJsonObject{{"start", "150"}, {"end", "299"}, {"domain", "https://b.example"}},
        QJsonObject{{"start", "300"}, {"end", "399"}, {"domain", ""}},
        QJsonObject{{"start", "x"}, {"end", "999"}, {"domain", "https://bad.example"}},
        QJsonObject{{"start", "5000000000"}, {"end", "6000000000"}, {"domain", "https://big.example"}},
    };
    api.setServerRouteList(routes);
    const std::pair<uint64_t, std::string> rows[] = {
        {150, "https://a.example"},       {199, "https://a.example"},       {250, "https://b.example"},
        {300, "https://default.example"}, {500, "https://default.example"}, {99, "https://default.example"},
        {5500000000ull, "https://big.example"},
    };
    for (const auto& [number, host] : rows)
        EXPECT_EQ(api.GetMeetingServerRoute(number), host) << number;
}

TEST(TenantConfig, FlagsAreTrueOnlyForTheNumberOne)
{
    struct Row {
        const char* value;
        bool expected;
    };
    const Row rows[] = {{"1", true}, {"1.0", true}, {"true", false}, {"2", false},
                        {"\"1\"", false}, {"null", false}, {"0", false}};
    for (const Row& row : rows) {
        TenantInfo info;
        info.if_cloud_record = !row.expected;
        ASSERT_TRUE(TenantJsonParser(info, QString("{\"if_cloud_record\":%1}").arg(row.value)));
        EXPECT_EQ(info.if_cloud_record, row.expected) << row.value;
    }
    TenantInfo info;
    EXPECT_TRUE(TenantJsonParser(info, R"({"if_live_layout":1})"));
    EXPECT_FALSE(info.if_live_layout);
    EXPECT_TRUE(TenantJsonParser(info, R"({"if_live_layout":true})"));
    EXPECT_TRUE(info.if_live_layout);
}

TEST(TenantConfig, ValuesOverlayKeyByKey)
{
    TenantInfo info;
    EXPECT_FALSE(TenantJsonParser(info, ""));
    EXPECT_FALSE(TenantJsonParser(info, "{nope"));
    EXPECT_TRUE(TenantJsonParser(info, "[]"));
    EXPECT_EQ(info.link_req_max, 100);
    EXPECT_TRUE(TenantJsonParser(info, R"({"link_req_max":"50","project_name":"P"})"));
    EXPECT_EQ(info.link_req_max, 0);
    EXPECT_EQ(info.project_name, L"P");
    EXPECT_TRUE(TenantJsonParser(info, R"({"link_req_max":50.0,"project_name":7,"max_video_num_per_page":2.5})"));
    EXPECT_EQ(info.link_req_max, 50);
    EXPECT_EQ(info.project_name, L"");
    EXPECT_EQ(info.max_video_num_per_page, 0);
    EXPECT_TRUE(info.if_invite);  // untouched default
    EXPECT_TRUE(TenantJsonParser(info, R"({"mode_config":{"live":{}}})"));
    EXPECT_FALSE(info.class_config.if_authorize);
    EXPECT_TRUE(TenantJsonParser(info, R"({"mode_config":{"class":{"if_authorize":1}}})"));
    EXPECT_TRUE(info.class_config.if_authorize);
    EXPECT_FALSE(info.class_config.if_publish_live_stream);

    OtherConfig other;
    OtherJsonParser(other, R"({"rawAudioEnabledDevices":["a",3,"b"],"AINR":0})");
    OtherJsonParser(other, R"({"rawAudioEnabledDevices":["a","b"]})");
    EXPECT_EQ(other.rawAudioEnabledDevices, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_FALSE(other.AINR);
    EXPECT_TRUE(other.AIVAD);
    CodecConfig codec;
    CodecJsonParser(codec, R"({"vEnc":2,"vDec":1})");
    CodecJsonParser(codec, "broken");
    EXPECT_EQ(codec.vEnc, 2);
    EXPECT_EQ(codec.vDec, 1);
}

TEST(ConferenceRecord, ParsesTheConferenceObject)
{
    MeetingInfo info;
    info.app_mode = 1;
    info.attendee_key = L"kept";
    QJsonObject o = QJsonDocument::fromJson(R"({
        "conference_id":"123","name":"R\u00e9union","duration":"90","app_mode":3,"cloud_record":2,
        "if_replay":2,"type":1.5,"mute":1,"extend_json":{"if_link":"1"}})")
                        .object();
    MeetingServerApiHelper::parseConferenceInfo(o, info);
    EXPECT_EQ(info.conference_id, L"123");
    EXPECT_EQ(info.name, L"R\u00e9union");
    EXPECT_EQ(info.duration, 90);
    EXPECT_EQ(info.app_mode, 1);
    EXPECT_TRUE(info.cloud_record);
    EXPECT_FALSE(info.if_replay);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.mute, 1);
    EXPECT_EQ(info.extend_json, "");
    EXPECT_EQ(info.getLinkStatus(), 1);
    EXPECT_EQ(info.attendee_key, L"kept");

    o = QJsonDocument::fromJson(R"({"duration":"abc","extend_json":"{\"if_link\":1}","app_mode":2})").object();
    info.setLinkStatus(0);
    MeetingServerApiHelper::parseConferenceInfo(o, info);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.extend_json, "{\"if_link\":1}");
    EXPECT_EQ(info.getLinkStatus(), 0);
    EXPECT_EQ(info.app_mode, 2);
    o = QJsonDocument::fromJson(R"({"duration":90})").object();
    MeetingServerApiHelper::parseConferenceInfo(o, info);
    EXPECT_EQ(info.duration, 90);
}

}  // namespace

namespace {

class ItemConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray tmp = qgetenv("ZUV_TEST_TMP");
        root = QDir::cleanPath(QString::fromLocal8Bit(tmp.isEmpty() ? QByteArray("/tmp/zuv-itemconfig") : tmp) +
                               "/itemconfig");
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + "/share"));
        qputenv("XDG_DATA_HOME", (root + "/share").toLocal8Bit());
        base = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath();
    }
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = base + "/" + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString root;
    QString base;
};

TEST_F(ItemConfigFile, ReadsTheUsersFileElseTheSharedOne)
{
    MeetingServerApiHelper api;
    TenantInfo info;
    CodecConfig codec;
    OtherConfig other;
    EXPECT_FALSE(api.getTenantInfoFromFile("ZUVMeeting", "pre", "u-1", info, codec, other));

    write("ZUVMeeting/DB/preitemConfig.json",
          R"({"function_config":"{\"if_live\":0}","code_config":"{\"vEnc\":3}"})");
    EXPECT_TRUE(api.getTenantInfoFromFile("ZUVMeeting", "pre", "u-1", info, codec, other));
    EXPECT_FALSE(info.if_live);
    EXPECT_EQ(codec.vEnc, 3);

    // "release" and "product" name the plain file; other words are a prefix, case and all.
    write("ZUVMeeting/DB/u-1/itemConfig.json", R"({"function_config":"","code_config":"{\"vDec\":2}"})");
    EXPECT_TRUE(api.getTenantInfoFromFile("ZUVMeeting", "release", "u-1", info, codec, other));
    EXPECT_EQ(codec.vDec, 2);  // still applied after the tenant text was refused
    write("ZUVMeeting/DB/u-1/ReleaseitemConfig.json", R"({"code_config":"{\"vEnc\":9}"})");
    EXPECT_TRUE(api.getTenantInfoFromFile("ZUVMeeting", "Release", "u-1", info, codec, other));
    EXPECT_EQ(codec.vEnc, 9);

    write("ZUVMeeting/DB/u-1/preitemConfig.json", "not json");
    EXPECT_TRUE(api.getTenantInfoFromFile("ZUVMeeting", "pre", "u-1", info, codec, other));

    // A uid that would step out of the DB folder is refused.
    EXPECT_FALSE(api.getTenantInfoFromFile("ZUVMeeting", "pre", "..", info, codec, other));
    EXPECT_FALSE(api.getTenantInfoFromFile("ZUVMeeting", "pre", "../../x", info, codec, other));
}

}  // namespace
