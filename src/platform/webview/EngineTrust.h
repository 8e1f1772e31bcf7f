#pragma once

#include <string>
#include <vector>

namespace zuv::platform {

// Makes the web engine's own certificate check trust these authorities (DER certificates) for TLS
// servers, for this process only: they are added to NSS, which the engine verifies with, as
// temporary certificates (nothing is written to the user's certificate database). NSS is started
// first when the engine has not yet started it, with the same database the engine opens. False
// when NSS could not be started or no certificate was taken.
bool trustAuthoritiesInEngine(const std::vector<std::string>& derCertificates);

} // namespace zuv::platform
