// STUN against the published sample messages: a request's USERNAME, MESSAGE-INTEGRITY and
// FINGERPRINT, a response's XOR-MAPPED-ADDRESS, and what a damaged message does.
#include "Stun.h"
#include "TestBytes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace zuv::forwarder;
using zuv::forwarder::test::hexBytes;

namespace {

const char *kPassword = "VOkJxbRl1RmTxUk/WvJxBt";

const std::vector<uint8_t> kRequest = hexBytes(
    "00 01 00 58 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 10 53 54 55 4e 20 74 65 73 74 20 63 6c 69 65 6e 74"
    "00 24 00 04 6e 00 01 ff 80 29 00 08 93 2f f9 b1 51 26 3b 36"
    "00 06 00 09 65 76 74 6a 3a 68 36 76 59 20 20 20"
    "00 08 00 14 9a ea a7 0c bf d8 cb 56 78 1e f2 b5 b2 d3 f2 49 c1 b5 71 a2"
    "80 28 00 04 e5 7a 3b cf");

const std::vector<uint8_t> kIpv4Response = hexBytes(
    "01 01 00 3c 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
    "00 20 00 08 00 01 a1 47 e1 12 a6 43"
    "00 08 00 14 2b 91 f5 99 fd 9e 90 c3 8c 74 89 f9 2a f9 ba 53 f0 6b e7 d7"
    "80 28 00 04 c0 7d 4c 96");

} // namespace

TEST(Stun, SampleRequestReadsAndItsIntegrityHolds) {
    StunMessage m;
    ASSERT_TRUE(parseStun(kRequest.data(), kRequest.size(), m));
    EXPECT_EQ(m.type, stun::kBindingRequest);
    EXPECT_EQ(m.username, "evtj:h6vY");
    EXPECT_TRUE(m.hasFingerprint);
    EXPECT_FALSE(m.controlling);
    EXPECT_TRUE(stunIntegrityMatches(kRequest.data(), m, kPassword));
    EXPECT_FALSE(stunIntegrityMatches(kRequest.data(), m, "VOkJxbRl1RmTxUk/WvJxBu"));
}

TEST(Stun, SampleResponseReadsAndOurWriterGivesItsMappedAddress) {
    StunMessage m;
    ASSERT_TRUE(parseStun(kIpv4Response.data(), kIpv4Response.size(), m));
    EXPECT_EQ(m.type, stun::kBindingSuccess);
    EXPECT_TRUE(stunIntegrityMatches(kIpv4Response.data(), m, kPassword));

    // The same transaction and address written by us: the attribute's bytes are the sample's, and
    // what we sign and print reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(32853);
    inet_pton(AF_INET, "192.0.2.1", &address.sin_addr);
    uint8_t out[256];
    StunWriter w(out, sizeof out, stun::kBindingSuccess, kIpv4Response.data() + 8);
    w.addXorAddress(stun::kXorMappedAddress, reinterpret_cast<sockaddr *>(&address));
    w.addIntegrity(kPassword);
    w.addFingerprint();
    ASSERT_EQ(w.length(), 20u + 12 + 24 + 8);
    EXPECT_EQ(std::memcmp(out + 20, kIpv4Response.data() + 36, 12), 0);
    StunMessage back;
    ASSERT_TRUE(parseStun(out, w.length(), back));
    EXPECT_TRUE(back.hasFingerprint);
    EXPECT_TRUE(stunIntegrityMatches(out, back, kPassword));
}

TEST(Stun, DamagedMessagesAreRefusedOrFailTheirIntegrity) {
    struct Case {
        const char *what;
        std::size_t at;      // byte changed (xor 1), or
        std::size_t length;  // the message cut to this length
        bool parses;
    } cases[] = {
        {"a byte of the username", 68, 0, false},    // the fingerprint no longer matches
        {"the fingerprint itself", 107, 0, false},
        {"cut inside an attribute", 0, 70, false},
        {"cut to its header", 0, 20, false},
        {"a length field past the end", 2, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = kRequest;
        if (c.length) bytes.resize(c.length);
        else bytes[c.at] ^= 1;
        StunMessage m;
        EXPECT_EQ(parseStun(bytes.data(), bytes.size(), m), c.parses) << c.what;
    }
    // Without the fingerprint, a changed byte is caught by the integrity.
    std::vector<uint8_t> bytes(kRequest.begin(), kRequest.end() - 8);
    bytes[3] -= 8;
    bytes[68] ^= 1;
    StunMessage m;
    ASSERT_TRUE(parseStun(bytes.data(), bytes.size(), m));
    EXPECT_FALSE(m.hasFingerprint);
    EXPECT_FALSE(stunIntegrityMatches(bytes.data(), m, kPassword));
}
