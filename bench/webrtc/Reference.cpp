/*
 * Has a node script run the same stream in another process and turns its answer into a
 * RoundFigures. NodeScript owns the child and its two pipes: commands go in as JSON lines, and
 * messages come back through a line buffer with a deadline. The Chromium path sends a run command
 * and works out the figures from timed marks, while the libwebrtc path passes everything as
 * arguments and takes over figures the script computed. Each returns at the first result or error,
 * and the destructor then shuts the child down.
 */
#include "Reference.h"

#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zuv::bench {

namespace {

// One node process whose JSON lines we read; stdin stays open for commands.
class NodeScript {
public:
    // On a failed pipe or spawn m_pid stays -1, so callers must check started() before they send
    // or read.
    explicit NodeScript(std::vector<std::string> args)
    {
        int toChild[2], fromChild[2];
        // Close-on-exec keeps the pipe ends themselves out of the child; the copies made by
        // adddup2 on descriptors 0 and 1 do not carry the flag and are what it uses. Its error
        // output stays that of the bench.
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        args.insert(args.begin(), "/usr/bin/node");
        std::vector<char*> argv;
        // The pointers refer to the strings' own storage, so args must not change between here and
        // the spawn. The list ends with the null that posix_spawn requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends: while it held the write end of fromChild, next()
        // would not see the end of output when the child exits.
        close(toChild[0]);
        close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
    }
    // Asks first, then closes the child's input, waits up to 250 * 20 ms = 5 s and only then
    // kills. The waitpid calls reap the child so no zombie is left, and m_out is closed last so
    // that the child can still write while it shuts down.
    ~NodeScript()
    {
        if (m_in >= 0) {
            send(R"({"cmd":"quit"})");
            close(m_in);
        }
        if (m_pid > 0) {
            // The Chromium peer takes its browser down first; give it a few seconds.
            for (int i = 0; i < 250 && waitpid(m_pid, nullptr, WNOHANG) != m_pid; ++i) usleep(20000);
            if (kill(m_pid, 0) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
        if (m_out >= 0) close(m_out);
    }
    bool started() const { return m_pid > 0; }
    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(m_in, text.data(), text.size()) < 0) return;
    }
    // The next JSON line, or nothing at the end of output or of the time.
    std::optional<Json::Value> next(std::chrono::seconds timeout)
    {
        // One deadline for the whole call: lines that are skipped and reads that bring only part
        // of a line do not extend it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // Buffered text is used up before the pipe is read again, because one read may bring
            // several lines or a piece of one. The rest stays in m_buffer for the next call.
            if (auto pos = m_buffer.find('\n'); pos != std::string::npos) {
                const std::string line = m_buffer.substr(0, pos);
                m_buffer.erase(0, pos + 1);
                Json::Value value;
                std::string errors;
                std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
                if (reader->parse(line.data(), line.data() + line.size(), &value, &errors) && value.isObject())
                    return value;
                // A line that is not a JSON object, such as plain log output, is dropped and the
                // search goes on.
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

std::string peerScript(const char* name) { return std::string(ZUV_SOURCE_DIR) + "/tools/servers/peer/" + name; }

RoundFigures failed(std::string why)
{
    RoundFigures f;
    f.why = std::move(why);
    return f;
}

RoundFigures chromium(const StreamSettings& s)
{
    NodeScript node({peerScript("chromium-peer.js"), "chromium-loopback.html"});
    if (!node.started()) return failed("node did not start");
    auto ready = node.next(std::chrono::seconds(30));
    // The first message tells whether a browser is available; if not, its reason becomes the
    // round's.
    if (!ready || !(*ready)["chromium"].asBool())
        return failed(ready ? (*ready)["reason"].asString() : "the Chromium peer did not answer");
    Json::Value run;
    run["cmd"] = "run";
    run["codec"] = s.codec;
    run["width"] = s.width;
    run["height"] = s.height;
    run["fps"] = s.fps;
    run["bitrateBps"] = s.bitrateBps;
    run["seconds"] = s.seconds;
    run["warmup"] = s.warmupSeconds;
    Json::StreamWriterBuilder w;
    // Without indentation the writer puts the whole command on one line, as a protocol of one
    // message per line needs.
    w["indentation"] = "";
    node.send(Json::writeString(w, run));
    // Marks are kept by name as they come in, and a later one of the same name replaces the
    // earlier. They are evaluated when the result arrives, so all four must precede it.
    std::map<std::string, Json::Value> marks;
    // The time limit applies to each message anew, not to the whole run.
    while (auto msg = node.next(std::chrono::seconds(s.seconds + s.warmupSeconds + 60))) {
        const std::string type = (*msg)["type"].asString();
        if (type == "error") return failed("Chromium: " + (*msg)["text"].asString());
        if (type == "mark") marks[(*msg)["name"].asString()] = *msg;
        if (type != "result") continue;
        for (const char* m : {"idle-start", "idle-end", "run-start", "run-end"})
            if (!marks.count(m)) return failed(std::string("Chromium: no mark ") + m);
        // Growth of one field between two marks. The check above matters here, since indexing the
        // map with an absent name would insert an empty value that reads as 0.
        auto span = [&](const char* a, const char* b, const char* field) {
            return marks[b][field].asDouble() - marks[a][field].asDouble();
        };
        const double idleS = span("idle-start", "idle-end", "t") / 1000.0;
        const double runS = span("run-start", "run-end", "t") / 1000.0;
        const double idlePerS = idleS > 0 ? span("idle-start", "idle-end", "cpuMs") / idleS : 0;
        const double cpu = span("run-start", "run-end", "cpuMs");
        RoundFigures f;
        const double frames = (*msg)["framesDelivered"].asDouble();
        f.ran = frames > 0 && runS > 0;
        if (!f.ran) return failed("Chromium delivered no frame");
        f.fps = frames / runS;
        f.kbps = (*msg)["bytes"].asDouble() * 8 / 1000 / runS;
        f.cpuMsPerS = cpu / runS;
        // The same formula as in runOurs, idle cost taken off before dividing, so that the two
        // figures can be set against each other.
        f.cpuMsPerFrame = (cpu - idlePerS * runS) / frames;
        const Json::Value& sent = (*msg)["sent"];
        f.coded = sent["codec"].asString() + " " + std::to_string(sent["width"].asInt()) + "x" +
                  std::to_string(sent["height"].asInt()) + " limited by " + sent["limitation"].asString();
        // The browser's own clock of its codecs (time, not CPU): beside our encoder thread's figure.
        char times[96];
        // snprintf cuts the text to the buffer's 96 bytes if the numbers come out unusually long.
        std::snprintf(times, sizeof times, ", encode %.2f decode %.2f ms/frame", sent["encodeMsPerFrame"].asDouble(),
                      (*msg)["received"]["decodeMsPerFrame"].asDouble());
        f.coded += times;
        return f;
    }
    return failed("Chromium gave no result in time");
}

// The script gets the whole setup on its command line, so nothing is sent to it until the
// destructor's quit. Audio runs at a fixed 32000 bit/s whatever bitrate the settings hold.
RoundFigures libwebrtc(const StreamSettings& s)
{
    NodeScript node({peerScript("libwebrtc-loopback.js"), "--codec", s.codec, "--seconds", std::to_string(s.seconds),
                     "--warmup", std::to_string(s.warmupSeconds), "--bitrate",
                     std::to_string(s.audio() ? 32000 : s.bitrateBps), "--width", std::to_string(s.width), "--height",
                     std::to_string(s.height), "--fps", std::to_string(s.fps)});
    if (!node.started()) return failed("node did not start");
    while (auto msg = node.next(std::chrono::seconds(s.seconds + s.warmupSeconds + 60))) {
        const std::string type = (*msg)["type"].asString();
        if (type == "error") return failed("libwebrtc: " + (*msg)["text"].asString());
        if (type != "result") continue;
        RoundFigures f;
        f.ran = (*msg)["framesDelivered"].asInt() > 0;
        if (!f.ran) return failed("libwebrtc delivered no frame");
        f.fps = (*msg)["fps"].asDouble();
        f.kbps = (*msg)["kbps"].asDouble();
        f.cpuMsPerS = (*msg)["cpuMsPerS"].asDouble();
        f.cpuMsPerFrame = (*msg)["cpuMsPerFrame"].asDouble();
        f.coded = (*msg)["coded"].asString();
        // The sender's own count: frames lost before the sink show as encoded but not delivered.
        const Json::Value& sender = (*msg)["sender"];
        // The sender's counts are optional in the result: without them the round stands and only
        // the description is shorter.
        if (sender.isObject())
            f.coded += ", " + std::to_string(sender["framesEncoded"].asInt()) + " frames encoded, " +
                       std::to_string(sender["keyFramesEncoded"].asInt()) + " key frame(s), " +
                       sender["encoder"].asString();
        return f;
    }
    // Also reached when the script ends its output without a result, not only when the time runs
    // out.
    return failed("libwebrtc gave no result in time");
}

}  // namespace

RoundFigures runReference(const StreamSettings& settings)
{
    // The comparison is exact and any other name goes to libwebrtc; main has already put the codec
    // in upper case and rejected unknown ones.
    return settings.codec == "H264" ? chromium(settings) : libwebrtc(settings);
}

}  // namespace zuv::bench
