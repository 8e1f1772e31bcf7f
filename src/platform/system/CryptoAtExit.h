#pragma once

namespace zuv::platform {

// OpenSSL frees its process-wide state from an exit handler unless told otherwise. Threads of
// the libraries that use it (GStreamer's DTLS streaming threads, their pool) may still be ending
// when the process exits, and that clean-up running beside them crashes the exit. This keeps the
// state until the process is gone. Only the first initialisation of the library decides, so it
// is called before anything else uses it; later calls do nothing.
void keepCryptoLibraryUntilExit();

}  // namespace zuv::platform
