/*
 * Watches a folder through inotify on a thread that sleeps in poll on two descriptors, the inotify
 * one and an eventfd. start opens both and launches run; stop writes to the eventfd, joins the
 * thread and only then closes both, so run never polls a closed descriptor. start begins with
 * stop, so a second start replaces the first watch.
 */
#include "CameraNodeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include <string_view>

namespace zuv::rtc::native {

CameraNodeWatcher::~CameraNodeWatcher()
{
    stop();
}

bool CameraNodeWatcher::start(const std::string& folder, Changed changed)
{
    stop();
    m_inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_inotify < 0 || m_wake < 0 || inotify_add_watch(m_inotify, folder.c_str(), IN_CREATE | IN_DELETE) < 0) {
        stop();
        return false;
    }
    m_thread = std::thread([this, changed = std::move(changed)] { run(changed); });
    return true;
}

void CameraNodeWatcher::stop()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int* fd : {&m_inotify, &m_wake}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void CameraNodeWatcher::run(Changed changed)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before events are read: once a stop is seen, changes still waiting go unreported.
        if (fds[1].revents) return;
        std::vector<std::string> nodes;
        for (;;) {
            const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len && std::string_view(event->name).starts_with("video")) nodes.emplace_back(event->name);
                // Records vary in size, since len counts the name with its padding: a 16-byte
                // header with len 16 moves at by 32.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (!nodes.empty()) changed(nodes);
    }
}

}  // namespace zuv::rtc::native
