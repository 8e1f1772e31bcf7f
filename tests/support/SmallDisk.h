// A small tmpfs mounted over a folder (made when missing) for a full-disk test, unmounted when this
// ends, a failed assertion included. Header only: add tests/support to the include folders.
#pragma once

#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace zuv::test {

class SmallDisk {
public:
    // `size` as tmpfs takes it: "64k", "160m".
    SmallDisk(std::string path, const std::string& size) : m_path(std::move(path))
    {
        std::error_code ignored;
        std::filesystem::create_directories(m_path, ignored);
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    // Detached when busy (a file the code under test left open): it goes once that closes.
    ~SmallDisk() { unmount(); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& path() const { return m_path; }
    void unmount()
    {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        m_mounted = false;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

}  // namespace zuv::test
