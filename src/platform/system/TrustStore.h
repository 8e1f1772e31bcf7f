#pragma once

#include <string>

namespace zuv::platform {

// The extra certificate-authority file that TLS clients trust besides the system store
// (how a private meeting service, or the local test service, is trusted without turning
// verification off). Taken from ZUV_CA_FILE, else the user default "Network/CAFile".
// Empty when none is set or the file does not exist.
std::string trustedCaFile();

}  // namespace zuv::platform
