/*
 * Routes adapter creation to FakeRtcAdapter, then creates the workflow manager and runs the tests;
 * the maker goes in first so that an adapter requested during manager start-up is already the
 * fake.
 */
#include "WorkflowFixture.h"

#include <QCoreApplication>

#include <atomic>

namespace zuv::test {

namespace {
std::atomic<FakeRtcAdapter*> g_adapter{nullptr};
}

FakeRtcAdapter* fakeAdapter() { return g_adapter.load(); }

void installFakeAdapterMaker()
{
    RtcAdapterFactory::setMaker([] {
        auto adapter = std::make_unique<FakeRtcAdapter>();
        // Stored before the move below empties the unique_ptr; ownership goes to the caller.
        g_adapter = adapter.get();
        return std::unique_ptr<IZuvrtcEngineAdapter>(std::move(adapter));
    });
}

}  // namespace zuv::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    zuv::test::installFakeAdapterMaker();
    MeetingWorkFlowMgr::getInstance();
    return RUN_ALL_TESTS();
}
