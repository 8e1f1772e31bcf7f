/*
 * Test runner that installs a maker for fake RTC adapters before the workflow manager singleton is
 * first requested, and keeps a borrowed pointer to the newest fake for the tests.
 */
#include "FakeRtcAdapter.h"
#include "workflow/MeetingWorkFlowMgr.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

zuv::test::FakeRtcAdapter* g_adapter = nullptr;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RtcAdapterFactory::setMaker([] {
        auto adapter = std::make_unique<zuv::test::FakeRtcAdapter>();
        g_adapter = adapter.get();
        return std::unique_ptr<IZuvrtcEngineAdapter>(std::move(adapter));
    });
    MeetingWorkFlowMgr::getInstance();
    return RUN_ALL_TESTS();
}
