/*
 * Feeds join, leave, hand, name and role events into a roster registry and checks the lists,
 * pages, lookups and signals that come out. Records built by hand enter through the notify calls,
 * while a fake SDK answers the registry's questions about hosts and participants through
 * callbacks. The fixture gives each test a fresh fake and registry, so no roster state carries
 * over. Order is checked by comparing user names, and signal spies count emissions separately from
 * changes to the roster. The last test sends the events from a worker thread while the main thread
 * reads pages and runs the event loop.
 */
#include <RosterRegistry.h>
#include <gtest/gtest.h>
#include <participants/Participant.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <memory>

namespace {

// The arguments are positional, with long runs of neighbouring bools, so a swapped pair still
// compiles. A negative joinTime wraps to a huge quint64 here: -5 is stored as
// 18446744073709551611.
QSharedPointer<StudentInfo> record(const QString& uid, const QString& name, qint64 joinTime = 0,
                                   bool host = false, bool myself = false, bool handUp = false,
                                   bool onStage = false)
{
    return QSharedPointer<StudentInfo>::create(QString(), uid, QString(), QString(), name, onStage, false,
                                               false, false, false, false, handUp, 0, 0,
                                               static_cast<quint64>(joinTime), host, myself, false);
}

// The SDK as the registry sees it: a host set and a participant list.
struct Sdk {
    // Independent of the host flag that add() sets on a participant, so a test can make someone a
    // host in one place and not the other.
    QSet<QString> hosts;
    // Holding participants by unique_ptr keeps their addresses fixed when the vector grows, which
    // the raw pointers in list rely on.
    std::vector<std::unique_ptr<Participant>> owned;
    std::vector<ZUVSDK::IParticipantInfo*> list;

    // The callbacks capture this and read the fields at call time, so later changes to the fake
    // are seen. The Sdk must stay at the same address and outlive whoever holds the source.
    RosterSource source()
    {
        RosterSource s;
        s.isHost = [this](const QString& uid) { return hosts.contains(uid); };
        s.participants = [this] { return list; };
        // Searches owned rather than list, because list may contain a null entry that could not be
        // dereferenced.
        s.participantById = [this](const QString& uid) -> ZUVSDK::IParticipantInfo* {
            for (auto& p : owned)
                if (QString::fromStdWString(p->getUserId()) == uid) return p.get();
            return nullptr;
        };
        s.log = [](int, const QString&) {};
        return s;
    }
    Participant* add(const std::wstring& uid, const std::wstring& name, bool host = false)
    {
        owned.push_back(std::make_unique<Participant>(uid, uid, name, L""));
        owned.back()->setHost(host);
        list.push_back(owned.back().get());
        return owned.back().get();
    }
};

QStringList names(const QList<QSharedPointer<StudentInfo>>& list)
{
    QStringList out;
    for (const auto& s : list) out << s->userName;
    return out;
}

struct Fixture : ::testing::Test {
    // Must be declared before registry: members initialise in order, and the registry's
    // initialiser calls sdk.source(). Destruction runs in reverse, so the callbacks' target
    // outlives the registry.
    Sdk sdk;
    RosterRegistry registry{sdk.source()};

    void joinSeven()
    {
        for (int i = 1; i <= 7; ++i)
            registry.notifyUserJoined(record(QString::number(i), QStringLiteral("n%1").arg(i), i));
    }
};

TEST_F(Fixture, EmptyRosterGivesEmptyPage)
{
    const StudentPage page = registry.getStudents(0, 10);
    EXPECT_TRUE(page.first.isEmpty());
    EXPECT_EQ(page.second, 0);
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(registry.handupCount(), 0);
}

// The second half of a page is the whole roster's size, not the page's. Seven by three makes pages
// 0 to 2, and page 2 starts at index 6, leaving only n7. With zero per page, page 1 is index 1,
// n2.
TEST_F(Fixture, PagesOfSevenByThree)
{
    joinSeven();
    struct Row {
        unsigned page, perPage;
        QStringList expected;
    };
    const Row rows[] = {
        {0, 3, {"n1", "n2", "n3"}},
        {2, 3, {"n7"}},
        {5, 3, {"n7"}},  // past the end: the last page
        {1, 0, {"n2"}},  // zero per page counts as one
    };
    for (const Row& r : rows) {
        const StudentPage page = registry.getStudents(r.page, r.perPage);
        EXPECT_EQ(names(page.first), r.expected) << r.page << "/" << r.perPage;
        EXPECT_EQ(page.second, 7);
    }
}

// Unlike getStudents, a search does not fall back to the last page: page 3 would start at index 9
// of 7, so it is empty, yet the total is still 7.
TEST_F(Fixture, SearchPagesEndEmptyPastTheEnd)
{
    joinSeven();
    struct Row {
        unsigned page;
        QStringList expected;
    };
    const Row rows[] = {{2, {"n7"}}, {3, {}}, {5, {}}};
    for (const Row& r : rows) {
        const StudentPage page = registry.searchStudents(QStringLiteral("N"), r.page, 3);
        EXPECT_EQ(names(page.first), r.expected) << r.page;
        EXPECT_EQ(page.second, 7);
    }
    // An empty search text matches everyone, and zero per page again counts as one.
    EXPECT_EQ(names(registry.searchStudents(QString(), 0, 0).first), QStringList{"n1"});
}

TEST_F(Fixture, SearchIsCaseInsensitiveAndSkipsCurrentHosts)
{
    registry.notifyUserJoined(record("a", "Ann", 1));
    registry.notifyUserJoined(record("b", "Bob", 2));
    registry.notifyUserJoined(record("j", "Joanna", 3));
    registry.notifyUserJoined(record("h", "Hannah", 4));
    sdk.hosts.insert("h");  // became host after being listed
    // Hannah also contains "an", so only the host check, made at search time, keeps her out.
    EXPECT_EQ(names(registry.searchStudents("AN")), (QStringList{"Ann", "Joanna"}));
    EXPECT_EQ(names(registry.searchStudents("an", 0, 10).first), (QStringList{"Ann", "Joanna"}));
    EXPECT_EQ(registry.searchStudents(QString()).size(), 3);
}

// Signals report events, not roster changes. A repeated uid keeps the first record, and a host is
// announced without being listed; a leave for an unknown uid also signals.
TEST_F(Fixture, JoinsAndLeavesAlwaysSignal)
{
    QSignalSpy joins(&registry, &RosterRegistry::sig_userJoin);
    QSignalSpy leaves(&registry, &RosterRegistry::sig_userLeave);
    registry.notifyUserJoined(record("x", "X"));
    registry.notifyUserJoined(record("x", "X again"));
    registry.notifyUserJoined(record("host", "Host", 0, true));
    EXPECT_EQ(joins.count(), 3);
    EXPECT_EQ(names(registry.getAllStudents()), QStringList{"X"});
    registry.notifyUserOffline("nobody", record("nobody", ""));
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(registry.count(), 1);
    registry.notifyUserOffline("x", record("x", ""));
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(Fixture, LookupIsCaseSensitive)
{
    registry.notifyUserJoined(record("Abc", "A"));
    EXPECT_TRUE(registry.getStudentByRtcUid("Abc"));
    EXPECT_FALSE(registry.getStudentByRtcUid("abc"));
    QSignalSpy renamed(&registry, &RosterRegistry::sig_nameChanged);
    registry.notifyNameChanged("abc", "changed");
    EXPECT_EQ(renamed.count(), 1);  // no record, still a signal
    EXPECT_EQ(registry.getStudentByRtcUid("Abc")->userName, "A");
}

TEST_F(Fixture, RaisedHandMovesAheadOfAllButTheLocalUser)
{
    registry.notifyUserJoined(record("me", "me", 50, false, true));
    registry.notifyUserJoined(record("s", "stage", 40, false, false, false, true));
    registry.notifyUserJoined(record("e", "early", 10));
    registry.notifyUserJoined(record("l", "late", 30));
    EXPECT_EQ(names(registry.getAllStudents()), (QStringList{"me", "stage", "early", "late"}));
    // The first flag works inverted: false raises the hand and true lowers it.
    registry.notifyUserRaiseHandStatusChanged("l", false, false);
    EXPECT_EQ(names(registry.getAllStudents()), (QStringList{"me", "late", "stage", "early"}));
    EXPECT_EQ(registry.handupCount(), 1);
    registry.notifyUserRaiseHandStatusChanged("l", true, false);
    EXPECT_EQ(names(registry.getAllStudents()), (QStringList{"me", "stage", "early", "late"}));
}

// The stored value is unsigned, so it has to be read back as signed. Compared as quint64, the
// wrapped -5 would sort after 5.
TEST_F(Fixture, JoinTimeComparesSigned)
{
    registry.notifyUserJoined(record("p", "positive", 5));
    registry.notifyUserJoined(record("n", "negative", -5));
    EXPECT_EQ(names(registry.getAllStudents()), (QStringList{"negative", "positive"}));
}

TEST_F(Fixture, ResetStopsAtNullAndSkipsHosts)
{
    sdk.add(L"1", L"one");
    sdk.add(L"h", L"host", true);
    sdk.add(L"2", L"two");
    sdk.list.push_back(nullptr);
    sdk.add(L"3", L"three");
    registry.notifyUserJoined(record("old", "old"));
    // Created after the join of "old", so the spy sees only what reset emits. Reset drops that
    // record and rebuilds the list silently.
    QSignalSpy joins(&registry, &RosterRegistry::sig_userJoin);
    registry.reset();
    EXPECT_EQ(names(registry.getAllStudents()), (QStringList{"one", "two"}));
    EXPECT_EQ(joins.count(), 0);
}

TEST_F(Fixture, AddStudentRefusesHostsAndMapsFields)
{
    Participant* host = sdk.add(L"h", L"host", true);
    Participant* p = sdk.add(L"u", L"user");
    // Muted and audioOn are opposites, so the mapping has to negate.
    p->setAudioMuted(false);
    p->setOnStage(true);
    p->setReward(4);
    QSignalSpy joins(&registry, &RosterRegistry::sig_userJoin);
    registry.addStudent(nullptr);
    registry.addStudent(host);
    EXPECT_EQ(joins.count(), 0);
    registry.addStudent(p);
    ASSERT_EQ(joins.count(), 1);
    auto s = registry.getStudentByRtcUid("u");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->audioOn);
    EXPECT_TRUE(s->onStage);
    EXPECT_EQ(s->reward, 4);
}

TEST_F(Fixture, RoleChangeRefreshesFromTheSdk)
{
    Participant* p = sdk.add(L"u", L"user");
    registry.notifyUserJoined(record("u", "user"));
    // Set after the record joined with onStage false, so the record can show true only if the role
    // change reads the participant again. The participant's own host flag stays false; host comes
    // from the argument.
    p->setOnStage(true);
    QSignalSpy roles(&registry, &RosterRegistry::sig_userRoleChanged);
    registry.notifyUserRoleChanged(QString(), true);
    EXPECT_EQ(roles.count(), 0);
    registry.notifyUserRoleChanged("u", true);
    EXPECT_EQ(roles.count(), 1);
    EXPECT_TRUE(registry.getStudentByRtcUid("u")->host);
    EXPECT_TRUE(registry.getStudentByRtcUid("u")->onStage);
}

TEST_F(Fixture, ChatroomMuteWithoutStatusIsFalse)
{
    QSignalSpy spy(&registry, &RosterRegistry::sig_chatroomMuteStatusChanged);
    ZUVSDK::tagChatStatus muted;
    muted.isAllMuted = true;
    registry.notifyChatroomMuteStatusChanged(&muted);
    registry.notifyChatroomMuteStatusChanged(nullptr);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// Events from a worker, as the SDK's callback queue sends them, reach a main-thread listener queued
// with the records intact while the main thread pages the roster.
TEST_F(Fixture, WorkerThreadEventsQueueToTheMainThread)
{
    // QCoreApplication keeps a reference to argc, so it needs a variable that outlives app.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QObject listener;
    // A plain int is enough because the queued slot runs on the listener's thread, the same one
    // that reads it.
    int joined = 0;
    QObject::connect(
        &registry, &RosterRegistry::sig_userJoin, &listener,
        [&](QSharedPointer<StudentInfo> s) {
            EXPECT_TRUE(s);
            EXPECT_EQ(QThread::currentThread(), app.thread());
            ++joined;
        },
        Qt::QueuedConnection);
    std::unique_ptr<QThread> worker(QThread::create([this] {
        for (int i = 0; i < 200; ++i) {
            registry.notifyUserJoined(record(QString::number(i), QStringLiteral("w%1").arg(i), i));
            // Each uid from 0 to 99 gets a raise and then a lower: i = 6 raises "3" and i = 7
            // lowers it. Some are already gone, such as "2", which left at i = 3.
            registry.notifyUserRaiseHandStatusChanged(QString::number(i / 2), i % 2, false);
            if (i % 3 == 0) registry.notifyUserOffline(QString::number(i - 1), {});
        }
    }));
    worker->start();
    QElapsedTimer clock;
    clock.start();
    // Both conditions matter: the worker can finish while joins still wait in the main thread's
    // queue, and those arrive only through processEvents.
    while (!worker->isFinished() || joined < 200) {
        registry.getStudents(1, 10);
        registry.searchStudents("w", 0, 5);
        QCoreApplication::processEvents();
        ASSERT_LT(clock.elapsed(), 20000);
    }
    worker->wait();
    EXPECT_EQ(joined, 200);
    // From 0 to 199 there are 67 multiples of 3, so 67 leaves are sent, and 66 of them remove a
    // record.
    EXPECT_EQ(registry.count(), 200 - 66);  // the leave of "-1" finds nobody
}

}  // namespace
