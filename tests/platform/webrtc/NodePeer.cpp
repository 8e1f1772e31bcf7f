/*
 * Starts a node script as a child process and talks to it over two pipes, one JSON object per
 * line. Commands are written by the calling thread; a reader thread parses the replies, hands
 * candidates straight to onCandidate and queues the rest, where waitFor() picks them out by type.
 * The relay ties this to a connection, using a shared state block that outlives it for as long as
 * a callback still holds it.
 */
#include "NodePeer.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zuv::webrtc::test {

NodePeer::NodePeer(std::vector<std::string> prefix, const std::string& scriptName)
{
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the pipe ends from leaking into the child; the dup2 actions below give
    // it plain copies as its standard input and output.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    const std::string script = std::string(ZUV_SOURCE_DIR) + "/tools/servers/peer/" + scriptName;
    std::vector<std::string> args = prefix;
    args.push_back("/usr/bin/node");
    args.push_back(script);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH. Without a prefix argv[0] is /usr/bin/node and is used as
    // it stands; a prefix starting with ip becomes /usr/sbin/ip.
    if (posix_spawn(&m_pid, argv[0][0] == '/' ? argv[0] : ("/usr/sbin/" + args[0]).c_str(), &actions, nullptr,
                    argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copies of the child's ends. If it kept the write end of the output
    // pipe, the reader would not see end of file when the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (m_pid > 0) m_reader = std::thread([this] { readLoop(); });
}

NodePeer::~NodePeer()
{
    if (m_pid > 0) {
        Json::Value quit;
        quit["cmd"] = "quit";
        send(quit);
        // Closing the pipe also gives the child end of file on its input, and -1 turns later sends
        // into no-ops.
        close(m_in);
        m_in = -1;
        // Up to 5 s: the Chromium peer stops its browser first.
        for (int i = 0; i < 250; ++i) {
            // WNOHANG returns 0 while the child still runs; 250 rounds of 20 ms make up the 5 s.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            usleep(20000);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Joined after the child is gone, because its exit closes the output pipe and that ends the
    // blocking read.
    if (m_reader.joinable()) m_reader.join();
    if (m_out >= 0) close(m_out);
}

void NodePeer::send(const Json::Value& command)
{
    if (m_in < 0) return;
    Json::StreamWriterBuilder builder;
    // No indentation keeps the JSON on a single line, which the newline then ends.
    builder["indentation"] = "";
    const std::string line = Json::writeString(builder, command) + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(m_in, line.data() + done, line.size() - done);
        if (n <= 0) return;
        // A pipe may take part of the line; the loop goes on from where the write stopped.
        done += static_cast<std::size_t>(n);
    }
}

void NodePeer::readLoop()
{
    std::string buffer;
    char chunk[4096];
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    while (true) {
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t pos;
        // A read may end in the middle of a line or hold several. Complete lines are taken off the
        // front, and the rest waits for the next chunk.
        while ((pos = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, pos);
            buffer.erase(0, pos + 1);
            Json::Value value;
            std::string errors;
            // Lines that are not JSON are skipped.
            if (!reader->parse(line.data(), line.data() + line.size(), &value, &errors)) continue;
            if (value["type"].asString() == "candidate" && onCandidate) {
                // Called without m_mutex, so the handler does not hold up waitFor(). With no
                // handler set, candidates are queued like other messages.
                onCandidate(value);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_messages.push_back(value);
            m_cv.notify_all();
        }
    }
    std::lock_guard lock(m_mutex);
    m_eof = true;
    m_cv.notify_all();
}

std::optional<Json::Value> NodePeer::waitFor(const std::string& type, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Fixed once, so wakeups for other messages do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            if ((*it)["type"].asString() == type) {
                Json::Value value = *it;
                m_messages.erase(it);
                return value;
            }
            // Messages are scanned in order of arrival: an error queued ahead of the wanted type
            // ends the wait, one behind it stays queued.
            if ((*it)["type"].asString() == "error") {
                Json::Value value = *it;
                m_messages.erase(it);
                std::fprintf(stderr, "node peer error: %s\n", value["text"].asString().c_str());
                return std::nullopt;
            }
        }
        // Checked after the scan, so messages queued before the child exited can still be fetched.
        if (m_eof) return std::nullopt;
        if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

Json::Value NodePeer::report()
{
    Json::Value cmd;
    cmd["cmd"] = "report";
    send(cmd);
    auto r = waitFor("report", std::chrono::seconds(5));
    return r ? *r : Json::Value();
}

CandidateRelay::CandidateRelay(NodePeer& node, RecordingObserver& observer, std::shared_ptr<PeerConnection> pc,
                               Filter keepOurs, Filter keepTheirs)
    : m_state(std::make_shared<State>())
{
    m_state->pc = std::move(pc);
    observer.onCandidate = [state = m_state, &node, keepOurs](const IceCandidate& c) {
        if (keepOurs && !keepOurs(c.candidate)) return;
        Json::Value cmd;
        cmd["cmd"] = "candidate";
        cmd["candidate"] = c.candidate;
        cmd["sdpMid"] = c.sdpMid;
        cmd["sdpMLineIndex"] = c.sdpMLineIndex;
        // The lock and the closed check keep node from being used once the relay's destructor has
        // run.
        std::lock_guard lock(state->mutex);
        if (!state->closed) node.send(cmd);
    };
    node.onCandidate = [state = m_state, keepTheirs](const Json::Value& v) {
        IceCandidate c{v["sdpMid"].asString(), v["sdpMLineIndex"].asInt(), v["candidate"].asString()};
        if (keepTheirs && !keepTheirs(c.candidate)) return;
        std::lock_guard lock(state->mutex);
        if (state->closed) return;
        // Before the remote description is set, the candidate is held for flush(); after that it
        // goes straight in.
        if (state->pc->remote_description())
            state->pc->AddIceCandidate(c);
        else
            state->pending.push_back(c);
    };
}

CandidateRelay::~CandidateRelay()
{
    // Waits for a callback that is inside the lock; later ones find closed set and do nothing. The
    // handlers themselves stay installed.
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    m_state->pending.clear();
}

// Call it after the remote description has been applied. The list is emptied, so a second call
// adds nothing twice.
void CandidateRelay::flush()
{
    std::lock_guard lock(m_state->mutex);
    for (const auto& c : m_state->pending) m_state->pc->AddIceCandidate(c);
    m_state->pending.clear();
}

}  // namespace zuv::webrtc::test
