#include "signaling/SignalingHelper.h"

#include <gtest/gtest.h>

TEST(SignalingHelper, RecordingRequestsAreCompactActionMessages)
{
    EXPECT_EQ(requestCloudRecord(), R"({"action":"request_record","data":{}})");
    EXPECT_EQ(refuseCloudRecord(), R"({"action":"deny_request_record","data":{}})");
}
