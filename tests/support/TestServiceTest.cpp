#include "TestService.h"

#include <gtest/gtest.h>

using namespace zuv::test;

// The frame every service test relies on: TLS with the test CA, the request log, faults.
TEST(LocalMeetingService, ServesTlsWithTheTestCaLogsRequestsAndAppliesFaults)
{
    PrivateService service;
    ASSERT_EQ(service.restBases().size(), 3u);

    auto plain = httpRequest("GET", service.restBase(1) + "/no/such/endpoint", {}, {}, service.caFile());
    EXPECT_EQ(plain.status, 404);
    EXPECT_NE(plain.body.find("\"code\""), std::string::npos);

    // Without the test CA the certificate must not verify.
    EXPECT_EQ(httpRequest("GET", service.restBase(0) + "/x").status, 0);

    service.controlPost("/faults", R"({"host":2,"kind":"status","status":503,"count":1})");
    EXPECT_EQ(httpRequest("GET", service.restBase(2) + "/a", {}, {}, service.caFile()).status, 503);
    EXPECT_EQ(httpRequest("GET", service.restBase(2) + "/a", {}, {}, service.caFile()).status, 404)
        << "a fault with count 1 applied twice";

    const std::string log = service.controlGet("/log");
    EXPECT_NE(log.find("/no/such/endpoint"), std::string::npos);
}

TEST(LocalMeetingService, SharedFixtureIsReachable)
{
    const auto& shared = ServiceInfo::shared();
    EXPECT_NE(shared.controlGet("/health").find("true"), std::string::npos);
}
