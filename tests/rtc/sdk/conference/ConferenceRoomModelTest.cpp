// The conference room model and its readers over JSON fixtures: participant and record
// readers, room information with its required keys and defaults, updates and their merge
// rules, stream descriptions with their type codes and mute rules.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rtc/sdk/conference/ConferenceInfo.h"
#include "rtc/sdk/conference/RemoteMixedStream.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace zuv::rtc::conference;
using zuv::rtc::base::AudioCodec;
using zuv::rtc::base::TrackKind;
using zuv::rtc::base::VideoSourceInfo;

// Turns fixture text into a message tree. The check is non-fatal because gtest's fatal assertions
// need a function returning void, so a bad fixture is reported with its text and the test goes on
// with whatever the parser left in m.
sio::message::ptr msg(const std::string& text)
{
    sio::message::ptr m;
    EXPECT_TRUE(sio::json::parse(text, m)) << text;
    return m;
}

// One object member without outer braces, so that it can be spliced between other members of a
// larger fixture. Publishing video is the one right set to false, which lets a reader that sets
// all rights alike be noticed.
const char* kPermission =
    R"("permission":{"publish":{"audio":true,"video":false,"freeLayout":true},"subscribe":{"audio":true,"video":true}})";

// Records every participant notification as one line.
struct ParticipantLog : ParticipantObserver {
    // The tests compare this list right after the call that causes the notifications, on the same
    // thread, so it has no lock and both order and number of lines count.
    std::vector<std::string> lines;
    void ParticipantDidLeave() override { lines.push_back("left"); }
    void ParticipantDidNickNameUpdate() override { lines.push_back("nickname"); }
    void ParticipantDidRoleUpdate() override { lines.push_back("role"); }
    void ParticipantDidHandLyUpdate() override { lines.push_back("hand"); }
    void ParticipantDidExtensionUpdate(const std::string& t) override { lines.push_back("extension " + t); }
    // The text is dropped here, so a permission update shows up as the bare word and the tables
    // check only that the notice came, not what it carried.
    void ParticipantDidPermissionUpdate(const std::string&) override { lines.push_back("permission"); }
    void ParticipantDidExtraInfoUpdate(const std::string& t) override { lines.push_back("extra " + t); }
    // The key leads the line, so an update of "pExtension" is told apart from one of "extension",
    // which has its own callback above.
    void ParticipantDidPropertyUpdate(const std::string& k, const std::string& t) override
    {
        lines.push_back(k + " " + t);
    }
};

TEST(ConferenceRoomModel, ParticipantReaderTakesRequiredTextsAndDefaultsTheRest)
{
    // The refused rows lack the role, give the id as a number, or are an array instead of an
    // object. The last row shows that a wrong type in an optional key does not refuse the
    // participant.
    struct Case {
        const char* json;
        bool accepted;
    } cases[] = {
        {R"({"id":"a","user":"u","role":"r"})", true},
        {R"({"id":"a","user":"u"})", false},
        {R"({"id":1,"user":"u","role":"r"})", false},
        {R"(["a"])", false},
        {R"({"id":"a","user":"u","role":"r","createtime":"12"})", true},
    };
    for (const auto& c : cases) {
        std::shared_ptr<Participant> p;
        EXPECT_EQ(ReadParticipant(msg(c.json), p), c.accepted) << c.json;
        // The out pointer must be set exactly when the reader returns true, so a caller may test
        // either one.
        EXPECT_EQ(p != nullptr, c.accepted) << c.json;
        if (!p) continue;
        const auto f = p->Fields();
        EXPECT_EQ(f.nickname, "");
        EXPECT_FALSE(f.publish_audio || f.publish_video || f.subscribe_audio || f.subscribe_video ||
                     f.free_layout);
        // This holds for the last row too: its "createtime" is the text "12", which is not
        // converted and leaves the default 0.
        EXPECT_EQ(f.create_time, 0u) << c.json;
        EXPECT_EQ(f.network_status, 0);
    }
    // A participant with the optional keys filled in, where the values differ from the defaults
    // checked above wherever a true or non-zero value is expected.
    std::shared_ptr<Participant> full;
    ASSERT_TRUE(ReadParticipant(
        msg(std::string(R"({"id":"a","user":"u","role":"r","nickname":"Ann",)") + kPermission +
            R"(,"extension":{"k":1},"pExtension":"plain","createtime":5,"networkStatus":2})"),
        full));
    const auto f = full->Fields();
    EXPECT_TRUE(f.publish_audio);
    EXPECT_FALSE(f.publish_video);
    EXPECT_TRUE(f.free_layout);
    EXPECT_TRUE(f.subscribe_video);
    // An object given as extension is stored as written-out JSON, with tabs and a closing newline,
    // while the plain text of "pExtension" below is kept as it came, without quotes. Comparisons
    // therefore depend on the exact layout of the JSON writer.
    EXPECT_EQ(f.extension, "{\n\t\"k\" : 1\n}\n");
    EXPECT_EQ(f.p_extension, "plain");
    EXPECT_EQ(f.create_time, 5u);
    EXPECT_EQ(f.network_status, 2);
}

TEST(ConferenceRoomModel, RecordReaderNeedsIdAndInfoObject)
{
    std::shared_ptr<ConferenceRecord> r;
    // An empty info object is enough. Owner and type then read as empty texts instead of refusing
    // the record.
    EXPECT_TRUE(ReadConferenceRecord(msg(R"({"id":"r1","info":{}})"), r));
    EXPECT_EQ(r->Owner(), "");
    EXPECT_EQ(r->Type(), "");
    // Emptied first, because the accepted read above left a record in it. The null check at the
    // end then shows that neither refused read stored anything.
    r.reset();
    EXPECT_FALSE(ReadConferenceRecord(msg(R"({"id":"r1"})"), r));
    EXPECT_FALSE(ReadConferenceRecord(msg(R"({"id":"r1","info":"x"})"), r));
    EXPECT_EQ(r, nullptr);
}

TEST(ConferenceRoomModel, ParticipantUpdatesApplyTheirKeysAndNotifyOnce)
{
    struct Case {
        const char* stored_extension;
        // Wrong types are skipped without a notice, as with the nickname 3, and "updateBy" changes
        // nothing an observer hears. An empty permission object still notifies.
        const char* update;
        // For an extension, the observer gets the update's own part, not the merged result: stored
        // {"a":1} with update {"b":2} reports just b.
        std::vector<std::string> lines;
        // Extensions merge key by key, the update winning: b goes from 1 to 2 and an unrelated a
        // stays. Text that is not JSON leaves the stored value as it was, and it is reported only
        // in the row where an extension was already stored.
        std::string extension_after;
    } cases[] = {
        {"", R"({"nickname":"B"})", {"nickname"}, ""},
        {"", R"({"nickname":3})", {}, ""},
        {"", R"({"updateBy":"x","role":"host","handL":"up"})", {"role", "hand"}, ""},
        {R"({"a":1})",
         R"({"extension":{"b":2}})",
         {"extension {\n\t\"b\" : 2\n}\n"},
         "{\n\t\"a\" : 1,\n\t\"b\" : 2\n}\n"},
        {R"({"b":1})", R"({"extension":{"b":2}})", {"extension {\n\t\"b\" : 2\n}\n"}, "{\n\t\"b\" : 2\n}\n"},
        {"", R"({"extension":"not json"})", {}, ""},
        {R"({"a":1})", R"({"extension":"not json"})", {"extension not json"}, R"({"a":1})"},
        {"", R"({"permission":{}})", {"permission"}, ""},
        {"", R"({"extraInfo":{"z":true}})", {"extra {\n\t\"z\" : true\n}\n"}, ""},
        {"", R"({"pExtension":{"p":1}})", {"pExtension {\n\t\"p\" : 1\n}\n"}, ""},
    };
    for (const auto& c : cases) {
        ParticipantFields f;
        f.id = "a";
        f.extension = c.stored_extension;
        f.publish_audio = true;
        Participant p(f);
        ParticipantLog log;
        p.AddObserver(log);
        p.AddObserver(log);  // a duplicate is ignored
        p.TriggerOnParticipantUpdate(msg(c.update));
        EXPECT_EQ(log.lines, c.lines) << c.update;
        EXPECT_EQ(p.Fields().extension, c.extension_after) << c.update;
    }
    ParticipantFields fields;
    fields.id = "a";
    fields.publish_audio = true;
    Participant p(fields);
    // Audio starts true and video false. Audio staying true shows that the number 1 was not taken
    // as a value, and video turning true shows that the bad neighbour did not stop the rest of the
    // object from being applied.
    p.TriggerOnParticipantUpdate(msg(R"({"permission":{"publish":{"audio":1,"video":true}}})"));
    EXPECT_TRUE(p.Fields().publish_audio);  // a number is no flag
    EXPECT_TRUE(p.Fields().publish_video);

    // A host stepping down: the role and the rights it takes come in one update, and both hold.
    ParticipantFields host;
    host.id = "h";
    host.role = "presenter";
    // All four rights start out granted, so finding them false afterwards can only be the work of
    // the update.
    host.publish_audio = host.publish_video = host.free_layout = host.record_server = true;
    Participant down(host);
    ParticipantLog log;
    down.AddObserver(log);
    down.TriggerOnParticipantUpdate(msg(
        R"({"id":"h","role":"viewer","updateBy":"h","permission":{"publish":{"audio":false,"video":false,)"
        R"("freeLayout":false},"record":{"server":false}}})"));
    const auto after = down.Fields();
    // Four rights change, yet there is a single "permission" line, and it follows the role. An
    // observer that reacts to the role must not assume it has already been told of the rights.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"role", "permission"}));
    EXPECT_EQ(after.role, "viewer");
    EXPECT_FALSE(after.publish_audio || after.publish_video || after.free_layout || after.record_server);
    EXPECT_EQ(after.update_by, "h");
}

// Builds the answer to a join: the local user's own record lies at the top level and the room
// beside it under "room". The room argument must be a complete JSON object, as it is inserted
// without quoting.
std::string loginReply(const std::string& room, const std::string& top = "")
{
    return std::string(R"({"id":"me","user":"u1","role":"presenter",)") + kPermission + top + R"(,"room":)" +
           room + "}";
}

// The leading members of a room, without braces. It holds the keys whose absence ends the reading
// in the first two rows below, so a fixture built on it gets past them. Each use closes the object
// itself.
const char* kRoomHead = R"("id":"r","confId":"c","owner":"o","audioMuted":true,"allowUnmuteBySelf":false)";

TEST(ConferenceRoomModel, RoomInformationReadsRequiredKeysDefaultsAndSections)
{
    struct Case {
        std::string reply;
        // Passed on as the parser's join argument. Rows with true expect the own record to be read
        // from the top level, while the false row wraps the room in "data" and expects no own
        // record.
        bool join;
        // The second argument is how often the parser handed a stream description to its callback.
        std::function<void(const ConferenceInfo&, int streams)> check;
    } cases[] = {
        {loginReply(R"({"id":"r","confId":"c","participants":[{"id":"x","user":"u","role":"r"}]})"), true,
         [](const ConferenceInfo& i, int streams) {
             // Without "owner" the room stops after the conference id.
             EXPECT_EQ(i.Settings().id, "r");
             EXPECT_EQ(i.Settings().conf_id, "c");
             // The fixture does list participant x, so the empty list shows that sections after
             // the missing key are not read. The own record is still set, because it comes from
             // outside the room object.
             EXPECT_TRUE(i.Participants().empty());
             EXPECT_EQ(streams, 0);
             ASSERT_TRUE(i.Myself());
             EXPECT_EQ(i.Myself()->Id(), "me");
         }},
        {loginReply(R"({"id":"r","confId":"c","owner":"o","audioMuted":true,"participants":[]})"), true,
         [](const ConferenceInfo& i, int) {
             // The mute-all flag read before the missing allowance stays.
             EXPECT_EQ(i.Settings().owner, "o");
             EXPECT_TRUE(i.Settings().audio_muted);
             // Empty and not "meeting": the default mode is filled in only when reading gets past
             // the required keys, as the next row shows.
             EXPECT_EQ(i.Settings().mode, "");
         }},
        {loginReply(std::string("{") + kRoomHead + R"(,"recordPermission":"all"})"), true,
         [](const ConferenceInfo& i, int) {
             const auto s = i.Settings();
             EXPECT_EQ(s.mode, "meeting");
             EXPECT_EQ(s.link_num, -1);
             EXPECT_EQ(s.create_time, "0");
             EXPECT_EQ(s.discussion_status, "none");
             EXPECT_EQ(s.discussion_gid, -1);
             EXPECT_EQ(s.discussion_board_id, -1);
             EXPECT_EQ(s.record_permission, "all");
             // The fixture has no local permission of its own, so the general one is taken over
             // for it.
             EXPECT_EQ(s.local_record_permission, "all");
             EXPECT_TRUE(s.audio_muted);
         }},
        {std::string(R"({"data":{"room":{)") + kRoomHead +
             R"(,"recordPermission":"p","mode":"class","roles":["teacher"],"linkNum":3,)"
             R"("participants":[{"id":"b","user":"u","role":"r","createtime":9},{"id":"a","user":"u","role":"r","createtime":2}],)"
             R"("records":[{"id":"rec","info":{"owner":"o","type":"server"}},{"id":"bad"}],)"
             R"("streams":[{"id":"s1"},{"id":"s2"}],"discussion":{"status":"on","gid":4}}}})",
         false,
         [](const ConferenceInfo& i, int streams) {
             const auto s = i.Settings();
             EXPECT_EQ(s.mode, "class");
             EXPECT_EQ(s.link_num, 3);
             ASSERT_EQ(s.roles.size(), 1u);
             // A role entry is stored as serialised JSON, so a plain text keeps its quotes and
             // gains a newline. Comparing it with the bare word teacher would fail.
             EXPECT_EQ(s.roles[0], "\"teacher\"\n");
             ASSERT_EQ(i.Participants().size(), 2u);
             EXPECT_EQ(i.Participants()[0]->Id(), "a");  // sorted by creation time
             // The entry "bad" has no info object and is dropped alone, without costing the valid
             // record before it.
             ASSERT_EQ(i.Records().size(), 1u);
             // The kind of recording follows from the record's type: "server" counts as a cloud
             // recording and not as a local one.
             EXPECT_TRUE(i.IsCloudRecording());
             EXPECT_FALSE(i.IsLocalRecording());
             EXPECT_EQ(streams, 2);
             EXPECT_EQ(s.discussion_status, "on");
             EXPECT_EQ(s.discussion_gid, 4);
             EXPECT_EQ(s.discussion_board_id, -1);
             EXPECT_EQ(i.Myself(), nullptr);
         }},
        {R"({"id":"me","room":{}})", true,
         [](const ConferenceInfo& i, int) { EXPECT_EQ(i.Myself(), nullptr); }},
    };
    for (const auto& c : cases) {
        ConferenceInfo info;
        int streams = 0;
        std::vector<IceServer> ice;
        // Starts as true, so that finding false shows the parser sets the flag itself when the
        // room names no servers.
        bool has_ice = true;
        ParseRoomInformation(
            msg(c.reply), info, c.join, [&](const sio::message::ptr&) { ++streams; }, ice, has_ice);
        EXPECT_FALSE(has_ice);
        // Adds the reply to failures inside the check. A fatal assertion there leaves just that
        // lambda, and the loop goes on with the next row.
        SCOPED_TRACE(c.reply);
        c.check(info, streams);
    }
}

TEST(ConferenceRoomModel, LocalParticipantTakesItsOwnEntryOfTheRoom)
{
    ConferenceInfo info;
    std::vector<IceServer> ice;
    bool has_ice = false;
    ParseRoomInformation(msg(loginReply(std::string("{") + kRoomHead +
                                        R"(,"recordPermission":"p","participants":[{"id":"me","user":"u1",)"
                                        R"("role":"r","nickname":"Me","deviceType":"linux"}]})")),
                         info, true, nullptr, ice, has_ice);
    ASSERT_TRUE(info.Myself());
    const auto f = info.Myself()->Fields();
    EXPECT_EQ(f.nickname, "Me");
    EXPECT_EQ(f.device_type, "linux");
    // The listed entry wins over the top-level record: the role was "presenter" there and is "r"
    // in the list. The right to publish audio below survives because the listed entry says nothing
    // of permissions.
    EXPECT_EQ(f.role, "r");
    EXPECT_TRUE(f.publish_audio);
    // Two objects for the local user: the own record and the listed entry.
    ASSERT_EQ(info.Participants().size(), 1u);
    EXPECT_NE(info.Participants()[0], info.Myself());

    // Updates and network statuses of the local user reach both records and their observers.
    ParticipantLog own, listed;
    info.Myself()->AddObserver(own);
    info.Participants()[0]->AddObserver(listed);
    info.ApplyParticipantUpdate("me", msg(R"({"id":"me","nickname":"New"})"));
    info.ApplyNetworkStatus({"me", 2});
    for (const auto& p : {info.Myself(), info.Participants()[0]}) {
        EXPECT_EQ(p->Fields().nickname, "New");
        EXPECT_EQ(p->NetworkStatus(), 2);
    }
    // The lists are compared whole, so they also show that the network status produced no line and
    // that the update was reported once per record.
    EXPECT_EQ(own.lines, std::vector<std::string>{"nickname"});
    EXPECT_EQ(listed.lines, std::vector<std::string>{"nickname"});
}

TEST(ConferenceRoomModel, IceServersReadPlainAndBase64Alike)
{
    // The number 7 among the addresses is skipped, leaving two. The second server has no password
    // and is dropped as a whole, so one server remains.
    const std::string servers =
        R"([{"urls":["turn:a",7,"stun:b"],"username":"n","password":"p"},{"urls":["turn:c"],"username":"n"}])";
    std::string escaped;
    // The list travels as a text inside JSON, so its own quotes need a backslash. The Base64 form
    // contains no quotes and is inserted as it is.
    for (char c : servers) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    for (const std::string& text : {escaped, EncodeBase64(servers)}) {
        ConferenceInfo info;
        std::vector<IceServer> ice;
        bool has_ice = false;
        ParseRoomInformation(msg(std::string(R"({"room":{)") + kRoomHead +
                                 R"(,"recordPermission":"p","iceServers":")" + text + "\"}}"),
                             info, false, nullptr, ice, has_ice);
        EXPECT_TRUE(has_ice);
        ASSERT_EQ(ice.size(), 1u) << text;
        EXPECT_EQ(ice[0].urls, (std::vector<std::string>{"turn:a", "stun:b"}));
        EXPECT_EQ(info.Settings().ice_servers.size(), 1u);
    }
    ConferenceInfo info;
    // Begins with one blank server, so that an empty list afterwards proves that the broken text
    // cleared it.
    std::vector<IceServer> ice{{}};
    bool has_ice = false;
    ParseRoomInformation(
        msg(std::string(R"({"room":{)") + kRoomHead + R"(,"recordPermission":"p","iceServers":"[oops"}})"),
        info, false, nullptr, ice, has_ice);
    // The flag tells that the room named servers, not that they could be read, so a caller must
    // look at the list as well.
    EXPECT_TRUE(has_ice);
    EXPECT_TRUE(ice.empty());  // cleared, nothing harmful
}

TEST(ConferenceRoomModel, ConferenceUpdateOverwritesPresentKeysAndMergesTheExtension)
{
    ConferenceInfo info;
    RoomSettings s;
    s.id = "r";
    s.owner = "o";
    s.mode = "meeting";
    s.extension = R"({"a":1,"b":1})";
    // Starts as true to make the wrongly typed "lock" visible: were it skipped, the room would
    // stay locked.
    s.locked = true;
    info.SetSettings(s);
    info.ApplyConferenceUpdate(
        msg(R"({"mode":"class","lock":"yes","extension":{"b":2},"recordPermission":"x",)"
            R"("id":"other","owner":"other","linkNum":7,"discussionGid":3})"));
    const auto after = info.Settings();
    EXPECT_EQ(after.mode, "class");
    EXPECT_FALSE(after.locked);  // present but not a flag: false
    EXPECT_EQ(after.extension, "{\n\t\"a\" : 1,\n\t\"b\" : 2\n}\n");
    EXPECT_EQ(after.record_permission, "x");
    // As when the room is first read, the local permission follows the general one if the update
    // has no key for it.
    EXPECT_EQ(after.local_record_permission, "x");
    // The update names another id and owner, and both are ignored, so an update cannot turn the
    // model into that of a different room.
    EXPECT_EQ(after.id, "r");
    EXPECT_EQ(after.owner, "o");
    EXPECT_EQ(after.link_num, 7);
    // An update carries this as a flat key, whereas the room information nests it as "gid" inside
    // "discussion".
    EXPECT_EQ(after.discussion_gid, 3);
}

std::string forward(const std::string& audio, const std::string& video)
{
    // An empty argument leaves that medium out, and the comma is written only between two given
    // ones, so the result is valid JSON in all three uses. The attribute n is a number on purpose,
    // to be left out by the parser.
    return R"({"id":"s","type":"forward","info":{"owner":"p","attributes":{"k":"v","n":1}},"media":{)" +
           audio + (audio.empty() || video.empty() ? "" : ",") + video + "}}";
}

const char* kAudio =
    R"("audio":{"status":"active","format":{"codec":"opus","sampleRate":48000,"channelNum":2},)"
    R"("optional":{"format":[{"codec":"nellymoser"},{"codec":"weird"}]}})";
const char* kVideo =
    R"("video":{"status":"inactive","source":"camera","original":[{"format":{"codec":"h264",)"
    R"("profile":"B"},"parameters":{"resolution":{"width":640,"height":360},"framerate":24}}],)"
    R"("optional":{"format":[{"codec":"vp9"},{"codec":"zz"}],"parameters":{"bitrate":["x1.2","x0.8","?"]}}})";

TEST(ConferenceRoomModel, StreamDescriptionsGiveTypeCodesCodecsAndMuteRules)
{
    ParsedStream p;
    ASSERT_TRUE(ParseStreamDescription(msg(forward(kAudio, kVideo)), p));
    EXPECT_EQ(p.type_code, kForwardStream);
    const auto& s = *p.stream;
    EXPECT_EQ(s.Origin(), "p");
    ASSERT_EQ(s.Settings().audio.size(), 1u);
    EXPECT_EQ(s.Settings().audio[0].codec.name, AudioCodec::kOpus);
    EXPECT_EQ(s.Settings().audio[0].codec.clock_rate, 48000u);
    EXPECT_EQ(s.Settings().audio[0].codec.channel_count, 2u);
    // The codec in use comes first and the two optional ones follow, 1 + 2 = 3. An unknown name
    // keeps its place as kUnknown instead of being dropped.
    ASSERT_EQ(s.Capabilities().audio.codecs.size(), 3u);
    EXPECT_EQ(s.Capabilities().audio.codecs[1].name, AudioCodec::kAsao);
    EXPECT_EQ(s.Capabilities().audio.codecs[2].name, AudioCodec::kUnknown);
    ASSERT_EQ(s.Settings().video.size(), 1u);
    EXPECT_EQ(s.Settings().video[0].resolution.width, 640u);
    EXPECT_EQ(s.Settings().video[0].frame_rate, 24.0);
    EXPECT_EQ(s.Capabilities().video.codecs.size(), 2u);
    EXPECT_EQ(static_cast<int>(s.Capabilities().video.codecs[1].name), 5);
    // The leading x is cut off and the rest read as a number, and "?" yields no entry at all.
    EXPECT_EQ(s.Capabilities().video.bitrate_multipliers, (std::vector<double>{1.2, 0.8}));
    EXPECT_EQ(s.Attributes(), (std::unordered_map<std::string, std::string>{{"k", "v"}}));
    EXPECT_FALSE(s.AudioMuted());
    EXPECT_TRUE(s.VideoMuted());
    EXPECT_TRUE(s.has_audio_ && s.has_video_);
    EXPECT_EQ(s.Source().video, VideoSourceInfo::kCamera);

    struct Case {
        std::string json;
        bool accepted;
        // The source decides between forward and screen: the third row has the type "forward" but
        // is a screen stream because of "screen-cast". Refused rows carry a 0 that is not
        // compared.
        int type_code;
        // Audio counts as muted if it is absent or has no status, but an unknown status such as
        // "odd" counts as active. A mixed stream is not muted even with the status "inactive". An
        // empty list of originals is accepted and means no video.
        bool audio_muted, has_video;
    } cases[] = {
        {forward(R"("audio":{"format":{"codec":"opus"}})", ""), true, kForwardStream, true, false},
        {forward(R"("audio":{"status":"odd","format":{"codec":"opus"}})", ""), true, kForwardStream, false,
         false},
        {forward("", R"("video":{"source":"screen-cast","original":[{"format":{"codec":"vp8"}}]})"), true,
         kScreenStream, true, true},
        {forward("", R"("video":{"original":[]})"), true, kForwardStream, true, false},
        {forward(R"("audio":{"status":"active"})", ""), false, 0, false, false},
        {forward("", R"("video":{"original":{}})"), false, 0, false, false},
        {R"({"id":"s","type":"forward","info":{"owner":"p"}})", false, 0, false, false},
        {R"({"id":"s","type":"forward","media":{}})", false, 0, false, false},
        {R"({"id":"s","type":"other","media":{}})", false, 0, false, false},
        {R"({"id":"m","type":"mixed","info":{"label":"common"},"media":{"audio":{"status":"inactive",)"
         R"("format":{"codec":"opus"}},"video":{"status":"inactive","original":[{"format":{"codec":"vp8"}}]}}})",
         true, kMixedStream, false, true},
    };
    for (const auto& c : cases) {
        ParsedStream out;
        EXPECT_EQ(ParseStreamDescription(msg(c.json), out), c.accepted) << c.json;
        if (!c.accepted) continue;
        EXPECT_EQ(out.type_code, c.type_code) << c.json;
        EXPECT_EQ(out.stream->AudioMuted(), c.audio_muted) << c.json;
        EXPECT_EQ(out.stream->has_video_, c.has_video) << c.json;
    }
    ParsedStream mixed;
    // Picks the mixed stream by its position, the tenth and last row, so adding or moving rows
    // above it needs a new index here.
    ASSERT_TRUE(ParseStreamDescription(msg(cases[9].json), mixed));
    auto m = std::dynamic_pointer_cast<RemoteMixedStream>(mixed.stream);
    ASSERT_TRUE(m);
    // The description has no owner. A mixed stream gets this fixed origin, and its viewport comes
    // from the label.
    EXPECT_EQ(m->Origin(), "mcu");
    EXPECT_EQ(m->Viewport(), "common");
    EXPECT_EQ(m->Source().audio, zuv::rtc::base::AudioSourceInfo::kMixed);
    EXPECT_EQ(m->Source().video, VideoSourceInfo::kMixed);
}

TEST(ConferenceRoomModel, ASecondDescriptionRefreshesTheStoredStreamObject)
{
    ConferenceInfo info;
    ParsedStream first, second;
    ASSERT_TRUE(ParseStreamDescription(msg(forward(kAudio, kVideo)), first));
    ASSERT_TRUE(ParseStreamDescription(
        msg(forward(R"("audio":{"status":"inactive","format":{"codec":"pcmu"}})", "")), second));
    bool updated = true;
    EXPECT_EQ(info.AddOrUpdateStream(first.stream, updated), first.stream);
    EXPECT_FALSE(updated);
    // The second object only supplies data. Callers that already hold the first one see the new
    // state through it, which is why its identity matters.
    EXPECT_EQ(info.AddOrUpdateStream(second.stream, updated), first.stream);  // one stream, one object
    EXPECT_TRUE(updated);
    EXPECT_TRUE(first.stream->AudioMuted());
    // The newer description has no video, and that is taken over too: a refresh replaces the whole
    // description instead of adding to it.
    EXPECT_FALSE(first.stream->has_video_);
    EXPECT_EQ(first.stream->Settings().audio[0].codec.name, AudioCodec::kPcmu);
    EXPECT_EQ(info.RemoteStreams().size(), 1u);
    info.NotifyStreamMuteState("s", TrackKind::kAudio, false);
    EXPECT_FALSE(first.stream->AudioMuted());
    EXPECT_EQ(info.RemoteStreamOrigin("s"), "p");
    info.RemoveStreamById("s");
    // An unknown id gives an empty origin, the same as a stream that was removed.
    EXPECT_EQ(info.RemoteStreamOrigin("s"), "");
}

// A subscriber reads the stream's description on its own thread while a newer description
// of the same stream refreshes it on the signaling thread.
TEST(ConferenceRoomModel, ADescriptionIsReadWholeWhileANewerOneRefreshesIt)
{
    ConferenceInfo info;
    ParsedStream first;
    ASSERT_TRUE(ParseStreamDescription(msg(forward(kAudio, kVideo)), first));
    bool updated = false;
    info.AddOrUpdateStream(first.stream, updated);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread subscriber([&] {
        // Also runs on until one read has happened, since the refreshes may be over before this
        // thread is first scheduled and the test would then have checked nothing.
        while (!done || reads == 0) {
            const auto capabilities = first.stream->Capabilities();
            // The two getters are separate calls, so these copies may stem from different
            // descriptions. The checks below therefore look at each copy by itself and never
            // compare them.
            const auto settings = first.stream->Settings();
            // Every description given has one audio format and a main codec among the choices.
            EXPECT_EQ(settings.audio.size(), 1u);
            EXPECT_FALSE(capabilities.audio.codecs.empty());
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) {
        ParsedStream newer;
        // Descriptions alternate between audio alone and audio with video, so the stored lists
        // really change size under the reader. The last i is 199, which is odd and brings video.
        ASSERT_TRUE(ParseStreamDescription(msg(forward(kAudio, i % 2 ? kVideo : "")), newer));
        info.AddOrUpdateStream(newer.stream, updated);
        EXPECT_TRUE(updated);
    }
    // Must come before the join, as the reader loops until it sees the flag.
    done = true;
    subscriber.join();
    EXPECT_EQ(first.stream->Settings().video.size(), 1u);  // the last description had video
}

TEST(ConferenceRoomModel, Base64EncodesAndDecodesLeniently)
{
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    // The lengths 0 to 4 cover all remainders of three bytes: "f" leaves one byte and needs two
    // padding signs, "fo" needs one, and "foo" none.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
        EXPECT_EQ(DecodeBase64Lenient(c.encoded), c.plain);
    }
    // The newline is skipped, so Zm9v gives "foo" and the short group Yg still gives its one byte,
    // "b".
    EXPECT_EQ(DecodeBase64Lenient("Zm9\nvYg"), "foob");  // foreign characters and no padding
}

}  // namespace
