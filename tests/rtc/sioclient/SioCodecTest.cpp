/*
 * Checks the text codecs and address helpers of the Socket.IO client against literal inputs and
 * expected outputs, without a network. JSON text is the base, packet frames carry it as their
 * body, and the last tests cover the handshake address, its query encoding and the reconnect
 * delays.
 */
#include <gtest/gtest.h>

#include <limits>

#include "rtc/sioclient/internal/sio_client_impl.h"
#include "rtc/sioclient/sio_json.h"
#include "rtc/sioclient/sio_packet.h"

namespace {

TEST(SioJson, KeepsIntegersExactAndRefusesMalformedText)
{
    struct Row {
        const char* text;
        bool ok;
        const char* written;  // write(parse(text))
    };
    const Row rows[] = {
        {"9007199254740993", true, "9007199254740993"},  // 2^53 + 1 stays exact
        {"-9223372036854775808", true, "-9223372036854775808"},
        {"9223372036854775808", true, "9.2233720368547758e+18"},  // beyond 64 bits: a double
        {"1.5", true, "1.5"},
        {"1e2", true, "100"},
        {"[1,null,true,\"x\"]", true, "[1,null,true,\"x\"]"},
        {"{\"b\":1,\"a\":{}}", true, "{\"a\":{},\"b\":1}"},
        {"\"\\u00e9\\ud83d\\ude00\\n\"", true, "\"\xc3\xa9\xf0\x9f\x98\x80\\n\""},
        {"\"\\ud83d\"", false, ""},  // lone surrogate
        {"[1,]", false, ""},
        {"{\"a\" 1}", false, ""},
        {"01", false, ""},
        {"[1] x", false, ""},
        {"\"tab\tinside\"", false, ""},
        {"", false, ""},
    };
    for (const auto& row : rows) {
        sio::message::ptr m;
        std::string error;
        EXPECT_EQ(sio::json::parse(row.text, m, &error), row.ok) << row.text;
        if (row.ok)
            EXPECT_EQ(sio::json::write(m), row.written) << row.text;
        else
            EXPECT_FALSE(error.empty()) << row.text;
    }
}

TEST(SioJson, RefusesNestingBeyondTheLimit)
{
    sio::message::ptr m;
    EXPECT_TRUE(sio::json::parse(std::string(100, '[') + std::string(100, ']'), m));
    // This text is unclosed too, so it could be refused for that alone; the point is that parse
    // returns at all instead of recursing 100000 levels and exhausting the stack.
    EXPECT_FALSE(sio::json::parse(std::string(100000, '['), m));
}

TEST(SioPacket, DecodesEngineIoAndSocketIoFrames)
{
    struct Row {
        const char* frame;
        bool ok;
        sio::packet::frame_type frame_type;
        sio::packet::type type;
        const char* nsp;
        int id;
    };
    using F = sio::packet::frame_type;
    using T = sio::packet::type;
    // A frame is an engine digit, then for messages a packet digit, an optional namespace, an
    // optional id and the JSON body: 4212["p2p"] reads as message 4, event 2, id 12. A comma parts
    // the namespace from what follows. When left out, the namespace is / and the id -1.
    const Row rows[] = {
        {"0{\"sid\":\"s\",\"pingInterval\":300}", true, F::open, T::undetermined, "/", -1},
        {"1", true, F::close, T::undetermined, "/", -1},
        {"2", true, F::ping, T::undetermined, "/", -1},
        {"40{\"sid\":\"x\"}", true, F::message, T::connect, "/", -1},
        {"42[\"stream\",{\"id\":\"a\"}]", true, F::message, T::event, "/", -1},
        {"4212[\"p2p\"]", true, F::message, T::event, "/", 12},
        {"43/chat,7[\"ok\",{}]", true, F::message, T::ack, "/chat", 7},
        {"41/chat", true, F::message, T::disconnect, "/chat", -1},
        {"44{\"message\":\"no\"}", true, F::message, T::connect_error, "/", -1},
        {"", false, F::noop, T::undetermined, "", 0},
        {"9", false, F::noop, T::undetermined, "", 0},
        {"4", false, F::noop, T::undetermined, "", 0},
        {"47", false, F::noop, T::undetermined, "", 0},
        {"42{\"not\":\"a list\"}", false, F::noop, T::undetermined, "", 0},
        {"42[1]", false, F::noop, T::undetermined, "", 0},
        {"42[]", false, F::noop, T::undetermined, "", 0},
        {"43[\"ok\"]", false, F::noop, T::undetermined, "", 0},  // an answer needs its id
        {"4399999999999[\"ok\"]", false, F::noop, T::undetermined, "", 0},
        {"451-[\"blob\",{\"_placeholder\":true,\"num\":0}]", false, F::noop, T::undetermined, "", 0},
        {"42[\"x\",", false, F::noop, T::undetermined, "", 0},
    };
    for (const auto& row : rows) {
        auto p = sio::packet::decode(row.frame);
        ASSERT_EQ(p.has_value(), row.ok) << row.frame;
        if (!row.ok) continue;
        EXPECT_EQ(p->get_frame(), row.frame_type) << row.frame;
        // Packet type, namespace and id are compared for message frames only; the other frames
        // have no packet digit.
        if (row.frame_type != F::message) continue;
        EXPECT_EQ(p->get_type(), row.type) << row.frame;
        EXPECT_EQ(p->get_nsp(), row.nsp) << row.frame;
        EXPECT_EQ(p->get_pack_id(), row.id) << row.frame;
    }
}

TEST(SioPacket, EncodesWhatItDecodes)
{
    auto args = sio::array_message::create();
    args->get_vector().push_back(sio::string_message::create("login"));
    args->get_vector().push_back(sio::int_message::create(1));
    // Reads as message 4, event 2, id 3. The default namespace / is left out, while chat below
    // gains its slash and a comma.
    EXPECT_EQ(sio::packet(sio::packet::type::event, "/", args, 3).encode(), "423[\"login\",1]");
    EXPECT_EQ(sio::packet(sio::packet::type::event, "chat", args).encode(), "42/chat,[\"login\",1]");
    EXPECT_EQ(sio::packet(sio::packet::type::connect, "/").encode(), "40");
    EXPECT_EQ(sio::packet(sio::packet::frame_type::pong).encode(), "3");
}

TEST(SioPacket, DescriptionNamesTheEventButNeverTheBody)
{
    auto p = sio::packet::decode("425[\"login\",{\"token\":\"c2VjcmV0LXRva2Vu\"}]");
    ASSERT_TRUE(p);
    // The 40 is passed in and printed as given, not measured from the frame.
    const std::string text = p->describe(40);
    EXPECT_NE(text.find("event=login"), std::string::npos);
    EXPECT_NE(text.find("bytes=40"), std::string::npos);
    // Looks for the token's first characters only, so a shortened body would be caught as well.
    EXPECT_EQ(text.find("c2VjcmV0"), std::string::npos);
}

TEST(SioEngineUrl, BuildsTheWebSocketAddress)
{
    struct Row {
        const char* url;
        const char* query;
        const char* expected;
    };
    // The scheme picks the default port, 443 or 80, and each accepted address comes out as wss. A
    // query in the address is dropped; the second argument is appended as it is, so it must begin
    // with & and be encoded already. An empty result means refused: 99999, for one, is above the
    // highest port, 65535.
    const Row rows[] = {
        {"https://h", "&k=a%20b", "wss://h:443/socket.io/?EIO=4&transport=websocket&t=77&k=a%20b"},
        {"https://h:8443/", "", "wss://h:8443/socket.io/?EIO=4&transport=websocket&t=77"},
        {"http://h", "", "wss://h:80/socket.io/?EIO=4&transport=websocket&t=77"},
        {"wss://h/custom/", "", "wss://h:443/custom/?EIO=4&transport=websocket&t=77"},
        {"https://[::1]:9/", "", "wss://[::1]:9/socket.io/?EIO=4&transport=websocket&t=77"},
        {"https://h/?ignored=1", "", "wss://h:443/socket.io/?EIO=4&transport=websocket&t=77"},
        {"ftp://h", "", ""},
        {"https://", "", ""},
        {"https://h:99999", "", ""},
        {"h:443", "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sio::client_impl::websocket_url(row.url, row.query, 77), row.expected) << row.url;
}

TEST(SioEngineUrl, PercentEncodesEveryByteButLettersAndDigits)
{
    // Encoding goes byte by byte: the two UTF-8 bytes of one letter become %C3%A9, and - _ . are
    // encoded too.
    EXPECT_EQ(sio::client_impl::encode_query_string("a b=c\nZ9"), "a%20b%3Dc%0AZ9");
    EXPECT_EQ(sio::client_impl::encode_query_string("\xc3\xa9-_."), "%C3%A9%2D%5F%2E");
}

TEST(SioEngineReconnect, DelaysGrowByHalfUpToTheMaximum)
{
    // Each delay is the first one times 1.5^n, capped: 5000 * 1.5^4 is 25312.5, so the fifth is
    // already the maximum.
    const unsigned defaults[] = {5000, 7500, 11250, 16875, 25000, 25000};
    for (unsigned n = 0; n < 6; ++n)
        EXPECT_EQ(sio::client_impl::next_delay(n, 5000, 25000), defaults[n]) << n;
    const unsigned signaling[] = {2000, 3000, 4500, 6750, 10125};
    for (unsigned n = 0; n < 5; ++n)
        EXPECT_EQ(sio::client_impl::next_delay(n, 2000, 25000), signaling[n]) << n;
    // 1.5^1000 is far beyond any unsigned, so the cap has to apply before the value is converted.
    EXPECT_EQ(sio::client_impl::next_delay(1000, 2000, 25000), 25000u);
}

}  // namespace
