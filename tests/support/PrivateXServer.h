#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zuv::test {

// An X server of one test's own (Xvfb on a free display number), for tests that change the screens
// and would disturb the others on the shared display. The server and the clients started on it stop
// with this object, or with the test process if it dies.
class PrivateXServer {
public:
    // Extra Xvfb arguments, e.g. {"-screen", "0", "1600x600x24"}.
    explicit PrivateXServer(const std::vector<std::string>& args);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& display() const { return m_display; }
    // Starts a program (a window manager, say) with DISPLAY set to this server.
    bool startClient(const std::vector<std::string>& argv);
    // Stops the client started last (a compositing manager, say) and waits until it ended.
    bool stopLastClient();
    // Ends the server under its clients, as when the X server dies, and waits until it ended.
    bool stopServer();
    // Starts openbox and waits until it manages the screen (the window lists come from it).
    bool startWindowManager();
    // The client started last (the window manager, say), 0 when none.
    pid_t lastClient() const { return m_pids.size() > 1 ? m_pids.back() : 0; }

private:
    pid_t spawn(const std::vector<std::string>& argv, int keepFd);

    std::string m_display;
    std::vector<pid_t> m_pids;  // the server first
};

}  // namespace zuv::test
