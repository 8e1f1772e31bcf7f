#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sio_message.h"

namespace sio {

// One Engine.IO 4 packet, and the socket.io 5 packet it carries when it is a message.
class packet {
public:
    enum class frame_type { open = 0, close = 1, ping = 2, pong = 3, message = 4, upgrade = 5, noop = 6 };
    enum class type {
        connect = 0,
        disconnect = 1,
        event = 2,
        ack = 3,
        connect_error = 4,
        binary_event = 5,
        binary_ack = 6,
        undetermined = 0x10
    };

    // An Engine.IO packet without socket.io content (open, ping, pong, close).
    explicit packet(frame_type frame, std::string data = {});
    // A socket.io packet: event (id -1 when no acknowledgement is asked), ack, connect, disconnect.
    packet(type t, std::string nsp, message::ptr payload = {}, int id = -1);

    frame_type get_frame() const { return m_frame; }
    type get_type() const { return m_type; }
    const std::string& get_nsp() const { return m_nsp; }
    int get_pack_id() const { return m_id; }
    // Open: the handshake object. Event and ack: the argument array. Connect: the auth
    // or answer object. Connect error: the error object or text.
    const message::ptr& get_message() const { return m_message; }
    // Raw data of an Engine.IO packet (the handshake text of an open packet).
    const std::string& get_data() const { return m_data; }

    std::string encode() const;

    // Decodes one WebSocket text frame. Refuses malformed input with a reason; never throws.
    static std::optional<packet> decode(std::string_view frame, std::string* error = nullptr);

    // Short description for logs: packet kind, event name, size; never the body.
    std::string describe(std::size_t bytes) const;

private:
    frame_type m_frame = frame_type::noop;
    type m_type = type::undetermined;
    std::string m_nsp = "/";
    int m_id = -1;
    message::ptr m_message;
    std::string m_data;
};

// Codec front: decoded packets go to the decode callback, encoded text to the encode callback.
class packet_manager {
public:
    using decode_callback = std::function<void(const packet&)>;
    using encode_callback = std::function<void(bool binary, const std::string& payload)>;

    void set_decode_callback(decode_callback cb) { m_decode = std::move(cb); }
    void set_encode_callback(encode_callback cb) { m_encode = std::move(cb); }
    void reset() {}

    // Returns false (with the reason) when the frame is not a packet.
    bool put_payload(std::string_view frame, std::string* error = nullptr);
    void encode(const packet& p);

private:
    decode_callback m_decode;
    encode_callback m_encode;
};

}  // namespace sio
