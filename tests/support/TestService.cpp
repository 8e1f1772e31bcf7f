/*
 * Starts or locates a local meeting service for tests and talks to it over HTTP. A PrivateService
 * forks a node process, then polls for the info file that process writes; ServiceInfo parses this
 * file into addresses, and the control calls go through httpRequest to one of them. The shared
 * service is found through an environment variable instead and is not stopped here. Setup failures
 * abort the whole test program, while a failed request only shows in its reply.
 */
#include "TestService.h"

#include <curl/curl.h>
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zuv::test {
namespace {

size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    // Any other count would make libcurl end the transfer with a write error.
    return size * count;
}

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "test service: %s\n", message.c_str());
    std::abort();
}

}  // namespace

// Only an unreadable or unparsable file is fatal: a missing key gives an empty string, port 0 or
// an empty list.
ServiceInfo ServiceInfo::fromFile(const std::string& infoFile)
{
    std::ifstream in(infoFile);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors)) fail("cannot read " + infoFile + " " + errors);
    ServiceInfo info;
    for (const auto& base : root["restBases"]) info.m_restBases.push_back(base.asString());
    info.m_conferenceBase = root["conferenceBase"].asString();
    info.m_conferencePort = root["conferencePort"].asInt();
    info.m_controlBase = root["controlBase"].asString();
    info.m_portalBase = root["portalBase"].asString();
    info.m_caFile = root["caFile"].asString();
    info.m_stateDir = root["stateDir"].asString();
    return info;
}

const ServiceInfo& ServiceInfo::shared()
{
    // Read once, on first use; later changes to the variable have no effect.
    static const ServiceInfo info = [] {
        const char* file = std::getenv("ZUV_TEST_SERVICE_INFO");
        if (!file || !*file) fail("ZUV_TEST_SERVICE_INFO is not set: the test must be declared with SERVICE");
        return fromFile(file);
    }();
    return info;
}

std::string ServiceInfo::controlGet(const std::string& path) const
{
    // The status is dropped, so the body of an error reply comes back like that of a success.
    return httpRequest("GET", m_controlBase + "/control" + path).body;
}

std::string ServiceInfo::controlPost(const std::string& path, const std::string& json) const
{
    return httpRequest("POST", m_controlBase + "/control" + path, json, {"Content-Type: application/json"}).body;
}

namespace {

// The run's own test CA when there is one, so product code that trusts ZUV_CA_FILE trusts the
// private service too; empty otherwise (the service's state folder then holds its CA).
std::string runCaDir()
{
    if (const char* ca = std::getenv("ZUV_CA_FILE"); ca && *ca) {
        const fs::path caPath(ca);
        // The certificate alone is not enough: signing one for a new service takes the key beside
        // it.
        if (fs::exists(caPath.parent_path() / "ca.key")) return caPath.parent_path().string();
    }
    return {};
}

}  // namespace

PrivateService::PrivateService() : PrivateService(runCaDir()) {}

PrivateService::PrivateService(Session session) : PrivateService(runCaDir(), session) {}

PrivateService::PrivateService(const std::string& givenCaDir, Session session)
{
    // Process id and object address keep services alive at the same time apart. scratchDir empties
    // the folder, so an info file left by an earlier run cannot be taken for this service's.
    m_stateDir = scratchDir("private-service-" + std::to_string(::getpid()) + "-" +
                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    const std::string info = m_stateDir + "/info.json";
    const std::string script = std::string(ZUV_SOURCE_DIR) + "/tools/servers/main.js";
    const std::string out = m_stateDir + "/service.out";
    const std::string caDir = givenCaDir.empty() ? m_stateDir : givenCaDir;
    m_pid = ::fork();
    if (m_pid == 0) {
        if (session == Session::Own) ::setsid();
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execlp("node", "node", script.c_str(), "--free-ports", "--state-dir", m_stateDir.c_str(), "--ca-dir",
                 caDir.c_str(), "--info-file", info.c_str(), "--forwarder", ZUV_MEDIA_FORWARDER,
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) fail("cannot fork the local meeting service");
    // Up to 300 waits of 100 ms, about 30 s. The info file's existence counts as ready, and
    // fromFile aborts if it does not parse.
    for (int i = 0; i < 300; ++i) {
        if (fs::exists(info)) {
            m_info = ServiceInfo::fromFile(info);
            return;
        }
        int status = 0;
        // A child that has already exited, with 127 when node cannot be run, ends the wait early.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    fail("the private local meeting service did not start: " + text.str());
}

PrivateService::~PrivateService()
{
    // kill with 0 or -1 would signal a whole group of processes, not one child.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // About 5 s to end after SIGTERM, then SIGKILL; either way the child is reaped.
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

HttpReply httpRequest(const std::string& method, const std::string& url, const std::string& body,
                      const std::vector<std::string>& headers, const std::string& caFile)
{
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) return reply;
    curl_slist* list = nullptr;
    for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // CURLOPT_CUSTOMREQUEST changes only the verb, so an empty POST or PUT needs the body options
    // too.
    if (!body.empty() || method == "POST" || method == "PUT") {
        // libcurl keeps this pointer without copying; body outlives the transfer below.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // A 404 is a completed transfer and sets status 404; a refused connection, failed verification
    // or timeout leaves 0.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

std::string scratchDir(const std::string& name)
{
    const char* root = std::getenv("ZUV_TEST_TMP");
    fs::path dir = fs::path(root && *root ? root : fs::temp_directory_path().string()) / name;
    // Calling again with the same name deletes what the earlier call's folder held. Errors in
    // removing are ignored, but failing to create the folder throws.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace zuv::test
