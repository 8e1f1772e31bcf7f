// libFuzzer target: the socket.io / Engine.IO frame decoder and the JSON -> message
// conversion of the signaling layer. Build with clang (-fsanitize=fuzzer).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtc/sdk/conference/SignalingMessageConversion.h"
#include "rtc/sioclient/sio_json.h"
#include "rtc/sioclient/sio_packet.h"

// The results are thrown away: a run fails only by crashing, hanging or tripping a sanitizer. The
// input has no terminating null, so it travels as a view with its length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Whatever decodes must also encode, and that output is decoded again, so the encoder's own
    // text is exercised too. Packets without a message skip the JSON conversion.
    if (auto p = sio::packet::decode(text)) {
        const std::string again = p->encode();
        (void)sio::packet::decode(again);
        (void)p->describe(size);
        if (p->get_message()) (void)zuv::rtc::conference::SioMessageToJsonValue(p->get_message());
    }
    sio::message::ptr m;
    if (sio::json::parse(text, m)) {
        auto json = zuv::rtc::conference::SioMessageToJsonValue(m);
        (void)zuv::rtc::conference::JsonValueToSioMessage(json);
        (void)zuv::rtc::conference::SioArrayToJsonValue(m);
    }
    Json::Value value;
    if (zuv::rtc::conference::ParseJsonText(std::string(text), value))
        (void)zuv::rtc::conference::JsonValueToSioMessage(value);
    return 0;
}
