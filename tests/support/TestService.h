#pragma once

#include <string>
#include <vector>

namespace zuv::test {

// The user-centre salt the local service is configured with, as a client's settings file carries it.
inline const std::string kServiceSaltBase64 = "WlVWp3VjLXNhbHS26TIw";

// Addresses of a running local meeting service, read from the info file it writes.
class ServiceInfo {
public:
    // The service the ctest fixture started for this run (ZUV_TEST_SERVICE_INFO).
    // Aborts the test program with a clear message when there is none.
    static const ServiceInfo& shared();
    static ServiceInfo fromFile(const std::string& infoFile);

    const std::vector<std::string>& restBases() const { return m_restBases; }
    const std::string& restBase(std::size_t host = 0) const { return m_restBases.at(host); }
    const std::string& conferenceBase() const { return m_conferenceBase; }
    int conferencePort() const { return m_conferencePort; }
    const std::string& controlBase() const { return m_controlBase; }
    const std::string& portalBase() const { return m_portalBase; }
    const std::string& caFile() const { return m_caFile; }
    const std::string& stateDir() const { return m_stateDir; }

    // The control endpoint: GET/POST JSON under /control; returns the body ("" on failure).
    std::string controlGet(const std::string& path) const;
    std::string controlPost(const std::string& path, const std::string& json) const;

private:
    std::vector<std::string> m_restBases;
    std::string m_conferenceBase, m_controlBase, m_portalBase, m_caFile, m_stateDir;
    int m_conferencePort = 0;
};

// A service of the test's own on free ports, for faults that would disturb other tests.
// Stopped by the destructor.
class PrivateService {
public:
    // Own: the service runs in a session of its own, as a deployment runs it (the shared
    // fixture's does too); with scheduler autogroups the kernel then shares the processors
    // between it and the session that started it, not within that session.
    enum class Session { Shared, Own };
    PrivateService();
    explicit PrivateService(Session session);
    // Signed by the certificate authority in caDir (made there on first use) instead of the run's.
    explicit PrivateService(const std::string& caDir, Session session = Session::Shared);
    ~PrivateService();
    PrivateService(const PrivateService&) = delete;
    PrivateService& operator=(const PrivateService&) = delete;

    const ServiceInfo& info() const { return m_info; }
    // The service's process, for benchmarks that read its CPU and memory.
    int pid() const { return m_pid; }
    const std::vector<std::string>& restBases() const { return m_info.restBases(); }
    const std::string& restBase(std::size_t host = 0) const { return m_info.restBase(host); }
    const std::string& caFile() const { return m_info.caFile(); }
    std::string controlGet(const std::string& path) const { return m_info.controlGet(path); }
    std::string controlPost(const std::string& path, const std::string& json) const
    {
        return m_info.controlPost(path, json);
    }

private:
    int m_pid = -1;
    std::string m_stateDir;
    ServiceInfo m_info;
};

// Plain HTTP(S) request for tests (libcurl, verification on with caFile).
struct HttpReply {
    long status = 0;
    std::string body;
};
HttpReply httpRequest(const std::string& method, const std::string& url, const std::string& body = {},
                      const std::vector<std::string>& headers = {}, const std::string& caFile = {});

// A fresh folder for this test under the build tree's test-tmp (ZUV_TEST_TMP).
std::string scratchDir(const std::string& name);

}  // namespace zuv::test
