#include "util/DesCrypt.h"

// The single-DES block functions are marked deprecated in OpenSSL 3 but stay in libcrypto and need no
// provider; the user centre's cipher is fixed, so there is nothing newer to switch to.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/des.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 8;

void makeSchedule(const std::string& key, DES_key_schedule& schedule)
{
    DES_cblock block;
    std::memset(block, 0, sizeof block);
    std::memcpy(block, key.data(), key.size() < kBlock ? key.size() : kBlock);
    DES_set_key_unchecked(&block, &schedule);
    OPENSSL_cleanse(block, sizeof block);
}

// `in` holds whole blocks only.
std::vector<unsigned char> cryptBlocks(const unsigned char* in, size_t size, DES_key_schedule& schedule,
                                       int mode)
{
    std::vector<unsigned char> out(size);
    for (size_t off = 0; off + kBlock <= size; off += kBlock) {
        DES_cblock src;
        DES_cblock dst;
        std::memcpy(src, in + off, kBlock);
        DES_ecb_encrypt(&src, &dst, &schedule, mode);
        std::memcpy(out.data() + off, dst, kBlock);
    }
    return out;
}

}  // namespace

std::string DES_Encrypt(const std::string& data, const std::string& key)
{
    DES_key_schedule schedule;
    makeSchedule(key, schedule);
    const size_t pad = kBlock - data.size() % kBlock;
    std::vector<unsigned char> padded(data.size() + pad, static_cast<unsigned char>(pad));
    if (!data.empty())
        std::memcpy(padded.data(), data.data(), data.size());
    std::vector<unsigned char> out = cryptBlocks(padded.data(), padded.size(), schedule, DES_ENCRYPT);
    OPENSSL_cleanse(&schedule, sizeof schedule);
    OPENSSL_cleanse(padded.data(), padded.size());
    return std::string(out.begin(), out.end());
}

bool DES_DecryptChecked(const std::string& data, const std::string& key, std::string& plain)
{
    plain.clear();
    if (data.empty() || data.size() % kBlock != 0)
        return false;
    DES_key_schedule schedule;
    makeSchedule(key, schedule);
    std::vector<unsigned char> out = cryptBlocks(reinterpret_cast<const unsigned char*>(data.data()),
                                                 data.size(), schedule, DES_DECRYPT);
    OPENSSL_cleanse(&schedule, sizeof schedule);

    const unsigned char pad = out.back();
    bool valid = pad >= 1 && pad <= kBlock;
    for (size_t i = 0; valid && i < pad; ++i)
        valid = out[out.size() - 1 - i] == pad;
    if (valid)
        plain.assign(out.begin(), out.end() - pad);
    OPENSSL_cleanse(out.data(), out.size());
    return valid;
}

std::string DES_Decrypt(const std::string& data, const std::string& key)
{
    std::string plain;
    DES_DecryptChecked(data, key, plain);
    return plain;
}
