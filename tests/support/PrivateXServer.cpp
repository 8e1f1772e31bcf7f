#include "PrivateXServer.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace zuv::test {

PrivateXServer::PrivateXServer(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t server = spawn(argv, fds[1]);
    close(fds[1]);
    if (server <= 0) {
        close(fds[0]);
        return;
    }
    m_pids.push_back(server);
    // The server writes its number and a newline once it takes clients; a read may return part of it.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    // Clients before the server, newest first.
    for (auto it = m_pids.rbegin(); it != m_pids.rend(); ++it) {
        if (*it <= 0) continue;  // a server stopped already
        kill(*it, SIGTERM);
        waitpid(*it, nullptr, 0);
    }
}

bool PrivateXServer::startClient(const std::vector<std::string>& argv)
{
    if (m_display.empty()) return false;
    const pid_t pid = spawn(argv, -1);
    if (pid > 0) m_pids.push_back(pid);
    return pid > 0;
}

bool PrivateXServer::stopLastClient()
{
    if (m_pids.size() < 2) return false;  // the server is no client
    const pid_t pid = m_pids.back();
    m_pids.pop_back();
    kill(pid, SIGTERM);
    return waitpid(pid, nullptr, 0) == pid;
}

bool PrivateXServer::stopServer()
{
    if (m_pids.empty() || m_pids.front() <= 0) return false;
    const pid_t server = m_pids.front();
    m_pids.front() = 0;
    kill(server, SIGKILL);
    return waitpid(server, nullptr, 0) == server;
}

bool PrivateXServer::startWindowManager()
{
    if (!startClient({"openbox", "--sm-disable"})) return false;
    Display* d = XOpenDisplay(m_display.c_str());
    if (!d) return false;
    // Openbox names itself on the root window before it is ready to place windows (under load,
    // a window mapped then stayed unmapped for good): it manages the screen once a probe window
    // it was asked to map is mapped inside its frame.
    const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    bool managed = false;
    for (int waited = 0; waited < 60000 && !managed; waited += 50) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XWindowAttributes attributes{};
        managed = XQueryTree(d, probe, &root, &parent, &children, &count) && parent != root &&
                  XGetWindowAttributes(d, probe, &attributes) && attributes.map_state == IsViewable;
        if (children) XFree(children);
        if (!managed) usleep(50000);
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return managed;
}

pid_t PrivateXServer::spawn(const std::vector<std::string>& argv, int keepFd)
{
    std::vector<char*> list;
    for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
    list.push_back(nullptr);
    const std::string display = m_display;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Nothing outlives the test, even when it crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    execvp(list[0], list.data());
    _exit(127);
}

}  // namespace zuv::test
