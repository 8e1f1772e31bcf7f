#include "TestService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace zuv::test;

namespace {

// The scheduler's group of a process ("/autogroup-N"); empty where the kernel keeps none.
std::string autogroupOf(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/autogroup");
    std::string group;
    in >> group;
    return group;
}

}  // namespace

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

    // A connection that never got as far as a request (plain HTTP on the TLS port) is kept too.
    std::string plainBase = service.restBase(1);
    plainBase.replace(0, std::string("https").size(), "http");
    httpRequest("GET", plainBase + "/not-tls");
    const auto kept = [&] { return service.controlGet("/log").find("\"kind\":\"connection\",\"host\":1") != std::string::npos; };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!kept() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(kept()) << service.controlGet("/log");
}

TEST(LocalMeetingService, SharedFixtureIsReachable)
{
    const auto& shared = ServiceInfo::shared();
    EXPECT_NE(shared.controlGet("/health").find("true"), std::string::npos);
}

// A bench's service runs as a deployment's does, beside the bench rather than inside its session,
// so the kernel's per-session scheduling groups give it a share of its own.
TEST(LocalMeetingService, RunsInASessionOfItsOwnWhenAsked)
{
    for (const auto session : {PrivateService::Session::Shared, PrivateService::Session::Own}) {
        const bool own = session == PrivateService::Session::Own;
        PrivateService service(session);
        SCOPED_TRACE(own ? "own session" : "shared session");
        EXPECT_EQ(::getsid(service.pid()) == service.pid(), own);
        EXPECT_EQ(::getsid(service.pid()) == ::getsid(0), !own);
        const std::string mine = autogroupOf("self"), its = autogroupOf(std::to_string(service.pid()));
        if (!mine.empty() && !its.empty()) {
            EXPECT_EQ(its != mine, own);
        }
        EXPECT_NE(service.controlGet("/health").find("true"), std::string::npos);
    }
}
