#pragma once

#include <string>
#include <vector>

namespace zuv::platform {

// The extra certificate-authority file that TLS clients trust besides the system store
// (how a private meeting service, or the local test service, is trusted without turning
// verification off). Taken from ZUV_CA_FILE, else the user default "Network/CAFile".
// Empty when none is set or the file does not exist.
std::string trustedCaFile();

// The system store as OpenSSL's own tools find it: the bundle SSL_CERT_FILE names, else the
// distribution's; the folders SSL_CERT_DIR lists (colon-separated, hashed names as made by
// update-ca-certificates or "openssl rehash"), else the distribution's. Only what exists.
struct SystemCaLocations {
    std::string file;
    std::vector<std::string> dirs;
};
SystemCaLocations systemCaLocations();

}  // namespace zuv::platform
