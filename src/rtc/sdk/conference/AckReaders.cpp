/*
 * Turns the server's acknowledgement lists into AckOutcome values, with the first element read as
 * a status and the second as its detail or result. The readers keep no state between calls and
 * report problems through the outcome and the log. They differ in what counts as success:
 * ReadEmitAck accepts "ok" and "success", the id and document readers accept only "ok", and
 * ReadControlAck accepts whatever is not "error" or "timeout". A status check moved from one
 * reader to another therefore changes behaviour.
 */
#include "AckReaders.h"

#include "SignalingMessageConversion.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/Exception.h"

namespace zuv::rtc::conference {

namespace {

// Returns a reference, either into the first element, which must outlive its use, or to the static
// empty string when the list is empty or that element is null. An empty status matches none of the
// words the readers compare against.
const std::string& statusOf(const sio::message::list& ack)
{
    static const std::string empty;
    return ack.empty() || !ack[0] ? empty : ack[0]->get_string();
}

// False for a null pointer as well as for another type, so a looked-up field can be tested in one
// step before it is read.
bool isString(const sio::message::ptr& m)
{
    return m && m->get_flag() == sio::message::flag_string;
}
bool isObject(const sio::message::ptr& m)
{
    return m && m->get_flag() == sio::message::flag_object;
}

// One row per control request: its log and failure texts, how many elements it needs, and which
// element it hands back. The rows with needsTwo set are exactly those with Entry1, and that
// pairing is what keeps ack[1] in range later.
struct ControlTexts {
    const char* unknownLog;
    const char* unknownFailure;
    // Starts with a space because it is appended to the status, as in "Server returns timeout
    // while CloseConference."
    const char* ending;
    const char* errorText;
    bool needsTwo;
    enum Result { Entry0, Entry1, None } result;
};

const ControlTexts& controlTexts(ControlRequest r)
{
    // Rows are found by the enumerator's number, so they must stay in the order of ControlRequest.
    // Record, for example, is 6 and takes the seventh row. The index is not checked, so a new
    // enumerator needs its row at the same position.
    static const ControlTexts table[] = {
        {"Received unknown message while sending conferenceinfo_message.",
         "GetConferenceInfo() Received unknown message from server.", " while GetConferenceInfo.",
         "GetConferenceInfo() Received error message from server.", true, ControlTexts::Entry1},
        {"Received unknown message while sending update_participant_message.",
         "updateParticipant() Received unknown message from server.", " while UpdateParticipant.",
         "UpdateParticipant() Received error message from server.", false, ControlTexts::Entry0},
        {"Received unknown message while sending drop_participant_message.",
         "DropPartitipant() Received unknown message from server.", " while DropPartitipant.",
         "DropPartitipant() Received error message from server.", false, ControlTexts::Entry0},
        {"Received unknown message while sending update_conference_message.",
         "UpdateConference() Received unknown message from server.", " while UpdateConference.",
         "UpdateConference() Received error message from server.", false, ControlTexts::Entry0},
        {"Received unknown message while sending participant_control_info.",
         "ParticipantControl() Received unknown message from server.", " while ParticipantControl.",
         "ParticipantControl() Received error message from server.", false, ControlTexts::Entry0},
        {"Received unknown message while sending CloseConference.",
         "CloseConference() Received unknown message from server.", " while CloseConference.",
         "CloseConference() Received error message from server.", false, ControlTexts::Entry0},
        {"Received unknown message while sending record_message.",
         "record_message() Received unknown message from server.", " while record_message.",
         "record_message() Received error message from server.", true, ControlTexts::Entry1},
        {"Received unknown message while sending unRecord_message.",
         "unRecord_message() Received unknown message from server.", " while unRecord_message.",
         "unRecord_message() Received error message from server.", false, ControlTexts::None},
    };
    return table[int(r)];
}

}  // namespace

AckOutcome ReadEmitAck(const sio::message::list& ack, bool with_text_result)
{
    if (ack.empty()) {
        ZUV_RTC_LOG(Error, "OnEmitAck: Received unknown message.");
        return AckOutcome::failure(base::kConferenceUnknown,
                                   "live_message() Received unknown message from server.");
    }
    if (!isString(ack[0])) {
        ZUV_RTC_LOG(Warning, "OnEmitAck: The first element of emit ack is not a string.");
        return AckOutcome::failure(base::kConferenceUnknown, "Received unknown message from server.");
    }
    const std::string& status = ack[0]->get_string();
    if (status == "success" || status == "ok") {
        // The size test comes before ack[1] is touched. A caller that asked for no text gets a
        // bare success even if the server sent a second element.
        if (!with_text_result || ack.size() < 2) return AckOutcome::success();
        Json::Value value = SioMessageToJsonValue(ack[1]);
        // A null value becomes empty text, so the caller can't tell it from a reply that had no
        // second element.
        return AckOutcome::success(value.isNull() ? std::string() : StyledJsonText(value));
    }
    ZUV_RTC_LOG(Warning, "OnEmitAck: Send message to MCU received negative ack.");
    // Starts from a general failure that the detail below can refine. With a missing, null or
    // otherwise typed detail, this text and code are what the caller gets.
    AckOutcome out = AckOutcome::failure(base::kConferenceUnknown, "Negative acknowledgment from server.");
    if (ack.size() > 1) {
        const auto& detail = ack[1];
        if (isObject(detail)) {
            // Text and code are replaced independently. With a text result, a detail of reason
            // "room full" and code 4001 yields both; without one, the text is still "room full"
            // but the code stays kConferenceUnknown. An integer beyond 32 bits, such as
            // 3000000000, is ignored, so the narrowing to int can't change the value.
            if (auto reason = detail->find("reason"); isString(reason)) out.text = reason->get_string();
            if (auto code = detail->find("code");
                with_text_result && code && code->get_flag() == sio::message::flag_integer &&
                code->get_int() >= INT32_MIN && code->get_int() <= INT32_MAX)
                out.code = int(code->get_int());
            ZUV_RTC_LOG(Warning,
                        "OnEmitAck: Detail negative ack message: " << out.text << ",code:" << out.code);
        } else if (isString(detail)) {
            out.text = detail->get_string();
            ZUV_RTC_LOG(Warning, "OnEmitAck: Detail negative ack message: " << out.text);
        }
    }
    return out;
}

AckOutcome ReadSessionIdAck(const sio::message::list& ack, const std::string& event)
{
    if (ack.size() < 2) {
        ZUV_RTC_LOG(Warning, "The element number of publish ack is wrong, need to be 2.");
        return AckOutcome::failure(base::kConferenceUnknown, "Received unkown message from server.");
    }
    if (!isString(ack[0])) {
        ZUV_RTC_LOG(Warning, "The first element of publish ack is not a string.");
        return AckOutcome::failure(base::kConferenceUnknown, "Received unkown message from server.");
    }
    const std::string& status = ack[0]->get_string();
    if (status == "ok") {
        // Yields the Nothing kind, neither success nor failure, when the second element is not an
        // object or the event is not one of these two. Callers have to handle that third kind.
        if (!isObject(ack[1]) || (event != "publish" && event != "subscribe")) return {};
        auto id = ack[1]->find("id");
        // A missing id, or one that is not a string, still counts as success, but with empty text.
        return AckOutcome::success(isString(id) ? id->get_string() : std::string());
    }
    // Only "error" with a string detail gets kConferenceServerError and the server's own words. An
    // "error" with any other detail falls through to the general failure below. The second element
    // is known to exist from the size check at the top.
    if (status == "error" && isString(ack[1]))
        return AckOutcome::failure(base::kConferenceServerError, ack[1]->get_string());
    return AckOutcome::failure(base::kConferenceUnknown, "Ack for initializing message is not expected.");
}

AckOutcome ReadUpdateIdAck(const sio::message::list& ack)
{
    ZUV_RTC_LOG(Info, "SendUpdateSubscribeInfo get message.");
    // No size check comes first here: an empty list gives an empty status, which ends at the last
    // return as a failure.
    const std::string& status = statusOf(ack);
    if (status == "ok") {
        // Without the object the caller would hear nothing at all.
        if (ack.size() < 2 || !isObject(ack[1]))
            return AckOutcome::failure(base::kConferenceUnknown, "Received unknown message from server.");
        ZUV_RTC_LOG(Info, "SendUpdateSubscribeInfo success.");
        auto id = ack[1]->find("id");
        return AckOutcome::success(isString(id) ? id->get_string() : std::string());
    }
    ZUV_RTC_LOG(Info, "SendUpdateSubscribeInfo fail.");
    // The size has to be tested again at this point, since a reply holding only a status also gets
    // here.
    if (status == "error" && ack.size() > 1 && isString(ack[1]))
        return AckOutcome::failure(base::kConferenceServerError, ack[1]->get_string());
    return AckOutcome::failure(base::kConferenceUnknown, "Ack for initializing message is not expected.");
}

AckOutcome ReadDocumentAck(const sio::message::list& ack, DocumentRequest request)
{
    const bool layouts = request == DocumentRequest::FreeLayouts;
    // Two elements are required even for a refusal, so a lone "error" is reported as an unknown
    // message and its status is never read.
    if (ack.size() < 2) {
        ZUV_RTC_LOG(Error, (layouts ? "Received unknown message while sending getFreeLayouts message."
                                    : "Received unknown message while sending getBlackboardSnap message."));
        return AckOutcome::failure(base::kConferenceUnknown,
                                   layouts ? "getFreeLayoutsMessage() Received unknown message from server."
                                           : "getBlackboardSnap() Received unknown message from server.");
    }
    const std::string& status = statusOf(ack);
    if (status != "ok") {
        ZUV_RTC_LOG(Error, "Server returns "
                               << status
                               << (layouts ? " while getFreeLayouts." : " while getBlackboardSnap."));
        // A refusal is a failure, with the server's reason when it gives one as text.
        if (layouts)
            return AckOutcome::failure(base::kConferenceUnknown,
                                       isString(ack[1]) && !ack[1]->get_string().empty()
                                           ? ack[1]->get_string()
                                           : "getFreeLayoutsMessage() Received error message from server.");
        // For a snapshot, the caller gets this fixed text whatever the server sent as second
        // element; the status itself goes only to the log.
        return AckOutcome::failure(base::kConferenceUnknown,
                                   "getBlackboardSnap() Received error message from server.");
    }
    return AckOutcome::success(StyledJsonText(SioMessageToJsonValue(ack[1])));
}

AckOutcome ReadControlAck(const sio::message::list& ack, ControlRequest request)
{
    const ControlTexts& t = controlTexts(request);
    // Runs before the status is read. A lone "error" thus gives the unknown-message text for
    // ConferenceInfo, which needs two elements, but the error text for DropParticipant, which
    // needs one.
    if (ack.empty() || (t.needsTwo && ack.size() < 2)) {
        ZUV_RTC_LOG(Error, t.unknownLog);
        return AckOutcome::failure(base::kConferenceUnknown, t.unknownFailure);
    }
    const std::string& status = statusOf(ack);
    // Any other status, even an empty one from a null first element, goes on to the success cases.
    if (status == "error" || status == "timeout") {
        ZUV_RTC_LOG(Error, "Server returns " << status << t.ending);
        // The one control request that passes on the server's detail. If the second element is not
        // a string the failure text is empty, and if there is none the fixed text below is used.
        if (request == ControlRequest::UpdateParticipant && ack.size() >= 2)
            return AckOutcome::failure(base::kConferenceUnknown,
                                       isString(ack[1]) ? ack[1]->get_string() : std::string());
        return AckOutcome::failure(base::kConferenceUnknown, t.errorText);
    }
    switch (t.result) {
        case ControlTexts::Entry0:
            // The message handed back is the status element itself, shared with the list and not
            // copied.
            return AckOutcome::success({}, ack[0]);
        case ControlTexts::Entry1:
            // In range because the rows with Entry1 also set needsTwo, so shorter lists were
            // turned away above.
            return AckOutcome::success({}, ack[1]);
        case ControlTexts::None:
            return AckOutcome::success();
    }
    // No row of the table leads here, as the three cases cover each result in it. A new Result
    // value without its own case would come back as Nothing.
    return {};
}

}  // namespace zuv::rtc::conference
