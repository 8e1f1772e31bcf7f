/*
 * Feeds byte chunks to a FrameAssembler and checks which messages come out. A message travels as a
 * 4-byte big-endian length followed by its payload; feed hands over whole messages through a
 * callback, whatever the chunk borders, and returns false once a length is refused. The helpers
 * build such frames and collect the messages as strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/net/FrameAssembler.h"

using Brush2::net::FrameAssembler;

namespace {
std::string frame(const std::string& payload) {
    char prefix[4];
    FrameAssembler::writePrefix(static_cast<uint32_t>(payload.size()), prefix);
    return std::string(prefix, 4) + payload;
}

struct Collector {
    std::vector<std::string> messages;
    bool feed(FrameAssembler& a, const std::string& bytes) {
        return a.feed(bytes.data(), static_cast<int>(bytes.size()),
                      [this](const char* d, int n) { messages.emplace_back(d, static_cast<size_t>(n)); });
    }
};
}  // namespace

TEST(FrameAssembler, PrefixIsBigEndian) {
    // The literal is split because the hex escape would otherwise take in the letters abc as
    // further digits.
    EXPECT_EQ(frame("abc"), std::string("\x00\x00\x00\x03" "abc", 7));
}

TEST(FrameAssembler, SplitAndCoalescedChunks) {
    FrameAssembler a;
    Collector c;
    const std::string stream = frame("hello") + frame("") + frame(std::string(20000, 'x')) + frame("hi");
    // Every split point of the first few bytes, then the rest in one go.
    for (size_t cut = 1; cut < 12; ++cut) {
        FrameAssembler fresh;
        Collector each;
        // The frame of hello is 9 bytes, so cuts 1 to 3 fall in its prefix, 9 between two frames,
        // and 10 and 11 in the prefix of the empty one.
        ASSERT_TRUE(each.feed(fresh, stream.substr(0, cut)));
        ASSERT_TRUE(each.feed(fresh, stream.substr(cut)));
        ASSERT_EQ(each.messages.size(), 4u) << cut;
        EXPECT_EQ(each.messages[0], "hello");
        EXPECT_EQ(each.messages[1], "");
        EXPECT_EQ(each.messages[2].size(), 20000u);
        EXPECT_EQ(each.messages[3], "hi");
    }
    for (char byte : stream) ASSERT_TRUE(c.feed(a, std::string(1, byte)));
    EXPECT_EQ(c.messages.size(), 4u);
    EXPECT_EQ(a.buffered(), 0u);
}

TEST(FrameAssembler, RefusesLengthsAboveTheCapOrWithTheTopBit) {
    struct Case {
        std::string prefix;
    } cases[] = {{std::string("\x80\x00\x00\x00", 4)}, {std::string("\xFF\xFF\xFF\xFF", 4)},
                 {std::string("\x00\x00\x10\x01", 4)}};
    for (const auto& c : cases) {
        // With this cap the third prefix, 0x1001 = 4097, is one byte too many; 4096 itself is
        // accepted further down.
        FrameAssembler a(4096);
        Collector col;
        EXPECT_TRUE(col.feed(a, frame("ok")));
        EXPECT_FALSE(col.feed(a, c.prefix + "data"));
        EXPECT_FALSE(col.feed(a, frame("after")));  // nothing more from this connection
        EXPECT_EQ(col.messages, std::vector<std::string>{"ok"});
    }
    FrameAssembler atCap(4096);
    Collector col;
    EXPECT_TRUE(col.feed(atCap, frame(std::string(4096, 'c'))));
    EXPECT_EQ(col.messages.size(), 1u);
}
