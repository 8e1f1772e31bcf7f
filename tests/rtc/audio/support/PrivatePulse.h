#pragma once

// A PulseAudio daemon of this test process alone, in a runtime folder of its own, so tests
// that load modules or change defaults do not disturb tests running beside them. Clients of
// this process (libpulse, pactl) reach it through the environment set here.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace zuv::test {

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class PrivatePulse {
public:
    // False when no daemon could be started here (tests then skip).
    bool start()
    {
        char tmpl[] = "/tmp/zuv-pulse.XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        m_dir = tmpl;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (m_dir + "/pulse").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + m_dir + "/pulse/native").c_str(), 1);
        setenv("PULSE_STATE_PATH", (m_dir + "/state").c_str(), 1);
        unsetenv("PULSE_SINK");
        unsetenv("PULSE_SOURCE");
        // Off the session bus: a daemon of the surrounding environment may hold its name there.
        // Without the X display too: through it the daemon finds the session bus all the same.
        Shell(
            "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY pulseaudio --daemonize=yes --exit-idle-time=-1 -n "
            "--disallow-exit --log-target=file:" +
            m_dir + "/pulse.log --load='module-native-protocol-unix auth-anonymous=1' 2>/dev/null");
        for (int i = 0; i < 100; ++i) {
            if (Shell("pactl info >/dev/null 2>&1 && echo up") == "up") return m_up = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stop()
    {
        if (m_up) Shell("pulseaudio --kill 2>/dev/null");
        m_up = false;
        if (!m_dir.empty()) Shell("rm -rf '" + m_dir + "'");
    }
    const std::string& dir() const { return m_dir; }
    // Loads a module; answers its index ("" on failure).
    static std::string load(const std::string& args)
    {
        return Shell("pactl load-module " + args + " 2>/dev/null");
    }
    static void unload(const std::string& index)
    {
        if (!index.empty()) Shell("pactl unload-module " + index + " 2>/dev/null");
    }

private:
    std::string m_dir;
    bool m_up = false;
};

}  // namespace zuv::test
