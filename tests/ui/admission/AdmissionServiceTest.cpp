/*
 * Checks the service that holds the join requests, without any widgets: which requests it takes,
 * when a record leaves the list, and which signals tell of it. Meeting supplies the limit, the
 * participants and the switch storage, and signal spies count what the service emits after each
 * call. Records are shared pointers, so a test and the service look at the same object, and a flag
 * set on one side is seen on the other. Time is simulated by calling onSigTimeout directly.
 */
#include <AdmissionService.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Meeting {
    int max = 100;
    QStringList participants;
    bool hasMeetingInfo = true;
    QList<int> stored;

    // The lambdas read the fields at call time, so a test can change the limit, the participants
    // or the storage result between two calls.
    AdmissionSource source()
    {
        AdmissionSource s;
        s.linkRequestMax = [this] { return max; };
        s.participantMeetingUids = [this] { return participants; };
        s.storeLinkSwitch = [this](int v) {
            // A false result stores nothing, and the service must then leave its list alone and
            // send no switch signal.
            if (!hasMeetingInfo) return false;
            stored << v;
            return true;
        };
        s.log = [](int, const QString&) {};
        return s;
    }
};

QSharedPointer<ApplyUserInfo> applicant(const QString& uid)
{
    auto a = QSharedPointer<ApplyUserInfo>::create();
    a->uid = uid;
    a->userId = "user-" + uid;
    return a;
}

QStringList uids(const QList<QSharedPointer<ApplyUserInfo>>& list)
{
    QStringList out;
    // Keeps the list order, so comparisons also check the order of arrival.
    for (const auto& a : list) out << a->uid;
    return out;
}

struct Fixture : ::testing::Test {
    // The meeting comes first because the service's source points into it. The spies follow the
    // service they watch and are in place before the first request.
    Meeting meeting;
    AdmissionService service{meeting.source()};
    QSignalSpy added{&service, &AdmissionService::sig_addUserItem};
    QSignalSpy removed{&service, &AdmissionService::sig_removeUserItem};
    QSignalSpy badge{&service, &AdmissionService::sig_updateBadge};
    QSignalSpy reapplied{&service, &AdmissionService::sig_userReapplied};
};

TEST(AdmissionJson, ReadsRequests)
{
    Meeting meeting;
    AdmissionService service(meeting.source());
    struct Row {
        const char* json;
        QString uid, userId, userName;
        quint64 bid;
    };
    // A numeric uid is turned into text, while a numeric user_id is dropped. A missing bid, or an
    // extend that is no object, gives 0. The bid sent as text is 2^53 + 1, which a double cannot
    // hold, so it must not be parsed by way of one.
    const Row rows[] = {
        {R"({"uid":"u1","user_id":"a","user_name":"Ann","extend":{"bid":42}})", "u1", "a", "Ann", 42},
        {R"({"uid":12345,"user_id":77})", "12345", "", "", 0},
        {R"({"uid":"u2","extend":{"other":1}})", "u2", "", "", 0},
        {R"({"uid":"u3","extend":{"bid":"9007199254740993"}})", "u3", "", "", 9007199254740993ull},
        {R"({"user_name":"nobody","extend":"bid"})", "", "", "nobody", 0},
    };
    for (const Row& r : rows) {
        const auto info = service.convertInfoFromJson(QString::fromUtf8(r.json));
        ASSERT_TRUE(info) << r.json;
        EXPECT_EQ(info->uid, r.uid) << r.json;
        EXPECT_EQ(info->userId, r.userId) << r.json;
        EXPECT_EQ(info->userName, r.userName) << r.json;
        EXPECT_EQ(info->bid, r.bid) << r.json;
        EXPECT_EQ(info->countdown, 60);
    }
    // Empty text, plain words, an array and a cut-off object give a null pointer, unlike an object
    // without a uid, which is accepted above.
    for (const char* bad : {"", "not json", "[1,2]", "{\"uid\":"})
        EXPECT_FALSE(service.convertInfoFromJson(QString::fromUtf8(bad))) << bad;
    service.addApplier({});  // what the link event hands on for bad text
    EXPECT_TRUE(service.appliers().isEmpty());
}

TEST_F(Fixture, LimitAndParticipantsRefuseSilently)
{
    meeting.max = 2;
    meeting.participants = {"inside"};
    service.addApplier(applicant("a"));
    service.addApplier(applicant("b"));
    // Drops the badge signals sent for a and b, so the zero at the end speaks for the refused
    // requests alone.
    badge.clear();
    service.addApplier(applicant("c"));
    meeting.max = 1;  // a lowered limit below the held count still refuses
    // Two records are held against a limit of 1: a check for equality would let this one in.
    service.addApplier(applicant("d"));
    meeting.max = 100;
    // There is room again, so this refusal comes from the participant list.
    service.addApplier(applicant("inside"));
    EXPECT_EQ(uids(service.appliers()), (QStringList{"a", "b"}));
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(badge.count(), 0);
}

TEST_F(Fixture, RepeatedRequestKeepsTheFirstRecord)
{
    auto first = applicant("a");
    first->bid = 1;
    service.addApplier(first);
    auto again = applicant("a");
    again->bid = 2;
    service.addApplier(again);
    EXPECT_EQ(reapplied.count(), 1);
    EXPECT_EQ(first->bid, 2u) << "the host's answer names the newer request";
    EXPECT_EQ(badge.count(), 2);
    ASSERT_EQ(service.appliers().size(), 1);
    // Compares pointers: the first object stays in the list and takes over the newer bid.
    EXPECT_EQ(service.appliers().first(), first);

    service.notifyUserJoined("a", "rtc-a", "Ann");
    EXPECT_EQ(first->rtcUid, "rtc-a");
    EXPECT_EQ(first->userName, "Ann");
    service.addApplier(applicant("a"));
    EXPECT_EQ(reapplied.count(), 1);  // joined: only the badge
    // Two signals came from the earlier adds and one from this add, so the join itself sent none.
    EXPECT_EQ(badge.count(), 3);
    EXPECT_EQ(service.badgeText(), "1");
}

TEST_F(Fixture, UnansweredRequestExpiresOnTheTwelfthTick)
{
    auto waiting = applicant("w");
    auto agreed = applicant("g");
    service.addApplier(waiting);
    service.addApplier(agreed);
    // The service holds this same object, so its next tick already sees the flag.
    agreed->agreed = true;
    for (int tick = 1; tick <= 11; ++tick) service.onSigTimeout();
    EXPECT_EQ(removed.count(), 0);
    service.onSigTimeout();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QSharedPointer<ApplyUserInfo>>(), waiting);
    // After 32 ticks in all, the agreed record has counted below zero and is still kept, since
    // agreement exempts it from this expiry.
    for (int tick = 0; tick < 20; ++tick) service.onSigTimeout();
    EXPECT_EQ(uids(service.appliers()), QStringList{"g"});
    EXPECT_LT(agreed->countdown, 0);
}

TEST_F(Fixture, ClosingTheSwitchKeepsOnlyJoined)
{
    for (const char* uid : {"w", "g", "j"}) service.addApplier(applicant(uid));
    // Index 1 is g, as requests keep their order.
    service.appliers().at(1)->agreed = true;
    service.notifyUserJoined("j", "rtc", "J");
    service.updateLinkSwitcher(1);
    EXPECT_EQ(removed.count(), 0);
    service.updateLinkSwitcher(0);
    // Being agreed but not yet joined is not enough: g is removed along with w.
    EXPECT_EQ(uids(service.appliers()), QStringList{"j"});
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(meeting.stored, (QList<int>{1, 0}));

    meeting.hasMeetingInfo = false;
    QSignalSpy switched(&service, &AdmissionService::sig_linkSwitcherUpdated);
    // The request is taken although the switch was just closed, so a closed switch does not make
    // addApplier refuse. The failed store below then leaves both j and x in the list.
    service.addApplier(applicant("x"));
    service.updateLinkSwitcher(0);
    EXPECT_EQ(switched.count(), 0);
    EXPECT_EQ(service.appliers().size(), 2);
}

// A listener that asks the service again from its slot, on the emitting thread, must not find the
// list lock still held.
TEST_F(Fixture, ClosingTheSwitchEmitsAfterTheLock)
{
    for (const char* uid : {"a", "b"}) service.addApplier(applicant(uid));
    int seen = 0;
    // The service belongs to the main thread and the signal comes from the worker, so an automatic
    // connection would queue the slot and never call back into the service during the emission.
    // The direct one runs it on the worker.
    QObject::connect(
        &service, &AdmissionService::sig_removeUserItem, &service,
        [&] { seen += service.appliers().size() + 1; }, Qt::DirectConnection);
    std::unique_ptr<QThread> worker(QThread::create([&] { service.updateLinkSwitcher(0); }));
    worker->start();
    if (!worker->wait(5000)) {
        // The worker is stuck on the lock for good; nothing can be unwound.
        std::fprintf(stderr, "deadlock: signal emitted under the list lock\n");
        std::_Exit(1);
    }
    // Both records have left the list before the first signal, so each call adds 0 + 1. Removing
    // and signalling one by one would give 2 + 1 = 3.
    EXPECT_EQ(seen, 2);
}

TEST_F(Fixture, BadgeFollowsTheListAndTheFlag)
{
    service.addApplier(applicant("a"));
    EXPECT_EQ(service.badgeText(), "1");
    // Removal goes by uid: a new object with the same uid is enough.
    service.removeApplier(applicant("a"));
    EXPECT_EQ(service.badgeText(), QString());
    EXPECT_EQ(badge.last().at(0).toString(), QString());

    // With the flag off, adding, removing and ticking must send no badge signal.
    service.setShouldUpdateBadge(false);
    badge.clear();
    service.addApplier(applicant("b"));
    service.removeApplier(applicant("b"));
    service.onSigTimeout();
    EXPECT_EQ(badge.count(), 0);
}

TEST_F(Fixture, ResetWithdrawalAndLeave)
{
    service.addApplier(applicant("a"));
    service.notifyUserJoined("a", "rtc", "A");
    // A withdrawal after the join is ignored; the record leaves when the user goes offline.
    service.notifyApplierCancled(applicant("a"));
    EXPECT_EQ(service.appliers().size(), 1);
    service.notifyUserOffline("a");
    EXPECT_TRUE(service.appliers().isEmpty());
    removed.clear();

    // An unknown uid is still announced as removed, so listeners must cope with a row they do not
    // hold.
    service.removeApplier(applicant("ghost"));
    EXPECT_EQ(removed.count(), 1);
    removed.clear();

    service.addApplier(applicant("b"));
    QSignalSpy cleared(&service, &AdmissionService::sig_appliedUserCleared);
    // One cleared signal replaces the removal signals, so a listener has to handle both kinds to
    // stay in step with the list.
    service.reset();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(service.appliers().isEmpty());
}

}  // namespace
