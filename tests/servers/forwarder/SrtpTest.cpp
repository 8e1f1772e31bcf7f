// SRTP against the published AES-CM and key derivation vectors, and protected packets that only
// the matching context reads back: across a sequence number rollover, out of order, replayed,
// tampered with, and SRTCP.
#include "Srtp.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zuv::forwarder;
using zuv::forwarder::test::hexBytes;

namespace {

// Sixteen bytes of key and fourteen of salt. setMasterKey and deriveSrtpKey get bare pointers with
// no lengths, so a replacement has to keep these sizes.
const std::vector<uint8_t> kMasterKey = hexBytes("E1D1A04BBDFB00F95C07463AF37BB78B");
const std::vector<uint8_t> kMasterSalt = hexBytes("0EC675AD498AFEEBB6960B3AABE6");

// `bytes` is the whole buffer, `length` the part in use. Protecting grows the packet in place, so
// the two differ and `length` must stay within `bytes.size()`.
struct Packet {
    std::vector<uint8_t> bytes;
    std::size_t length = 0;
};

Packet rtp(uint16_t seq, uint32_t ts, uint32_t ssrc, const std::string &payload) {
    Packet p;
    // The 32 spare bytes after header and payload are where protectRtp appends its tag; callers
    // pass `bytes.size()` as the capacity.
    p.bytes.assign(12 + payload.size() + 32, 0);
    // Version 2 with no padding, extension or contributing sources, so the header is exactly 12
    // bytes and the payload starts at offset 12.
    p.bytes[0] = 0x80;
    p.bytes[1] = 111;
    p.bytes[2] = uint8_t(seq >> 8);
    p.bytes[3] = uint8_t(seq);
    // Network byte order: ssrc 0x11223344 is stored as 11 22 33 44 in bytes 8 to 11.
    for (int i = 0; i < 4; ++i) {
        p.bytes[4 + i] = uint8_t(ts >> (24 - 8 * i));
        p.bytes[8 + i] = uint8_t(ssrc >> (24 - 8 * i));
    }
    std::memcpy(p.bytes.data() + 12, payload.data(), payload.size());
    p.length = 12 + payload.size();
    return p;
}

// A sending and a receiving context with the same master key, and one stream's indexes.
class SrtpPair : public testing::Test {
protected:
    SrtpPair() {
        sender.setMasterKey(kMasterKey.data(), kMasterSalt.data());
        receiver.setMasterKey(kMasterKey.data(), kMasterSalt.data());
    }
    SrtpContext sender;
    SrtpContext receiver;
    // RTP rollover state lives outside the contexts and is passed in with each call. gtest builds
    // a new fixture for each test, so every test starts with unused indexes.
    SrtpSendIndex sendIndex;
    SrtpReceiveIndex receiveIndex;
};

} // namespace

TEST(Srtp, KeyDerivationMatchesThePublishedVectors) {
    struct Case {
        uint8_t label;
        const char *expected;
    } cases[] = {
        {0x00, "C61E7A93744F39EE10734AFE3FF7A087"},
        {0x02, "30CBBC08863D8C85D49DB34A9AE1"},
        {0x01, "CEBE321F6FF7716B6FD4AB49AF256A156D38BAA4"},
    };
    // The expected text also sets how much is derived: 16 bytes for label 0 (cipher key), 14 for
    // label 2 (salt), 20 for label 1 (authentication key).
    for (const Case &c : cases) {
        std::vector<uint8_t> want = hexBytes(c.expected);
        std::vector<uint8_t> got(want.size());
        deriveSrtpKey(kMasterKey.data(), kMasterSalt.data(), c.label, got.data(), got.size());
        EXPECT_EQ(got, want) << "label " << int(c.label);
    }
}

TEST(Srtp, CounterModeKeyStreamMatchesThePublishedVector) {
    // The key stream of a session key from an offset: derivation at label 0 is that same mode.
    std::vector<uint8_t> key = hexBytes("2B7E151628AED2A6ABF7158809CF4F3C");
    std::vector<uint8_t> offset = hexBytes("F0F1F2F3F4F5F6F7F8F9FAFBFCFD");
    // Three AES blocks, so the counter's step from block to block is checked as well as the first
    // block.
    std::vector<uint8_t> got(48);
    deriveSrtpKey(key.data(), offset.data(), 0, got.data(), got.size());
    EXPECT_EQ(got, hexBytes("E03EAD0935C95E80E166B16DD92B4EB4 D23513162B02D0F72A43A2FE4A5F97AB"
                            "41E95B3BB0A2E8DD477901E4FCA894C0"));
}

TEST_F(SrtpPair, PacketsRoundTripAcrossTheRolloverAndOutOfOrder) {
    // 65533 .. 65535, 0 .. 2, with 1 arriving after 2 and a packet from before the wrap late.
    std::vector<uint16_t> order = {65533, 65534, 0, 65535, 2, 1, 3};
    std::vector<Packet> sent;
    // Sending 0 after 65534 moves the counter to 1. 65535 then comes late and still belongs to
    // counter 0, on both sides, and must not pull the state back; 2, 1 and 3 follow under counter
    // 1.
    for (uint16_t seq : order) {
        Packet p = rtp(seq, 960u * seq, 0x11223344, "payload " + std::to_string(seq));
        // Both calls work in place, so the plain bytes are copied before they are overwritten.
        std::string plain(p.bytes.begin(), p.bytes.begin() + long(p.length));
        p.length = sender.protectRtp(p.bytes.data(), p.length, p.bytes.size(), sendIndex);
        ASSERT_EQ(p.length, plain.size() + kSrtpTagLength);
        EXPECT_NE(std::memcmp(p.bytes.data() + 12, plain.data() + 12, plain.size() - 12), 0) << "encrypted";
        // unprotectRtp takes the protected length and leaves the plain one in the same variable.
        std::size_t length = p.length;
        ASSERT_EQ(receiver.unprotectRtp(p.bytes.data(), length, receiveIndex), SrtpResult::Ok) << "seq " << seq;
        EXPECT_EQ(std::string(p.bytes.begin(), p.bytes.begin() + long(length)), plain);
        sent.push_back(rtp(seq, 0, 0, ""));
    }
    EXPECT_EQ(sendIndex.roc, 1u);
    EXPECT_EQ(receiveIndex.roc, 1u);
    EXPECT_EQ(receiveIndex.highestSeq, 3);

    // After the wrap the same sequence number is another packet: the rollover counter is in its tag.
    Packet beforeWrap = rtp(10, 0, 0x11223344, "x");
    // A new index starts at counter 0, while the receiver, at counter 1 with 3 as its highest,
    // takes 10 for a packet of counter 1. Number 10 has not been received before, so the tag
    // decides and not the replay check.
    SrtpSendIndex freshSender;
    beforeWrap.length = sender.protectRtp(beforeWrap.bytes.data(), beforeWrap.length, beforeWrap.bytes.size(), freshSender);
    std::size_t length = beforeWrap.length;
    EXPECT_EQ(receiver.unprotectRtp(beforeWrap.bytes.data(), length, receiveIndex), SrtpResult::AuthFailed);
}

TEST_F(SrtpPair, ReplayedTamperedAndForeignPacketsAreRefused) {
    Packet p = rtp(100, 1, 7, "hello");
    p.length = sender.protectRtp(p.bytes.data(), p.length, p.bytes.size(), sendIndex);
    // Taken while still protected, because the first unprotectRtp turns `p` back into plain bytes.
    Packet copy = p;

    std::size_t length = p.length;
    ASSERT_EQ(receiver.unprotectRtp(p.bytes.data(), length, receiveIndex), SrtpResult::Ok);
    // The successful call shortened `length`, so it is set back to the protected size for the
    // second try.
    length = copy.length;
    Packet again = copy;
    EXPECT_EQ(receiver.unprotectRtp(again.bytes.data(), length, receiveIndex), SrtpResult::Replayed);

    Packet tampered = rtp(101, 1, 7, "hello");
    tampered.length = sender.protectRtp(tampered.bytes.data(), tampered.length, tampered.bytes.size(), sendIndex);
    // Byte 14 is the third byte of the encrypted payload. The unused number 101 keeps the replay
    // check from answering first.
    tampered.bytes[14] ^= 1;
    length = tampered.length;
    EXPECT_EQ(receiver.unprotectRtp(tampered.bytes.data(), length, receiveIndex), SrtpResult::AuthFailed);

    SrtpContext other;
    std::vector<uint8_t> otherKey(16, 0x42);
    // Only the key differs; the salt is the receiver's own, so the refusal comes from the key
    // alone.
    other.setMasterKey(otherKey.data(), kMasterSalt.data());
    Packet foreign = rtp(102, 1, 7, "hello");
    SrtpSendIndex otherIndex;
    foreign.length = other.protectRtp(foreign.bytes.data(), foreign.length, foreign.bytes.size(), otherIndex);
    length = foreign.length;
    EXPECT_EQ(receiver.unprotectRtp(foreign.bytes.data(), length, receiveIndex), SrtpResult::AuthFailed);

    // Lengths a peer gives: too short for a tag, a header extension past the end, no room for a tag.
    uint8_t shortPacket[15] = {0x80, 111};
    length = sizeof shortPacket;
    EXPECT_EQ(receiver.unprotectRtp(shortPacket, length, receiveIndex), SrtpResult::Malformed);
    // 0x90 sets the extension bit. The extension header at byte 12 then claims 0xffff words,
    // 262140 bytes, in a packet of 40.
    uint8_t badExtension[40] = {0x90, 111, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0xbe, 0xde, 0xff, 0xff};
    length = sizeof badExtension;
    EXPECT_EQ(receiver.unprotectRtp(badExtension, length, receiveIndex), SrtpResult::Malformed);
    Packet full = rtp(103, 1, 7, "hello");
    // Nine spare bytes cannot hold the tag, and protectRtp reports that by returning 0.
    EXPECT_EQ(sender.protectRtp(full.bytes.data(), full.length, full.length + 9, sendIndex), 0u);
}

TEST_F(SrtpPair, ControlPacketsRoundTripAndReplaysAreRefused) {
    // The same plain packet goes out three times. No index is passed for control packets, so the
    // contexts themselves must count them; otherwise the second pass would be taken for a replay.
    for (int i = 0; i < 3; ++i) {
        // A picture loss indication: version 2, format 1, type 206, two words, two ssrcs.
        std::vector<uint8_t> pli = {0x81, 206, 0, 2, 0, 0, 0, 1, 0xde, 0xad, 0xbe, 0xef};
        std::vector<uint8_t> buf(pli);
        // Room for the trailer, which protectRtcp writes behind the 12 plain bytes.
        buf.resize(64);
        std::size_t length = sender.protectRtcp(buf.data(), pli.size(), buf.size());
        ASSERT_EQ(length, pli.size() + kSrtcpTrailerLength);
        EXPECT_NE(std::memcmp(buf.data() + 8, pli.data() + 8, 4), 0) << "encrypted past the sender's ssrc";
        // Copied before unprotectRtcp decrypts `buf` in place, so the second try sees the packet
        // as it was sent.
        std::vector<uint8_t> replay(buf.begin(), buf.begin() + long(length));
        ASSERT_EQ(receiver.unprotectRtcp(buf.data(), length), SrtpResult::Ok);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + long(length)), pli);
        std::size_t replayLength = replay.size();
        EXPECT_EQ(receiver.unprotectRtcp(replay.data(), replayLength), SrtpResult::Replayed);
    }
}
