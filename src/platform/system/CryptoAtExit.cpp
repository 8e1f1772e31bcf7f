/*
 * Initialises OpenSSL's crypto library without registering its exit clean-up.
 */
#include "CryptoAtExit.h"

#include <openssl/crypto.h>

namespace zuv::platform {

void keepCryptoLibraryUntilExit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace zuv::platform
