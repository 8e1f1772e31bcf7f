// Two object-level conference clients over the real conference client core in one room of the
// local conference server: the join reports the room, the host's delegate hears the guest arrive
// and speak, a refused token keeps its own code, and both leave.
#include <gtest/gtest.h>

#include "../../SignalingTestSupport.h"
#include "rtc/sdk/api/ZRTCConferenceClient.h"
#include "rtc/sioclient/sio_client.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;
using zuv::test::waitFor;

namespace {

// Turns every callback into one line of text, so a test waits for an exact string instead of
// picking callback arguments apart. Events are only ever appended, so a line once heard stays
// findable however late the test asks for it. The test polls while callbacks may still be adding,
// which is why both sides take the mutex.
class Heard : public ZRTCConferenceClientDelegate {
public:
    std::mutex mutex;
    std::vector<std::string> events;
    void conferenceClientDidAddParticipant(Client, std::shared_ptr<ZRTCConferenceParticipant> p) override
    {
        add("joined " + (p ? p->participantId() : std::string("?")));
    }
    void conferenceClientDidReceiveMessage(Client, const std::string& message, const std::string& from,
                                           const std::string&) override
    {
        add("text " + message + " from " + from);
    }
    void conferenceClientDidResourceUpdated(Client, const ZRTCConferenceResource& r,
                                            const std::vector<std::string>&) override
    {
        // A missing number or user is written as "?", so an incomplete resource gives a line that
        // fails to match rather than reading an empty optional.
        add("resource " + r.no.value_or("?") + " " + std::to_string(r.status) + " " + r.userId.value_or("?"));
    }
    bool has(const std::string& event)
    {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), event) != events.end();
    }

private:
    void add(std::string e)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
};

// Collects the answer of one asynchronous call. The blocks it hands out capture this, so the
// object has to outlive the call, and done never goes back to false, so every call needs an
// Outcome of its own.
struct Outcome {
    std::mutex mutex;
    std::shared_ptr<ZRTCConferenceInfo> info;
    std::optional<ZRTCError> error;
    bool done = false;
    ZRTCInfoSuccess ok()
    {
        return [this](std::shared_ptr<ZRTCConferenceInfo> i) {
            std::lock_guard lock(mutex);
            // The result is stored before done, under the same lock. Once wait() has seen done,
            // the test can therefore read info or error without locking again.
            info = std::move(i);
            done = true;
        };
    }
    ZRTCSuccess plain()
    {
        return [this] {
            std::lock_guard lock(mutex);
            done = true;
        };
    }
    ZRTCFailure fail()
    {
        return [this](const ZRTCError& e) {
            std::lock_guard lock(mutex);
            error = e;
            done = true;
        };
    }
    // True means that an answer came, not that it was a success, because fail() sets done as well.
    // Callers check error or info separately.
    bool wait()
    {
        return waitFor([this] {
            std::lock_guard lock(mutex);
            return done;
        });
    }
};

}  // namespace

TEST(ZRTCConferenceRoadTest, JoinHearEachOtherAndLeave)
{
    zuv::test::PrivateService service;
    zuv::test::ConferenceControl control(service);
    control.reset();
    // Each call fetches another token for the same room name, which is what brings host and guest
    // together.
    auto token = [&] {
        return zuv::test::parseJson(control.post("/conference/token", R"({"roomId":"api-room"})"))["token"]
            .asString();
    };

    auto host = ZRTCConferenceClient::initWithConfiguration(ZRTCConferenceClientConfiguration{});
    auto guest = ZRTCConferenceClient::initWithConfiguration(ZRTCConferenceClientConfiguration{});
    auto heard = std::make_shared<Heard>();
    // Set before the join, so the recorder is already in place when the room starts to report.
    host->setDelegate(heard);

    Json::Value participant;
    participant["role"] = "presenter";
    participant["nickname"] = "Host";
    participant["deviceType"] = "PC";
    Outcome hostJoin;
    host->joinWithToken(token(), participant, hostJoin.ok(), hostJoin.fail());
    ASSERT_TRUE(hostJoin.wait());
    ASSERT_FALSE(hostJoin.error) << hostJoin.error->message;
    ASSERT_TRUE(hostJoin.info && hostJoin.info->myself());
    // The host is the first to enter, and the room is expected to name that participant as its
    // owner.
    EXPECT_EQ(hostJoin.info->owner(), hostJoin.info->myself()->participantId());

    // The same JSON object is used again: only the nickname changes, while role and device type
    // stay as they were for the host.
    participant["nickname"] = "Guest";
    Outcome guestJoin;
    guest->joinWithToken(token(), participant, guestJoin.ok(), guestJoin.fail());
    ASSERT_TRUE(guestJoin.wait());
    ASSERT_TRUE(guestJoin.info && guestJoin.info->myself());
    const std::string guestId = guestJoin.info->myself()->participantId();
    // The guest's own join answer and the host's notice reach different clients, so the first says
    // nothing about the second and the host has to be polled.
    EXPECT_TRUE(waitFor([&] { return heard->has("joined " + guestId); }));

    Outcome sent;
    guest->send("hello", false, sent.plain(), sent.fail());
    ASSERT_TRUE(sent.wait());
    EXPECT_TRUE(waitFor([&] { return heard->has("text hello from " + guestId); }));

    // A resource command goes out as the compact body and comes back as a change notice and a list.
    Outcome assigned;
    // This success block receives an optional string that Outcome has no block for, so a small
    // lambda drops it and runs the plain one.
    host->assignResource(
        "seat", "1", guestId, "PC", [&](const std::optional<std::string>&) { assigned.plain()(); },
        assigned.fail());
    ASSERT_TRUE(assigned.wait());
    ASSERT_FALSE(assigned.error) << assigned.error->message;
    // Reads as seat number 1, status 1 (assigned), held by the guest.
    EXPECT_TRUE(waitFor([&] { return heard->has("resource 1 1 " + guestId); }));
    std::mutex listMutex;
    // The optional keeps "no answer yet" apart from an answer with an empty list.
    std::optional<std::map<std::string, ZRTCConferenceResource>> listed;
    host->syncResources("seat",
                        [&](const std::map<std::string, ZRTCConferenceResource>& list) {
                            std::lock_guard lock(listMutex);
                            listed = list;
                        },
                        {});
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(listMutex);
        return listed.has_value();
    }));
    ASSERT_EQ(listed->count("1"), 1u);
    EXPECT_EQ(listed->at("1").status, 1);
    EXPECT_EQ(listed->at("1").userId, guestId);

    auto stranger = ZRTCConferenceClient::initWithConfiguration(ZRTCConferenceClientConfiguration{});
    Outcome refused;
    stranger->joinWithToken("not a token", std::nullopt, refused.ok(), refused.fail());
    ASSERT_TRUE(refused.wait());
    // The error has to be there before its code is read. A join that got in would set done too,
    // but leave error empty.
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, base::kConferenceInvalidToken) << refused.error->message;

    // A fresh Outcome in each round matters here: one shared by both clients would still be done
    // from the guest when the host is waited for.
    for (auto& client : {guest, host}) {
        Outcome left;
        client->leaveWithOnSuccess(left.plain(), left.fail());
        ASSERT_TRUE(left.wait());
        EXPECT_FALSE(left.error);
    }
    host->setDelegate(nullptr);
    host->clearTaskBeforeRelease();
    guest->clearTaskBeforeRelease();
    stranger->clearTaskBeforeRelease();
}
