#pragma once

// For test programs that must run against a Secret Service whose keyring is locked (or absent):
// the program starts itself again inside tests/support/locked-keyring, which gives it a D-Bus
// session and keyring daemon of its own.

#include <cstdlib>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace zuv::test {

// Call first in main(). Returns only inside the private session; mode is "locked" or "none".
inline void runInsideLockedKeyring(int argc, char** argv, const char* mode)
{
    if (std::getenv("ZUV_LOCKED_KEYRING_INNER"))
        return;
    const std::string wrapper = std::string(ZUV_SOURCE_DIR) + "/tests/support/locked-keyring";
    std::vector<char*> args{const_cast<char*>(wrapper.c_str()), const_cast<char*>(mode)};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(wrapper.c_str(), args.data());
    std::perror("cannot start tests/support/locked-keyring");
    std::exit(1);
}

// The keyring daemon of that session (to play a service that stops answering).
inline int keyringDaemonPid()
{
    const char* pid = std::getenv("ZUV_KEYRING_DAEMON_PID");
    return pid ? std::atoi(pid) : 0;
}

} // namespace zuv::test
