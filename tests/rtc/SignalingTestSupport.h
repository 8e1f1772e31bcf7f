#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "TestService.h"

namespace zuv::test {

// Polls a condition with a generous limit: loaded machines are slow, never flaky.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

inline Json::Value parseJson(const std::string& text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

// The conference signaling controls of a local meeting service.
class ConferenceControl {
public:
    explicit ConferenceControl(const PrivateService& service) : m_service(service)
    {
        // The engine verifies the server against the default trust store: trust the test CA.
        ::setenv("SSL_CERT_FILE", service.caFile().c_str(), 1);
    }
    std::string token() const { return parseJson(post("/conference/token", "{}"))["token"].asString(); }
    std::string url() const
    {
        return "https://127.0.0.1:" + std::to_string(m_service.info().conferencePort()) + "/";
    }
    std::string post(const std::string& path, const std::string& json) const
    {
        return m_service.controlPost(path, json);
    }
    void reset() const { post("/reset", "{}"); }
    void settings(const std::string& json) const { post("/conference/settings", json); }
    void ack(const std::string& event, const std::string& policy, int times = 0) const
    {
        post("/conference/ack", "{\"event\":\"" + event + "\",\"policy\":" + policy +
                                    ",\"times\":" + std::to_string(times) + "}");
    }
    void fault(const std::string& json) const { post("/conference/fault", json); }
    void push(const std::string& event, const std::string& argsJson) const
    {
        post("/conference/push", "{\"event\":\"" + event + "\",\"args\":" + argsJson + "}");
    }
    // Every event the server received so far, oldest first.
    Json::Value events() const { return parseJson(m_service.controlGet("/conference/events")); }
    Json::Value eventsNamed(const std::string& name) const
    {
        Json::Value out(Json::arrayValue);
        for (const auto& e : events())
            if (e["event"].asString() == name) out.append(e);
        return out;
    }

private:
    const PrivateService& m_service;
};

}  // namespace zuv::test
