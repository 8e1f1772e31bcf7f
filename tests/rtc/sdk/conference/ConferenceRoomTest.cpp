// Two conference clients in one room of the local conference server: each sees the other,
// text to everybody else and to one participant, a room update with its author, host-only
// participant control, live and stream control, leave and join again on the same client, and a
// connection reset that the room re-synchronises after the relogin.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <iostream>
#include <map>

#include "../../SignalingTestSupport.h"
#include "ConferenceClientLog.h"
#include "HangWatchdog.h"
#include "platform/webrtc/MediaSource.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/conference/ConferenceClient.h"

namespace {

using namespace std::chrono_literals;
using namespace zuv::rtc::conference;
using zuv::rtc::base::Exception;
using zuv::rtc::conference::test::Log;
using zuv::test::waitFor;

// Entries of a folder of /proc/self: the process's open files or its threads.
int entriesOf(const char* folder)
{
    DIR* dir = ::opendir(folder);
    // A folder that cannot be read gives -1, which differs from an empty one.
    if (!dir) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
    // Reading the folder needs an open file that appears in the listing itself. With 12 files open
    // the loop counts 13, and 12 is returned. The folder of threads has no such extra entry.
    return n - (std::string(folder) == "/proc/self/fd" ? 1 : 0);  // the folder's own
}

// What the open files are, by kind ("socket" 12, "pipe" 4, ...), for a failure to name.
std::string openFileKinds()
{
    std::map<std::string, int> kinds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return {};
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        // readlink does not end the text with a zero. The buffer is zeroed and one byte is held
        // back below, so a target of any length stays a valid string.
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // A file closed by another thread since the listing has no link left to read and is
        // skipped.
        if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
        std::string kind = target;
        // Cuts at the first colon or bracket, so "socket:[4711]" becomes "socket" and sockets add
        // up under one name. A path containing neither is kept whole and forms its own kind.
        kind = kind.substr(0, kind.find_first_of(":["));
        ++kinds[kind];
    }
    ::closedir(dir);
    std::string out;
    for (const auto& [kind, n] : kinds) out += kind + " " + std::to_string(n) + "; ";
    return out;
}

// One client with its log. The log is destroyed before the client, since members go in reverse
// order, so the destructor has to detach it while both still exist.
struct Member {
    std::shared_ptr<ConferenceClient> client = ConferenceClient::Create({});
    Log log;
    std::string id;
    // Attached before any join, so that events arriving during the join are recorded too.
    Member() { client->AddObserver(log); }
    ~Member()
    {
        client->RemoveObserver(log);
        client->ClearEventQueueTask();
    }
};

// Collects one callback outcome.
struct Result {
    // Guards the fields below, because the client may report from a thread other than the test's.
    std::mutex mutex;
    int successes = 0, failures = 0, code = 0;
    std::string text;
    std::function<void()> ok()
    {
        // The callbacks hold a plain pointer to this object, so it must live until the client has
        // made its last call.
        return [this] { done(true, 0, ""); };
    }
    std::function<void(const std::string&)> okText()
    {
        return [this](const std::string& t) { done(true, 0, t); };
    }
    ConferenceClient::Failure fail()
    {
        // The exception's type number becomes the code and its message the text, which the tests
        // print when an unexpected failure comes.
        return [this](std::unique_ptr<Exception> e) { done(false, e->Type(), e->Message()); };
    }
    // Zero means still pending. The tests wait for this number first and then read the other
    // fields without the lock, which works as long as one object serves one call.
    int count()
    {
        std::lock_guard lock(mutex);
        return successes + failures;
    }

private:
    void done(bool success, int c, const std::string& t)
    {
        std::lock_guard lock(mutex);
        (success ? successes : failures)++;
        // The counters add up, but code and text hold just the latest outcome. A plain success
        // stores 0 and an empty text.
        code = c;
        text = t;
    }
};

class ConferenceRoom : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One service is started for the whole suite, since the control object works on it and
        // each test can use its own room name. The control goes first at the end because it holds
        // on to the service.
        service = new zuv::test::PrivateService();
        control = new zuv::test::ConferenceControl(*service);
    }
    static void TearDownTestSuite()
    {
        delete control;
        delete service;
    }
    void SetUp() override
    {
        control->reset();
        // Shortens the waits between reconnection attempts. The setting is made on the class, not
        // on one client, so TearDown puts back 1 to keep it from reaching other suites.
        sio::client::set_reconnect_time_scale_for_testing(0.05);
    }
    void TearDown() override { sio::client::set_reconnect_time_scale_for_testing(1); }

    // Asks the local server for a token that admits to the given room. The room name is placed in
    // the JSON unescaped, so it must not contain quotes or backslashes.
    std::string token(const std::string& room) const
    {
        return zuv::test::parseJson(
                   control->post("/conference/token", R"({"roomId":")" + room + "\"}"))["token"]
            .asString();
    }
    // Joins and waits for the outcome. It returns null when the join failed, so callers assert on
    // the result, and it stores the participant id the server gave in the member. Each client
    // claims the role of presenter, whatever role it gets.
    std::shared_ptr<ConferenceInfo> join(Member& m, const std::string& room)
    {
        std::mutex mutex;
        std::shared_ptr<ConferenceInfo> info;
        Result r;
        m.client->Join(
            token(room), R"({"role":"presenter"})",
            [&](std::shared_ptr<ConferenceInfo> i) {
                std::lock_guard lock(mutex);
                info = i;
            },
            r.fail());
        // Ends on a failure as well as on success, so a refused join is reported at once with its
        // message instead of running into the timeout.
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard lock(mutex);
            return info != nullptr || r.count() > 0;
        }));
        EXPECT_EQ(r.failures, 0) << r.text;
        std::lock_guard lock(mutex);
        if (info && info->Myself()) m.id = info->Myself()->Id();
        return info;
    }
    // Finds the connection's session id by participant, as the server's faults are aimed at
    // sessions. The result is empty while the participant has none, for example during a
    // reconnection.
    std::string sidOf(const std::string& participant)
    {
        for (const auto& s : zuv::test::parseJson(service->controlGet("/conference/sessions")))
            if (s["participantId"].asString() == participant) return s["sid"].asString();
        return {};
    }
    // Asks the server and not the client, because the client's own view may lag behind. An unknown
    // room counts as not connected.
    bool connectedAtServer(const std::string& room, const std::string& participant)
    {
        for (const auto& r : zuv::test::parseJson(service->controlGet("/conference/rooms")))
            if (r["id"].asString() == room)
                for (const auto& c : r["connected"])
                    if (c.asString() == participant) return true;
        return false;
    }

    static zuv::test::PrivateService* service;
    static zuv::test::ConferenceControl* control;
};
zuv::test::PrivateService* ConferenceRoom::service = nullptr;
zuv::test::ConferenceControl* ConferenceRoom::control = nullptr;

TEST_F(ConferenceRoom, TwoClientsMeetTalkAreControlledAndLeave)
{
    Member host, guest;
    auto hostRoom = join(host, "room-two");
    ASSERT_TRUE(hostRoom);
    // Whoever joins an empty room first owns it, so the order of the two joins decides which
    // client has the host's rights in the rest of the test.
    EXPECT_EQ(hostRoom->Settings().owner, host.id);
    EXPECT_EQ(hostRoom->Myself()->Role(), "presenter");
    auto guestRoom = join(guest, "room-two");
    ASSERT_TRUE(guestRoom);
    EXPECT_EQ(guestRoom->Myself()->Role(), "guest");  // the claimed role counts for nothing
    EXPECT_TRUE(guestRoom->HasParticipant(host.id));
    EXPECT_FALSE(host.client->IceServers().empty());  // the room's servers replace the configured ones
    ASSERT_TRUE(waitFor([&] { return host.log.has("joined " + guest.id); }));
    // Needs no further wait: the model takes in a newcomer before the notice reaches the observer.
    EXPECT_TRUE(host.client->CurrentConferenceInfo()->HasParticipant(guest.id));

    Result toOthers, toOne;
    host.client->Send("hello", "others", toOthers.ok(), toOthers.fail());
    host.client->Send("psst", guest.id, toOne.ok(), toOne.fail());
    // A log line holds the message, its sender and its target, where the target is "me" for a
    // message sent to one participant. The text to the others was sent earlier, so once this one
    // has arrived the other is checked without waiting.
    ASSERT_TRUE(waitFor([&] { return guest.log.has("text psst|" + host.id + "|me"); }));
    EXPECT_TRUE(guest.log.has("text hello|" + host.id + "|others"));
    EXPECT_TRUE(waitFor([&] { return toOthers.count() + toOne.count() == 2; }));
    EXPECT_EQ(toOthers.successes + toOne.successes, 2);
    // The word "others" excludes the sender, who gets the success callback but not the text.
    EXPECT_FALSE(host.log.has("text hello|" + host.id + "|others"));

    Result update;
    host.client->UpdateConference(R"({"lock":true})", update.okText(), update.fail());
    // The server adds the author to the update and sends it to both clients, the author included,
    // so neither has to change its model on its own.
    const std::string updated = R"(update {"lock":true,"updateBy":")" + host.id + "\"}";
    ASSERT_TRUE(waitFor([&] { return guest.log.has(updated) && host.log.has(updated); }));
    EXPECT_TRUE(guest.client->CurrentConferenceInfo()->Settings().locked);

    Result mute, refused;
    host.client->ParticipantControl(R"({"id":")" + guest.id + R"(","operation":"mute","track":"audio"})",
                                    mute.okText(), mute.fail());
    // The target is told who asked and which track, while its own id and the operation are no
    // longer in the text.
    ASSERT_TRUE(
        waitFor([&] { return guest.log.has(R"(mute {"from":")" + host.id + R"(","track":"audio"})"); }));
    guest.client->ParticipantControl(R"({"id":")" + host.id + R"(","operation":"mute","track":"audio"})",
                                     refused.okText(), refused.fail());
    ASSERT_TRUE(waitFor([&] { return refused.count() == 1; }));
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.code, 3003);
    // Checked after the refusal has come back: the guest's request must not reach the host even
    // though it is answered with an error.
    EXPECT_FALSE(host.log.has(R"(mute {"from":")" + guest.id + R"(","track":"audio"})"));

    // Recordings, layouts and group messages reach the room.
    Result recorded, notJson;
    // A success delivers the new recording's id as its text, and the guest's notice below has to
    // name that same id.
    host.client->Record("{}", recorded.okText(), recorded.fail());
    host.client->Record("not json", notJson.okText(), notJson.fail());
    ASSERT_TRUE(waitFor([&] { return recorded.count() == 1 && notJson.count() == 1; }));
    ASSERT_EQ(recorded.successes, 1) << recorded.text;
    // Text that is not JSON ends with a different code from that of the missing right above, so
    // the two failures can be told apart.
    EXPECT_EQ(notJson.code, 3001);
    ASSERT_TRUE(waitFor([&] { return guest.log.has("record+ " + recorded.text + " server"); }));
    EXPECT_TRUE(guest.client->CurrentConferenceInfo()->IsCloudRecording());
    Result layout;
    host.client->SendFreeLayout(R"({"cells":2})", layout.ok(), layout.fail());
    ASSERT_TRUE(
        waitFor([&] { return guest.log.has(R"(freeLayout {"cells":2,"pid":")" + host.id + R"(","updateBy":")" + host.id + "\"}"); }));
    // Posted through the server's control interface, since group messages start at the server and
    // not at a client.
    control->post("/conference/room/group",
                  R"({"roomId":"room-two","type":"groupStarted","data":{"gid":1}})");
    ASSERT_TRUE(waitFor([&] { return guest.log.has(R"(group groupStarted {"gid":1})"); }));

    // A shared resource assigned by one client is seen by the other and fetched again.
    Result assigned;
    host.client->SendCommonCommand("resource",
                                   R"({"category":"pad","item":{"no":"7","userId":")" + guest.id +
                                       R"(","deviceType":"pen","changeType":"assigned"}})",
                                   assigned.okText(), assigned.fail());
    ASSERT_TRUE(waitFor([&] { return guest.log.has("resource pad/7 no status userId deviceType role"); }));
    std::mutex resources_mutex;
    ResourceMap fetched;
    Result synced;
    guest.client->SyncResources(
        "pad",
        [&](ResourceMap m) {
            std::lock_guard lock(resources_mutex);
            fetched = m;
            // Reported after the map is stored, so a count of 1 tells the waiting test that the
            // map is there.
            synced.ok()();
        },
        synced.fail());
    ASSERT_TRUE(waitFor([&] { return synced.count() == 1; }));
    {
        std::lock_guard lock(resources_mutex);
        ASSERT_EQ(fetched.count("7"), 1u);
        EXPECT_EQ(fetched["7"]->userId, guest.id);
        // The command had no status. Its "assigned" comes from the changeType, which shows that
        // the server applied the change instead of storing the item unchanged.
        EXPECT_EQ(fetched["7"]->status, "assigned");
    }

    // Live streaming is the host's; everyone in the room is told, and the room remembers it for
    // whoever joins later.
    Result live, notHost, mixed;
    host.client->LiveControl(R"({"operation":"start"})", live.ok(), live.fail());
    // The same kind of command from the guest has to fail. It asks for a stop, so had it been
    // obeyed, the live flag checked below could be off.
    guest.client->LiveControl(R"({"operation":"stop"})", notHost.ok(), notHost.fail());
    host.client->StreamControl(R"({"id":"s1","operation":"mix","data":"common"})", mixed.ok(), mixed.fail());
    ASSERT_TRUE(waitFor([&] { return live.count() == 1 && notHost.count() == 1 && mixed.count() == 1; }));
    EXPECT_EQ(live.successes, 1) << live.text;
    EXPECT_EQ(notHost.failures, 1);
    EXPECT_EQ(mixed.successes, 1) << mixed.text;
    EXPECT_TRUE(host.client->CurrentConferenceInfo()->Settings().in_livecast);
    // The host's own flag is set by the time its command has succeeded, whereas the guest learns
    // of it through a notice and has to be waited for.
    EXPECT_TRUE(waitFor([&] { return guest.client->CurrentConferenceInfo()->Settings().in_livecast; }));

    // Kept aside because the later join overwrites the id in the member.
    const std::string firstGuestId = guest.id;
    Result left;
    guest.client->Leave(left.ok(), left.fail());
    ASSERT_TRUE(waitFor([&] { return guest.log.has("disconnected 10010 no reason"); }));
    ASSERT_TRUE(waitFor([&] { return left.count() == 1; }));  // posted to the leaver's own queue
    EXPECT_EQ(left.successes, 1);
    ASSERT_TRUE(waitFor([&] { return host.log.has("left " + firstGuestId); }));
    EXPECT_FALSE(host.client->CurrentConferenceInfo()->HasParticipant(firstGuestId));

    // The same client joins again.
    auto again = join(guest, "room-two");
    ASSERT_TRUE(again);
    // The guest was away and starts with a new model, so the flag can only come from the room
    // information of this join.
    EXPECT_TRUE(again->Settings().in_livecast);
    // Joining again makes a new participant, so nothing may go on using the former id.
    EXPECT_NE(guest.id, firstGuestId);
    EXPECT_TRUE(guest.client->IsConnected());
    ASSERT_TRUE(waitFor([&] { return host.log.has("joined " + guest.id); }));
}

TEST_F(ConferenceRoom, AfterAConnectionResetTheRoomIsResynchronised)
{
    Member host, guest;
    ASSERT_TRUE(join(host, "room-reset"));
    ASSERT_TRUE(join(guest, "room-reset"));
    ASSERT_TRUE(waitFor([&] { return host.log.has("joined " + guest.id); }));
    // Takes out the lines of the join, so that the positions compared at the end belong to the
    // time after the reset.
    guest.log.take();

    // The guest's reconnection is held off while the room changes.
    control->fault(R"({"kind":"refuseUpgrades","count":3})");
    // The refusals are set up before this cut. In the reverse order the client could be back
    // before they apply, and the room would not change in its absence.
    control->fault(R"({"kind":"reset","sid":")" + sidOf(guest.id) + "\"}");
    // The changes below must happen while the server no longer counts the guest as connected, or
    // it would get them as ordinary notices and nothing would need to be synchronised.
    ASSERT_TRUE(waitFor([&] { return !connectedAtServer("room-reset", guest.id); }));
    Result update;
    host.client->UpdateConference(R"({"mode":"class"})", update.okText(), update.fail());
    ASSERT_TRUE(waitFor([&] { return update.count() == 1; }));
    Member late;
    ASSERT_TRUE(join(late, "room-reset"));

    ASSERT_TRUE(waitFor([&] { return guest.client->CurrentConferenceInfo()->HasParticipant(late.id); }, 30s));
    EXPECT_TRUE(waitFor([&] { return guest.client->CurrentConferenceInfo()->Settings().mode == "class"; }));
    EXPECT_TRUE(guest.client->IsConnected());
    EXPECT_FALSE(guest.client->IsReconnecting());
    // The room model knows the late joiner before its notice has reached the observer's queue.
    EXPECT_TRUE(waitFor([&] { return guest.log.has("joined " + late.id); }));
    const auto lines = guest.log.lines();
    // Gives the position of the first line that starts with the prefix, or -1 if none does.
    auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // Checked as fatal, because a missing line gives -1 and the greater-than comparisons after it
    // would then hold for any line that is present.
    ASSERT_GE(at("reconnect 0 reconnecting"), 0);
    ASSERT_GT(at("relogin \""), at("reconnect 0 reconnecting"));  // the new ticket, a JSON string
    EXPECT_GT(at("joined " + late.id), at("relogin"));
    // Learnt from the room information: the mode goes with the room's extension, whose forcing it reads.
    int modeAt = -1;
    for (std::size_t i = 0; i < lines.size() && modeAt < 0; ++i)
        if (lines[i].rfind("update {", 0) == 0 && lines[i].find("\"mode\":\"class\"") != std::string::npos)
            modeAt = static_cast<int>(i);
    EXPECT_GT(modeAt, at("relogin"));
    // A connection that is regained is shown as reconnecting and then relogin, and must not be
    // reported as the end of the conference.
    EXPECT_EQ(at("disconnected"), -1);
}

TEST_F(ConferenceRoom, APublishedStreamIsSeenSubscribedAndEndedByItsOwnKind)
{
    Member host, guest;
    ASSERT_TRUE(join(host, "room-media"));
    ASSERT_TRUE(join(guest, "room-media"));
    auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance();
    // This name travels with the track. The server's notice returns it, and the track records are
    // searched for it below.
    auto media = factory->CreateLocalMediaStream("host-mic");
    media->addTrack(factory->CreateLocalAudioTrack("host-mic-audio", zuv::webrtc::AudioSource::create()));
    auto local = std::make_shared<zuv::rtc::base::LocalStream>(
        media, zuv::rtc::base::StreamSourceInfo{zuv::rtc::base::AudioSourceInfo::kMic,
                                                zuv::rtc::base::VideoSourceInfo::kUnknown});

    std::mutex mutex;
    std::shared_ptr<ConferencePublication> publication;
    Result published;
    host.client->Publish(
        {local}, {zuv::rtc::base::PublishOptions{}},
        [&](std::shared_ptr<ConferencePublication> p) {
            std::lock_guard lock(mutex);
            publication = p;
        },
        published.fail());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return publication != nullptr || published.count() > 0;
    })) << "no publish outcome";
    ASSERT_TRUE(publication) << published.text;
    // The publication's id is also the id under which the other client sees the stream, so it
    // serves for all lookups on the guest's side.
    const std::string session = publication->Id();
    // Confirmed: the server announced the stream's track in this session.
    bool announced = false;
    // Matches both session and stream, as a record of another connection or of another stream
    // would prove nothing.
    for (const auto& r : host.client->TrackRecords())
        announced = announced || (r->transport_id == session && r->stream_from_id == "host-mic");
    EXPECT_TRUE(announced);

    ASSERT_TRUE(waitFor([&] { return guest.log.has("stream+ " + session); }));
    auto remote = guest.client->RemoteStreamById(session);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->Origin(), host.id);
    EXPECT_EQ(guest.client->CurrentConferenceInfo()->StreamById(session), remote);  // one object

    std::shared_ptr<ConferenceSubscription> subscription;
    Result subscribed;
    guest.client->Subscribe(
        {remote}, {zuv::rtc::base::SubscribeOptions{}},
        [&](std::shared_ptr<ConferenceSubscription> s) {
            std::lock_guard lock(mutex);
            subscription = s;
        },
        subscribed.fail());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return subscription != nullptr || subscribed.count() > 0;
    })) << "no subscribe outcome";
    ASSERT_TRUE(subscription) << subscribed.text;

    // A smaller picture asked for the subscription: the server names it back.
    Result resized;
    guest.client->UpdateSubscribeInfo(subscription->Id(), session, 160, 120, resized.okText(), resized.fail());
    ASSERT_TRUE(waitFor([&] { return resized.count() == 1; }));
    EXPECT_EQ(resized.successes, 1) << resized.text;
    EXPECT_EQ(resized.text, subscription->Id());

    // Ending a publication with a subscription's id leaves the subscription alone.
    Result wrongKind;
    guest.client->UnPublish(subscription->Id(), wrongKind.ok(), wrongKind.fail());
    ASSERT_TRUE(waitFor([&] { return wrongKind.count() == 1; }));
    EXPECT_EQ(wrongKind.failures, 1);
    // The failure alone would not show this: the subscription's connection must still be there,
    // and it is used again at the end of the test.
    EXPECT_TRUE(guest.client->GetConferencePeerConnectionChannel(subscription->Id()));

    Result unpublished;
    host.client->UnPublish(session, unpublished.ok(), unpublished.fail());
    ASSERT_TRUE(waitFor([&] { return guest.log.has("stream- " + session); }));
    ASSERT_TRUE(waitFor([&] { return unpublished.count() == 1; }));
    EXPECT_EQ(unpublished.successes, 1);
    EXPECT_EQ(guest.client->RemoteStreamById(session), nullptr);
    Result unsubscribed;
    // The stream is gone by now, but the subscription is a session of its own and still has to be
    // ended by the guest.
    guest.client->UnSubscribe(subscription->Id(), unsubscribed.ok(), unsubscribed.fail());
    ASSERT_TRUE(waitFor([&] { return unsubscribed.count() == 1; }));
    EXPECT_EQ(unsubscribed.successes, 1);
}


// One connection carrying several streams: a stream added to the session is reported added only
// once the server announced its track there, even when that notice comes well after the answer.
TEST_F(ConferenceRoom, AStreamAddedToOneConnectionIsConfirmedOnlyAfterItsTrackNotice)
{
    Member host;
    ASSERT_TRUE(join(host, "room-single"));
    auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance();
    // Makes a stream with one audio track of its own, so that the streams sent over the one
    // connection differ in both names.
    auto localStream = [&](const std::string& id) {
        auto media = factory->CreateLocalMediaStream(id);
        media->addTrack(factory->CreateLocalAudioTrack(id + "-audio", zuv::webrtc::AudioSource::create()));
        return std::make_shared<zuv::rtc::base::LocalStream>(
            media, zuv::rtc::base::StreamSourceInfo{zuv::rtc::base::AudioSourceInfo::kMic,
                                                    zuv::rtc::base::VideoSourceInfo::kUnknown});
    };
    zuv::rtc::base::PublishOptions options;
    options.enable_single_pc = true;

    std::mutex mutex;
    std::shared_ptr<ConferencePublication> publication;
    Result published;
    host.client->Publish(
        {localStream("single-first")}, {options},
        [&](std::shared_ptr<ConferencePublication> p) {
            std::lock_guard lock(mutex);
            publication = p;
        },
        published.fail());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return publication != nullptr || published.count() > 0;
    })) << "no publish outcome";
    ASSERT_TRUE(publication) << published.text;
    const std::string session = publication->Id();
    auto announced = [&](const std::string& stream) {
        for (const auto& r : host.client->TrackRecords())
            if (r->transport_id == session && r->stream_from_id == stream) return true;
        return false;
    };

    // Set after the first publication, so the delay of 1.5 seconds falls on the notice for the
    // second stream.
    control->post("/conference/media/notice-delay", R"({"ms":1500})");
    Result added;
    bool announcedWhenAdded = false;
    host.client->AddPublishStream(
        session, {localStream("single-second")}, {options},
        [&](const std::string& text) {
            {
                std::lock_guard lock(mutex);
                // Looked up at the moment of the callback. A check after the wait could find a
                // notice that arrived later and would hide a confirmation given too early.
                announcedWhenAdded = announced("single-second");
            }
            // Comes last, so that a count of 1 means the flag above has been written.
            added.okText()(text);
        },
        added.fail());
    ASSERT_TRUE(waitFor([&] { return added.count() == 1; }, 10s)) << "no addition outcome";
    EXPECT_EQ(added.successes, 1) << added.text;
    std::lock_guard lock(mutex);
    EXPECT_TRUE(announcedWhenAdded);
}

// Attempts the server never answers, and attempts cut off by a dropped link: each one fails and
// gives back its peer connection with every thread and file it held.
TEST_F(ConferenceRoom, FailedAttemptsGiveBackTheirConnectionsThreadsAndFiles)
{
    // Ends a run in which an attempt hangs for good, which the waits below cannot do if the client
    // blocks inside a call.
    zuv::test::HangWatchdog watchdog(150s, "the failed attempts");
    // The service answers again however the test ends.
    struct Answering {
        // Runs on a failed assertion too, since that returns from the test. Declared before the
        // two members, it is destroyed after them, so the server stays silent until both clients
        // are gone.
        ~Answering() { control->reset(); }
    } answering;
    Member host, guest;
    ASSERT_TRUE(join(host, "room-attempts"));
    ASSERT_TRUE(join(guest, "room-attempts"));
    auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance();
    auto localStream = [&](const std::string& id) {
        auto media = factory->CreateLocalMediaStream(id);
        media->addTrack(factory->CreateLocalAudioTrack(id + "-audio", zuv::webrtc::AudioSource::create()));
        return std::make_shared<zuv::rtc::base::LocalStream>(
            media, zuv::rtc::base::StreamSourceInfo{zuv::rtc::base::AudioSourceInfo::kMic,
                                                    zuv::rtc::base::VideoSourceInfo::kUnknown});
    };
    std::mutex mutex;
    std::shared_ptr<ConferencePublication> guestPublication;
    Result guestPublished;
    guest.client->Publish(
        {localStream("guest-mic")}, {zuv::rtc::base::PublishOptions{}},
        [&](std::shared_ptr<ConferencePublication> p) {
            std::lock_guard lock(mutex);
            guestPublication = p;
        },
        guestPublished.fail());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return guestPublication != nullptr || guestPublished.count() > 0;
    }));
    ASSERT_TRUE(guestPublication) << guestPublished.text;
    const std::string guestSession = guestPublication->Id();
    ASSERT_TRUE(waitFor([&] { return host.log.has("stream+ " + guestSession); }));
    auto remote = host.client->RemoteStreamById(guestSession);
    // Gives the host something to subscribe to in the rounds below.
    ASSERT_TRUE(remote);

    // A round of attempts at once; each ends in its failure callback, none succeeds. A publish of
    // one stream twice over is answered and then fails in the client itself.
    enum class Kind { kAlternate, kTwice };
    auto round = [&](int attempts, Kind kind, const std::function<void()>& meanwhile) {
        // Each result lies in its own allocation, so the pointers held by the callbacks stay valid
        // while the vector grows.
        std::vector<std::unique_ptr<Result>> results;
        for (int i = 0; i < attempts; ++i) {
            results.push_back(std::make_unique<Result>());
            auto* r = results.back().get();
            auto published = [r](std::shared_ptr<ConferencePublication>) { r->ok()(); };
            // The running number keeps the names within a round apart, from host-mic-1-0 to
            // host-mic-8-7.
            auto stream = localStream("host-mic-" + std::to_string(results.size()) + "-" + std::to_string(i));
            if (kind == Kind::kTwice)
                host.client->Publish({stream, stream}, {{}, {}}, published, r->fail());
            else if (i % 2 == 0)
                host.client->Publish({stream}, {zuv::rtc::base::PublishOptions{}}, published, r->fail());
            else
                host.client->Subscribe(
                    {remote}, {zuv::rtc::base::SubscribeOptions{}},
                    [r](std::shared_ptr<ConferenceSubscription>) { r->ok()(); }, r->fail());
        }
        // Runs when all attempts have been started and before any is waited for, so a cut made
        // here hits attempts under way.
        meanwhile();
        int successes = 0;
        for (auto& r : results) {
            // A single count is enough, whether success or failure, and the sum below then shows
            // that none of them succeeded.
            EXPECT_TRUE(waitFor([&] { return r->count() > 0; }, 40s)) << "an attempt never ended";
            successes += r->successes;
        }
        EXPECT_EQ(successes, 0);
    };
    // The first attempt starts the media engine's own threads, which stay for the process.
    round(2, Kind::kTwice, [] {});
    // Taken after the first round, so the engine's lasting threads and files are part of the base
    // and do not look like a leak.
    const int files = entriesOf("/proc/self/fd"), threads = entriesOf("/proc/self/task");
    const std::string kinds = openFileKinds();
    auto givenBack = [&] {
        // The slack allows for small changes that have nothing to do with the attempts. The three
        // rounds make 6 + 8 + 8 = 22 attempts, so even one file or thread kept by each would
        // exceed the 8 or the 4.
        return entriesOf("/proc/self/fd") <= files + 8 && entriesOf("/proc/self/task") <= threads + 4;
    };
    round(6, Kind::kTwice, [] {});
    // Set only now, as the rounds of doubled streams need an answer from the server in order to
    // fail in the client. With eight attempts, four publish and four subscribe requests stay
    // unanswered.
    control->ack("publish", R"({"kind":"never"})");
    control->ack("subscribe", R"({"kind":"never"})");
    round(8, Kind::kAlternate, [] {});
    // Cut off by a dropped link: the client logs in again while they wait.
    round(8, Kind::kAlternate, [&] {
        ASSERT_TRUE(waitFor([&] { return !sidOf(host.id).empty(); }));
        // Removes earlier lines, so that the relogin found below belongs to this cut.
        host.log.take();
        control->fault("{\"kind\":\"reset\",\"sid\":\"" + sidOf(host.id) + "\"}");
        ASSERT_TRUE(waitFor([&] {
            for (const auto& l : host.log.lines())
                if (l.rfind("relogin \"", 0) == 0) return true;
            return false;
        }, 30s)) << "no relogin";
    });
    // Waited for and not checked at once, because a connection may still be closing after its
    // failure has been reported.
    EXPECT_TRUE(waitFor(givenBack, 30s))
        << "files " << files << " -> " << entriesOf("/proc/self/fd") << ", threads " << threads << " -> "
        << entriesOf("/proc/self/task") << "\nopen files: " << kinds << " -> " << openFileKinds();
}

}  // namespace
