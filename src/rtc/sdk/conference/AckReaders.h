#pragma once

#include <string>

#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

// What an acknowledgement list means for the request that asked for it.
struct AckOutcome {
    enum Kind { Success, Failure, Nothing };
    Kind kind = Nothing;
    int code = 0;
    std::string text;           // failure message, or the text result of a success
    sio::message::ptr message;  // message result of a success

    static AckOutcome success(std::string text = {}, sio::message::ptr m = {})
    {
        return {Success, 0, std::move(text), std::move(m)};
    }
    static AckOutcome failure(int code, std::string text) { return {Failure, code, std::move(text), {}}; }
};

// The shared reading: only "ok" and "success" succeed. With a text result the second element,
// when present and not empty, comes back as styled JSON text; a negative reply's "code"
// then replaces 3003.
AckOutcome ReadEmitAck(const sio::message::list& ack, bool with_text_result);

// "publish"/"subscribe": the session id of an "ok" reply.
AckOutcome ReadSessionIdAck(const sio::message::list& ack, const std::string& event);
// "updateSubscribeInfo": the id of an "ok" reply.
AckOutcome ReadUpdateIdAck(const sio::message::list& ack);

enum class DocumentRequest { FreeLayouts, BlackboardSnap };
AckOutcome ReadDocumentAck(const sio::message::list& ack, DocumentRequest request);

// The conference-control requests that read their own replies: only "error" and "timeout" fail.
enum class ControlRequest {
    ConferenceInfo,
    UpdateParticipant,
    DropParticipant,
    UpdateConference,
    ParticipantControl,
    CloseConference,
    Record,
    UnRecord
};
AckOutcome ReadControlAck(const sio::message::list& ack, ControlRequest request);

}  // namespace zuv::rtc::conference
