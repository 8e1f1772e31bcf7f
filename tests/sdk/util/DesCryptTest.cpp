#include "util/DesCrypt.h"

#include <gtest/gtest.h>

namespace {

std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

struct KnownAnswer {
    std::string plain;
    std::string key;
    std::string cipherHex;
};

// Answers of an independent DES-ECB/PKCS#5 encoder (the openssl command line).
const KnownAnswer kAnswers[] = {
    {"abcdefgh", "key12345", "2040b4ee44344937bde993c50d26fee3"},  // a whole block adds a pad block
    {"hi", "key", "21fc4be6fcf67169"},                                // short key is zero-filled
    {"hi", std::string("key\0\0\0\0\0", 8), "21fc4be6fcf67169"},
    {"hi", "key\0\0\0\0\0andmore", "21fc4be6fcf67169"},
    {"abcdefgh", "key12345-only-eight-count", "2040b4ee44344937bde993c50d26fee3"},
    {"", fromHex("133457799BBCDFF1"), "fdf2e174492922f8"},
};

TEST(DesCrypt, EncryptMatchesKnownAnswers)
{
    for (const auto& row : kAnswers) {
        EXPECT_EQ(DES_Encrypt(row.plain, row.key), fromHex(row.cipherHex)) << row.plain << "/" << row.key;
        std::string plain;
        EXPECT_TRUE(DES_DecryptChecked(fromHex(row.cipherHex), row.key, plain));
        EXPECT_EQ(plain, row.plain);
    }
}

TEST(DesCrypt, LengthsFollowPkcs5)
{
    EXPECT_EQ(DES_Encrypt(std::string(8, 'n'), "k").size(), 16u);
    EXPECT_EQ(DES_Encrypt(std::string(32, 'd'), "k").size(), 40u);
    EXPECT_EQ(DES_Encrypt(std::string(7, 'd'), "k").size(), 8u);
}

TEST(DesCrypt, KeepsLowBytesOfThePlaintext)
{
    // Control bytes 0..8 are data, not padding: all of them must come back.
    std::string plain;
    for (int i = 0; i < 20; ++i)
        plain += static_cast<char>(i % 9);
    EXPECT_EQ(DES_Decrypt(DES_Encrypt(plain, "sessionK"), "sessionK"), plain);
}

TEST(DesCrypt, RefusesBrokenInput)
{
    const std::string cipher = DES_Encrypt("user-42", "sessionK");
    std::string plain = "untouched";
    EXPECT_FALSE(DES_DecryptChecked("", "sessionK", plain));
    EXPECT_TRUE(plain.empty());
    EXPECT_FALSE(DES_DecryptChecked(cipher.substr(0, 5), "sessionK", plain));  // not whole blocks
    EXPECT_FALSE(DES_DecryptChecked(cipher + "xyz", "sessionK", plain));
    EXPECT_FALSE(DES_DecryptChecked(cipher, "wrongkey", plain));  // garbage padding
    // A plaintext block whose last byte claims 9 or 0 padding bytes is refused.
    const std::string bad0 = DES_Encrypt(std::string("1234567\0", 8), "sessionK").substr(0, 8);
    EXPECT_FALSE(DES_DecryptChecked(bad0, "sessionK", plain));
    const std::string bad9 = DES_Encrypt(std::string("1234567\x09", 8), "sessionK").substr(0, 8);
    EXPECT_FALSE(DES_DecryptChecked(bad9, "sessionK", plain));
    // Padding bytes that disagree with each other are refused.
    const std::string mixed = DES_Encrypt(std::string("12345\x02\x03\x03", 8), "sessionK").substr(0, 8);
    EXPECT_FALSE(DES_DecryptChecked(mixed, "sessionK", plain));
    EXPECT_EQ(DES_Decrypt(mixed, "sessionK"), "");
}

}  // namespace
