/*
 * Translates between wire text and packet objects. Encoding writes a frame digit and, for a
 * message, a type digit, an optional namespace ended by a comma, an optional id and the JSON
 * payload; decoding reads the same fields in the same order. Decoding also checks the shape of
 * events and acknowledgements before a packet is handed on. The manager joins both directions to
 * callbacks and keeps no state between frames.
 */
#include "sio_packet.h"

#include <limits>

#include "sio_json.h"

namespace sio {

packet::packet(frame_type frame, std::string data) : m_frame(frame), m_data(std::move(data)) {}

packet::packet(type t, std::string nsp, message::ptr payload, int id)
    : m_frame(frame_type::message),
      m_type(t),
      m_nsp(nsp.empty() ? "/" : std::move(nsp)),
      m_id(id),
      m_message(std::move(payload))
{
    // The empty case became "/" above, so front() has a character to read. A name such as "chat"
    // is stored as "/chat", because decode recognises a namespace by its leading slash.
    if (m_nsp.front() != '/') m_nsp.insert(m_nsp.begin(), '/');
}

std::string packet::encode() const
{
    std::string out(1, char('0' + int(m_frame)));
    if (m_frame != frame_type::message) {
        out += m_data;
        return out;
    }
    out += char('0' + int(m_type));
    // The root namespace is implied by its absence: an event with id 7 starts with 42/chat,7 in
    // "/chat" but with 427 in the root.
    if (m_nsp != "/") {
        out += m_nsp;
        out += ',';
    }
    if (m_id >= 0) out += std::to_string(m_id);
    if (m_message) json::write(m_message, out);
    return out;
}

std::optional<packet> packet::decode(std::string_view frame, std::string* error)
{
    auto refuse = [&](const char* why) -> std::optional<packet> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (frame.empty()) return refuse("empty frame");
    const char f = frame[0];
    if (f < '0' || f > '6') return refuse("unknown Engine.IO packet type");
    const auto ft = frame_type(f - '0');
    std::string_view rest = frame.substr(1);
    if (ft != frame_type::message) {
        packet p(ft, std::string(rest));
        if (ft == frame_type::open) {
            message::ptr handshake;
            std::string why;
            // An unreadable handshake does not refuse the frame: the message stays null, and the
            // raw text is still in the packet's data.
            if (json::parse(rest, handshake, &why)) p.m_message = handshake;
        }
        return p;
    }
    if (rest.empty()) return refuse("message without socket.io type");
    const char t = rest[0];
    if (t < '0' || t > '6') return refuse("unknown socket.io packet type");
    const auto st = type(t - '0');
    rest = rest.substr(1);
    if (st == type::binary_event || st == type::binary_ack) return refuse("binary packets are not supported");

    std::string nsp = "/";
    if (!rest.empty() && rest[0] == '/') {
        auto comma = rest.find(',');
        // A namespace runs to the first comma; without one the whole rest is the namespace.
        nsp = std::string(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    int id = -1;
    std::size_t digits = 0;
    long long value = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        value = value * 10 + (rest[digits] - '0');
        // Checked after each digit, so value stays far below the limit of long long however many
        // digits arrive. With a 32-bit int, 2147483648 is the first id refused.
        if (value > std::numeric_limits<int>::max()) return refuse("acknowledgement id too large");
        ++digits;
    }
    if (digits > 0) id = int(value);
    rest = rest.substr(digits);

    message::ptr payload;
    if (!rest.empty()) {
        std::string why;
        if (!json::parse(rest, payload, &why)) {
            if (error) *error = "bad JSON payload: " + why;
            return std::nullopt;
        }
    }
    // socket::on_message_packet reads the event name and the acknowledgement list without checking
    // their types again, so these shapes have to be settled here.
    switch (st) {
        case type::event:
            if (!payload || payload->get_flag() != message::flag_array || payload->get_vector().empty() ||
                payload->get_vector().front()->get_flag() != message::flag_string)
                return refuse("event without a name");
            break;
        case type::ack:
            if (id < 0) return refuse("acknowledgement without id");
            if (!payload || payload->get_flag() != message::flag_array)
                return refuse("acknowledgement without list");
            break;
        default:
            break;
    }
    packet p(st, nsp, payload, id);
    return p;
}

std::string packet::describe(std::size_t bytes) const
{
    std::string out = "packet=" + std::to_string(int(m_frame));
    if (m_frame == frame_type::message) {
        out += std::to_string(int(m_type));
        if (m_nsp != "/") out += " nsp=" + m_nsp;
        if (m_id >= 0) out += " id=" + std::to_string(m_id);
        if (m_type == type::event && m_message && !m_message->get_vector().empty())
            out += " event=" + m_message->get_vector().front()->get_string();
    }
    out += " bytes=" + std::to_string(bytes);
    return out;
}

bool packet_manager::put_payload(std::string_view frame, std::string* error)
{
    auto p = packet::decode(frame, error);
    if (!p) return false;
    // A well-formed frame counts as accepted even when no callback is set.
    if (m_decode) m_decode(*p);
    return true;
}

void packet_manager::encode(const packet& p)
{
    if (m_encode) m_encode(false, p.encode());
}

}  // namespace sio
