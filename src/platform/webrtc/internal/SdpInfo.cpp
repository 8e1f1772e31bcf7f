/*
 * Reads session descriptions into per-section records, picks the codec to use from them, and edits
 * the RED lines of audio sections. parseSdp lets GStreamer split the text and copies what is
 * needed into SdpInfo, which negotiatedCodec, redPayloadTypeFor and the answering half of
 * withRedFormatParameters then read. The two RED editors work on the text itself, section by
 * section, and write it back with CRLF line ends. Codec names are stored in upper case, so the
 * comparisons here are with upper-case names. The functions share no state.
 */
#include "SdpInfo.h"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace zuv::webrtc::internal {

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// can hold.
std::string upper(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reads a leading number and ignores what follows it: "12ab" gives 12, "ab" the fallback. Negative
// numbers come through, so callers check the range.
int toInt(const std::string& s, int fallback = -1)
{
    if (s.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) return fallback;
    return static_cast<int>(v);
}

}  // namespace

// Returns the first match, or null. The pointer leads into `media` and lasts only as long as that
// vector is left unchanged.
const SdpMediaInfo* SdpInfo::findMid(const std::string& mid) const
{
    for (const auto& m : media)
        if (m.mid == mid) return &m;
    return nullptr;
}

std::optional<SdpInfo> parseSdp(const std::string& sdp)
{
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new(&message) != GST_SDP_OK) return std::nullopt;
    // From here on the message is ours, so the failing exit has to free it as well as the normal
    // one.
    if (sdp.rfind("v=0", 0) != 0 ||
        gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), static_cast<guint>(sdp.size()),
                                     message) != GST_SDP_OK) {
        gst_sdp_message_free(message);
        return std::nullopt;
    }
    SdpInfo info;
    for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i) {
        const GstSDPMedia* media = gst_sdp_message_get_media(message, i);
        SdpMediaInfo m;
        m.index = static_cast<int>(i);
        const std::string kind = gst_sdp_media_get_media(media) ? gst_sdp_media_get_media(media) : "";
        // Whatever is neither audio nor video is taken as data.
        m.kind = kind == "audio" ? MediaKind::Audio : kind == "video" ? MediaKind::Video : MediaKind::Data;
        bool bundleOnly = false;
        std::map<int, SdpFormat> formats;
        // The map finds a format by its number when attributes refer to it; `order` keeps the
        // sequence of the m-line, which ranks the formats. For "111 63" the map alone would put 63
        // first.
        std::vector<int> order;
        for (guint f = 0; f < gst_sdp_media_formats_len(media); ++f) {
            // RTP carries 7 bits of payload type; another number cannot be sent.
            const int pt = toInt(gst_sdp_media_get_format(media, f));
            if (pt < 0 || pt > 127) continue;
            order.push_back(pt);
            formats[pt].payloadType = pt;
        }
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            const GstSDPAttribute* attr = gst_sdp_media_get_attribute(media, a);
            const std::string key = attr->key ? attr->key : "";
            const std::string value = attr->value ? attr->value : "";
            if (key == "mid") {
                m.mid = value;
            } else if (key == "bundle-only") {
                bundleOnly = true;
            } else if (key == "sendrecv") {
                m.direction = TransceiverDirection::SendRecv;
            } else if (key == "sendonly") {
                m.direction = TransceiverDirection::SendOnly;
            } else if (key == "recvonly") {
                m.direction = TransceiverDirection::RecvOnly;
            } else if (key == "inactive") {
                m.direction = TransceiverDirection::Inactive;
            } else if (key == "msid") {
                std::istringstream in(value);
                in >> m.streamId >> m.trackId;
            } else if (key == "ssrc") {
                std::istringstream in(value);
                std::uint32_t ssrc = 0;
                std::string rest;
                if (!(in >> ssrc)) continue;
                // An ssrc usually has several attribute lines, so its number is stored once.
                if (std::find(m.ssrcs.begin(), m.ssrcs.end(), ssrc) == m.ssrcs.end()) m.ssrcs.push_back(ssrc);
                std::getline(in, rest);
                const auto pos = rest.find("msid:");
                // Older form of the stream and track ids. A full a=msid line wins in either order:
                // an earlier one has filled streamId, a later one overwrites it.
                if (pos != std::string::npos && m.streamId.empty()) {
                    std::istringstream ms(rest.substr(pos + 5));
                    ms >> m.streamId >> m.trackId;
                }
            } else if (key == "rtpmap") {
                std::istringstream in(value);
                int pt = -1;
                std::string encoding;
                in >> pt >> encoding;
                // Attributes for a payload type that the m-line does not list are ignored.
                if (!formats.count(pt)) continue;
                auto& fmt = formats[pt];
                std::istringstream enc(encoding);
                std::string part;
                // "opus/48000/2" becomes OPUS, 48000 and 2; "VP8/90000" has no third part and
                // leaves channels as it was.
                std::getline(enc, part, '/');
                fmt.name = upper(part);
                if (std::getline(enc, part, '/')) fmt.clockRate = toInt(part, 0);
                if (std::getline(enc, part, '/')) fmt.channels = toInt(part, 0);
            } else if (key == "fmtp") {
                std::istringstream in(value);
                int pt = -1;
                in >> pt;
                if (!formats.count(pt)) continue;
                std::string params;
                std::getline(in, params);
                std::istringstream ps(params);
                std::string kv;
                while (std::getline(ps, kv, ';')) {
                    // "minptime=10; useinbandfec=1" has a space after the semicolon that must not
                    // become part of the key. A piece of spaces alone is erased whole.
                    kv.erase(0, kv.find_first_not_of(' '));
                    const auto eq = kv.find('=');
                    // A bare value (RED's "111/111") is kept under the empty name.
                    if (eq == std::string::npos) {
                        while (!kv.empty() && (kv.back() == ' ' || kv.back() == '\r')) kv.pop_back();
                        if (!kv.empty()) formats[pt].fmtp[""] = kv;
                        continue;
                    }
                    // Split at the first equals sign only, since base64 values may end in more of
                    // them.
                    formats[pt].fmtp[kv.substr(0, eq)] = kv.substr(eq + 1);
                }
            } else if (key == "rtcp-fb") {
                std::istringstream in(value);
                std::string pt, type, param;
                in >> pt >> type >> param;
                if (type == "nack" && param == "pli") {
                    if (pt == "*") {
                        // The star stands for every format of this section; they were all
                        // collected before the attributes are read.
                        for (auto& [k, f] : formats) f.nackPli = true;
                    } else if (formats.count(toInt(pt))) {
                        formats[toInt(pt)].nackPli = true;
                    }
                }
            } else if (key == "extmap") {
                std::istringstream in(value);
                // The id may carry a direction: "3/sendonly" gives 3. Text without a number gives
                // 0 and is left out.
                std::string idPart, uri;
                in >> idPart >> uri;
                // Header extension ids run from 1 to 255 (RFC 8285).
                const int id = toInt(idPart.substr(0, idPart.find('/')), 0);
                if (id > 0 && id <= 255) m.extensions[uri] = id;
            }
        }
        // Port 0 rejects an m-line, unless it rides on the bundle.
        m.rejected = gst_sdp_media_get_port(media) == 0 && !bundleOnly;
        // Copied only now, because the attributes above were still filling the entries.
        for (int pt : order) m.formats.push_back(formats[pt]);
        info.media.push_back(std::move(m));
    }
    // The media and attribute pointers belong to the message; all that is kept has been copied out
    // of them.
    gst_sdp_message_free(message);
    return info;
}

// Returns -1 when no RED format at 48000 Hz wraps this Opus type alone. With Opus on 111,
// "111/111" matches and "111/0" does not.
int redPayloadTypeFor(const SdpMediaInfo& media, int opusPayloadType)
{
    for (const auto& format : media.formats) {
        if (format.name != "RED" || format.clockRate != 48000) continue;
        auto it = format.fmtp.find("");
        if (it == format.fmtp.end() || it->second.empty()) continue;
        // Every block of the chain on the Opus payload type: "111/111".
        std::istringstream blocks(it->second);
        std::string block;
        bool ours = true;
        int count = 0;
        while (std::getline(blocks, block, '/')) {
            ++count;
            if (toInt(block, -1) != opusPayloadType) ours = false;
        }
        if (ours && count > 0) return format.payloadType;
    }
    return -1;
}

// The first usable format in m-line order wins. If there is none, the name keeps its initial value
// and only the kind and the extension ids are filled in.
NegotiatedCodec negotiatedCodec(const SdpMediaInfo& media)
{
    NegotiatedCodec codec;
    codec.kind = media.kind;
    for (const auto& format : media.formats) {
        const bool ours = (media.kind == MediaKind::Audio && format.name == "OPUS") ||
                          (media.kind == MediaKind::Video && (format.name == "VP8" || format.name == "H264"));
        if (!ours) continue;
        if (format.name == "H264") {
            auto it = format.fmtp.find("packetization-mode");
            // H.264 without this parameter means mode 0, so it is passed over as well. A list of
            // H264 in mode 0 followed by VP8 therefore gives VP8.
            if (it == format.fmtp.end() || it->second != "1") continue;
        }
        codec.name = format.name;
        codec.payloadType = format.payloadType;
        codec.clockRate = format.clockRate;
        codec.channels = format.channels;
        codec.fmtp = format.fmtp;
        codec.nackPli = format.nackPli;
        break;
    }
    // Has to follow the loop, as RED is matched against the Opus payload type chosen there.
    if (codec.name == "OPUS") codec.redPayloadType = redPayloadTypeFor(media, codec.payloadType);
    if (auto it = media.extensions.find(kMidExtensionUri); it != media.extensions.end())
        codec.midExtensionId = it->second;
    if (auto it = media.extensions.find(kAudioLevelExtensionUri); it != media.extensions.end())
        codec.audioLevelExtensionId = it->second;
    return codec;
}

// Makes sure RED names the Opus blocks it carries, as in "a=fmtp:63 111/111". With answeredOffer
// given, it also adds the offer's RED to an audio section that has Opus but no RED.
std::string withRedFormatParameters(const std::string& sdp, const SdpInfo* answeredOffer)
{
    // Lines of the description, each without its line end.
    std::vector<std::string> lines;
    std::istringstream in(sdp);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // For "a=rtpmap:111 opus/48000/2" this returns 111 and sets the name to OPUS/48000/2. On other
    // lines the name stays empty and matches nothing.
    auto rtpmapOf = [](const std::string& line, std::string& name) {
        if (line.rfind("a=rtpmap:", 0) != 0) return -1;
        std::istringstream parts(line.substr(9));
        int pt = -1;
        std::string encoding;
        parts >> pt >> encoding;
        name = upper(encoding);
        return pt;
    };
    std::vector<std::string> out;
    std::size_t section = 0;
    // A section runs up to the next "m=" line; the first one is the session part before any media.
    while (section < lines.size()) {
        std::size_t end = section + 1;
        while (end < lines.size() && lines[end].rfind("m=", 0) != 0) ++end;
        int opus = -1, red = -1;
        std::size_t opusLine = 0, redLine = 0;
        bool redHasFmtp = false;
        std::string mid;
        const bool audio = lines[section].rfind("m=audio", 0) == 0;
        for (std::size_t i = section; audio && i < end; ++i) {
            std::string name;
            const int pt = rtpmapOf(lines[i], name);
            if (name == "OPUS/48000/2") {
                opus = pt;
                opusLine = i;
            }
            if (name == "RED/48000/2") {
                red = pt;
                redLine = i;
            }
            if (lines[i].rfind("a=mid:", 0) == 0) mid = lines[i].substr(6);
        }
        // The space after the number keeps type 6 from matching a line for 63.
        if (red >= 0)
            for (std::size_t i = section; i < end; ++i)
                if (lines[i].rfind("a=fmtp:" + std::to_string(red) + " ", 0) == 0) redHasFmtp = true;
        // An answer keeps the offer's RED for Opus, right after Opus.
        std::string redLines;
        if (answeredOffer && audio && opus >= 0 && red < 0) {
            // The offer's section is found by its mid, and its RED counts only if it wraps the
            // same Opus number as this answer.
            const SdpMediaInfo* offered = answeredOffer->findMid(mid);
            const int offeredRed = offered ? redPayloadTypeFor(*offered, opus) : -1;
            if (offeredRed >= 0) {
                std::istringstream m(lines[section]);
                std::string word, mline;
                for (int k = 0; m >> word; ++k) {
                    mline += (k ? " " : "") + word;
                    // The first three words are kind, port and protocol, so a port equal to the
                    // Opus number is not mistaken for it. With RED on 63, "111 0" becomes "111 63
                    // 0".
                    if (k >= 3 && word == std::to_string(opus)) mline += " " + std::to_string(offeredRed);
                }
                lines[section] = mline;
                red = offeredRed;
                redLines = "a=rtpmap:" + std::to_string(red) + " red/48000/2";
                // The new lines have no place of their own yet, so the copy below is made to
                // insert them at Opus's rtpmap.
                redLine = opusLine;
            }
        }
        for (std::size_t i = section; i < end; ++i) {
            out.push_back(lines[i]);
            // redLine is 0 when no RED was found, and that is also the session part's first index;
            // the test of red keeps it from matching there.
            if (i != redLine || red < 0 || opus < 0 || redHasFmtp) continue;
            if (!redLines.empty()) {
                // After Opus's own format parameters, if it has them.
                if (i + 1 < end && lines[i + 1].rfind("a=fmtp:" + std::to_string(opus) + " ", 0) == 0)
                    out.push_back(lines[++i]);
                // Opus's own fmtp line, if present, has just been copied and skipped, so it is not
                // written twice. The result is Opus's rtpmap and fmtp, then RED's rtpmap and fmtp.
                out.push_back(redLines);
            }
            out.push_back("a=fmtp:" + std::to_string(red) + " " + std::to_string(opus) + "/" + std::to_string(opus));
        }
        section = end;
    }
    std::string text;
    for (const auto& line : out) text += line + "\r\n";
    return text;
}

// Takes RED out of audio sections: its numbers leave the m-line, and its rtpmap, fmtp and rtcp-fb
// lines go. Other sections keep their lines, even if they use the same number.
std::string withoutRed(const std::string& sdp)
{
    std::vector<std::string> lines;
    std::istringstream in(sdp);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::string text;
    std::size_t section = 0;
    while (section < lines.size()) {
        std::size_t end = section + 1;
        while (end < lines.size() && lines[end].rfind("m=", 0) != 0) ++end;
        // Collected in a pass of its own, because the m-line that lists the numbers comes before
        // the rtpmap lines that say which are RED.
        std::vector<std::string> red;
        if (lines[section].rfind("m=audio", 0) == 0)
            for (std::size_t i = section; i < end; ++i) {
                if (lines[i].rfind("a=rtpmap:", 0) != 0) continue;
                std::istringstream parts(lines[i].substr(9));
                std::string pt, encoding;
                parts >> pt >> encoding;
                // The slash makes the whole name count, so a longer name that starts with RED is
                // left alone.
                if (upper(encoding).rfind("RED/", 0) == 0) red.push_back(pt);
            }
        auto isRed = [&](const std::string& pt) { return std::find(red.begin(), red.end(), pt) != red.end(); };
        for (std::size_t i = section; i < end; ++i) {
            std::string line = lines[i];
            if (i == section && !red.empty()) {
                std::istringstream m(line);
                std::string word;
                line.clear();
                for (int k = 0; m >> word; ++k)
                    if (k < 3 || !isRed(word)) line += (line.empty() ? "" : " ") + word;
            }
            bool drop = false;
            for (const char* prefix : {"a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"})
                if (line.rfind(prefix, 0) == 0) {
                    const std::size_t at = std::string(prefix).size();
                    // Takes the text between the prefix and the first space: "a=fmtp:63 111/111"
                    // gives 63. In "a=rtcp-fb:* nack" it is a star, which is no RED number, so the
                    // line stays.
                    drop = isRed(line.substr(at, line.find(' ', at) - at));
                }
            if (!drop) text += line + "\r\n";
        }
        section = end;
    }
    return text;
}

// Checks the shape only, with or without the leading "a=".
bool looksLikeCandidate(const std::string& candidate)
{
    std::string line = candidate;
    if (line.rfind("a=", 0) == 0) line = line.substr(2);
    if (line.rfind("candidate:", 0) != 0) return false;
    // A candidate is a single line; with a break inside it would read as several lines of a
    // description.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) return false;
    std::istringstream in(line.substr(10));
    std::string foundation, component, transport, priority, address, port, typ, type;
    in >> foundation >> component >> transport >> priority >> address >> port >> typ >> type;
    // The last of the eight fields is filled only if all before it were read. In "candidate:1 1
    // udp 100 ADDRESS 9 typ host" the port is 9 and the type is host.
    return !type.empty() && typ == "typ" && toInt(port, -1) >= 0 && toInt(port, -1) <= 65535;
}

}  // namespace zuv::webrtc::internal
