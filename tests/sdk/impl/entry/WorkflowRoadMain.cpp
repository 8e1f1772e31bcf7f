#include <FakeRtcAdapter.h>
#include <SdkBindings.h>

#include <workflow/MeetingWorkFlowMgr.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>

namespace zuv::test {
std::atomic<FakeRtcAdapter*> g_roadAdapter{nullptr};
}

// The real workflow manager with the scripted adapter in place of the RTC engine.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RtcAdapterFactory::setMaker([] {
        auto adapter = std::make_unique<zuv::test::FakeRtcAdapter>();
        zuv::test::g_roadAdapter = adapter.get();
        return std::unique_ptr<IZuvrtcEngineAdapter>(std::move(adapter));
    });
    MeetingWorkFlowMgr::getInstance();
    ZUVSDK::installSdkBindings();
    const int result = RUN_ALL_TESTS();
    // Requests the tests started on worker threads (the conference lookup after a join) must end
    // before exit tears down the TLS library under them.
    MeetingWorkFlowMgr::getInstance()->waitForWorkers();
    return result;
}
