/*
 * Pins down the Base64 pair: encoding yields padded standard text, and decoding takes some looser
 * forms but empties its output on failure.
 */
#include "util/Base64.h"

#include <gtest/gtest.h>

using zuv::sdkutil::base64Decode;
using zuv::sdkutil::base64Encode;

namespace {

TEST(Base64, KnownAnswers)
{
    // RFC 4648 section 10 vectors plus bytes outside ASCII.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
    };
    for (const auto& [plain, text] : rows) {
        EXPECT_EQ(base64Encode(plain), text);
        std::string back;
        EXPECT_TRUE(base64Decode(text, back)) << text;
        EXPECT_EQ(back, plain);
    }
}

TEST(Base64, DecodeToleratesMissingPaddingAndWhitespace)
{
    std::string out;
    EXPECT_TRUE(base64Decode("Zm9vYg", out));
    EXPECT_EQ(out, "foob");
    EXPECT_TRUE(base64Decode("Zm9v\r\nYmFy", out));
    EXPECT_EQ(out, "foobar");
}

TEST(Base64, DecodeRefusesMalformedText)
{
    // A lone character carries 6 bits, too few for a byte, which rules out "Z" and "Zm9vY". The
    // others have a foreign character, data after padding or excess padding.
    for (const char* text : {"Zm9v!", "Z", "Zm9vY", "Zg==Zg==", "Zg===", "Zm-v"}) {
        // Starts non-empty so that the clearing on failure can be seen.
        std::string out = "x";
        EXPECT_FALSE(base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
