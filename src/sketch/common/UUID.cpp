/*
 * Generates random ids by mapping kernel random bytes to an alphabet, for narrow and wide strings
 * alike. Bytes are fetched in blocks of 64 and used one at a time, so an id normally costs a
 * single system call.
 */
#include "common/UUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace utils {
namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr unsigned kAlphabetSize = 62;
constexpr int kLength = 36;

void fillRandom(unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what has arrived.
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            std::abort();  // no random source: ids would collide silently
        }
        got += static_cast<size_t>(r);
    }
}

// Indexes 0..61 without modulo bias: bytes of 248 and above are drawn again.
template <typename Text>
Text makeId() {
    Text id(kLength, ' ');
    unsigned char pool[64];
    // Starting at the end marks the pool as empty, which forces a fill before the first byte is
    // read.
    size_t used = sizeof(pool);
    for (int i = 0; i < kLength; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            id[static_cast<size_t>(i)] = '-';
            continue;
        }
        unsigned char b;
        do {
            if (used == sizeof(pool)) {
                fillRandom(pool, sizeof(pool));
                used = 0;
            }
            // 248 is 4 * 62, so each index is hit by exactly four byte values; accepting 248 to
            // 255 would favour the first eight characters.
            b = pool[used++];
        } while (b >= 248);
        id[static_cast<size_t>(i)] = static_cast<typename Text::value_type>(kAlphabet[b % kAlphabetSize]);
    }
    return id;
}
}  // namespace

std::string UUID::randomStr() { return makeId<std::string>(); }
std::wstring UUID::randomWStr() { return makeId<std::wstring>(); }

}  // namespace utils
