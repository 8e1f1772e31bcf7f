#include <gtest/gtest.h>

#include "rtc/audio/common_config/CommonConfig.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;

// The audio layer's howling verdicts, frame by frame, reach the interface's observers at most
// once per howl and never within 5000 ms of the last notification.
TEST(HowlingNotificationTest, SpacedFiveSecondsWithAFakeClock)
{
    class Observer : public ZRTCCommonConfigDelegate {
    public:
        int notified = 0;
        void onHowlingNotify() override { ++notified; }
    };
    auto observer = std::make_shared<Observer>();
    auto& config = ZRTCCommonConfig::sharedInstance();
    config.addObserver(observer);
    std::int64_t now = 10000;
    CommonConfig::GetInstance()->SetClockForTesting([&] { return now; });
    config.setHowlingDetector(true);
    config.enableHowlingNotify(true);

    struct Step {
        std::int64_t at;
        int state;
        int notified;  // total after the frame
    };
    const Step steps[] = {
        {10000, 1, 1},                 // a howl starts
        {10010, 1, 1},                 // and goes on
        {11000, 0, 1},                 // stops
        {14000, 1, 1},                 // starts again within 5000 ms of the last notification
        {14010, 0, 1}, {15100, 1, 2},  // later: notified again
    };
    for (const Step& s : steps) {
        now = s.at;
        CommonConfig::GetInstance()->UpdateHowlingState(s.state);
        EXPECT_EQ(observer->notified, s.notified) << "at " << s.at;
    }

    config.enableHowlingNotify(false);
    now = 30000;
    CommonConfig::GetInstance()->UpdateHowlingState(0);
    CommonConfig::GetInstance()->UpdateHowlingState(1);
    EXPECT_EQ(observer->notified, 2) << "notification off";
    config.enableHowlingNotify(true);
    now = 30010;
    CommonConfig::GetInstance()->UpdateHowlingState(1);
    EXPECT_EQ(observer->notified, 3) << "switching it on again forgets the howl already going on";
    config.removeObserver(observer);
    config.setHowlingDetector(false);
}
