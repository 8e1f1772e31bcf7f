/*
 * Turns layout JSON into a RecordLayout and composes the regions' current frames onto one I420
 * canvas, building a drawtext option string per region on the way. Region geometry is held as
 * fractions of the canvas, so LayoutRegions works out pixel positions anew on each call. Label
 * text passes through escaping layers from the inside out: text expansion, option list, then
 * filter graph. Nothing is kept between calls; results go into the caller's layout, canvas and
 * regions.
 */
#include "VideoCompositor.h"

#include "platform/webrtc/WebRtcLog.h"

#include <json/json.h>
#include <libyuv.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/json/JsonText.h"

namespace zuv::recorder {

namespace {

// Accepts a number or a string that is a decimal number to its last character: "1280" gives 1280,
// while "12px", "" and "2147483648" are refused. On false, out keeps its old value.
bool ReadInt(const Json::Value& v, std::int32_t& out)
{
    if (v.isInt()) {
        out = v.asInt();
        return true;
    }
    if (v.isString()) {
        const std::string s = v.asString();
        // strtoll sets errno only on overflow and never clears it, so a stale ERANGE would refuse
        // a good number.
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    return false;
}

bool ReadDouble(const Json::Value& v, double& out)
{
    if (v.isNumeric()) {
        out = v.asDouble();
        return true;
    }
    if (v.isString()) {
        // Written for a machine: a point whatever the user's locale.
        const std::string s = v.asString();
        double d = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The whole string must be consumed: "0,5" stops at the comma and is refused instead of
        // being read as 0.
        if (s.empty() || error != std::errc() || end != s.data() + s.size()) return false;
        out = d;
        return true;
    }
    return false;
}

bool ReadString(const Json::Value& v, std::string& out)
{
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    if (v.isBool()) {
        out = v.asBool() ? "true" : "false";
        return true;
    }
    // Tested before isDouble, which in jsoncpp is also true for integers; large ids would
    // otherwise go through the stream below and lose digits to its six-digit default precision.
    if (v.isIntegral()) {
        // Values above the int64 range need asUInt64, since asInt64 throws for them.
        out = v.isUInt64() && !v.isInt64() ? std::to_string(v.asUInt64()) : std::to_string(v.asInt64());
        return true;
    }
    if (v.isDouble()) {
        std::ostringstream s;
        s << v.asDouble();
        out = s.str();
        return true;
    }
    return false;
}

}  // namespace

int ConvertJsonToLayout(RecordLayout* layout, const std::string& json_text)
{
    if (!layout) {
        ZUV_RTC_LOG(Error, "ConvertJsonToLayout: layout is null");
        return -1;
    }
    if (json_text.empty()) {
        ZUV_RTC_LOG(Error, "ConvertJsonToLayout: layout_info json is empty");
        return -1;
    }
    *layout = RecordLayout();
    Json::Value root;
    if (!zuv::json::ParseJson(json_text, root) || !root.isObject()) {
        ZUV_RTC_LOG(Error, "ConvertJsonToLayout: parse layout info failed");
        return -1;
    }
    // Presence is checked before root is indexed, because operator[] on a non-const value inserts
    // a null member for a missing key.
    for (const char* key : {"resolution_x", "resolution_y", "layout"}) {
        if (!root.isMember(key)) {
            ZUV_RTC_LOG(Error, "ConvertJsonToLayout: failed to get json value: " << key);
            return -1;
        }
    }
    if (!ReadInt(root["resolution_x"], layout->canvas_width)) {
        ZUV_RTC_LOG(Error, "ConvertJsonToLayout: failed to get json value: resolution_x");
        return -1;
    }
    if (!ReadInt(root["resolution_y"], layout->canvas_height)) {
        ZUV_RTC_LOG(Error, "ConvertJsonToLayout: failed to get json value: resolution_y");
        return -1;
    }
    const Json::Value& regions = root["layout"];
    // Anything but an array holds no regions (the generator always writes an array).
    if (!regions.isArray()) return 0;
    for (const Json::Value& item : regions) {
        RecordRegion r;
        // A region without a usable id or nickname ends the list but not the call: of A, B without
        // a nickname, and C, only A is kept and the result is 0. The isObject test comes first
        // because a plain value cannot be indexed by key.
        if (!item.isObject() || !ReadString(item["stream_id"], r.stream_id) ||
            !ReadString(item["nickname"], r.nickname)) {
            ZUV_RTC_LOG(Info, "ConvertJsonToLayout: read region ending");
            break;
        }
        const std::pair<const char*, double*> geometry[] = {
            {"left", &r.left}, {"top", &r.top}, {"width", &r.width}, {"height", &r.height}};
        for (const auto& [key, out] : geometry) {
            // Geometry is stricter than the names: one missing or unreadable number fails the
            // whole conversion, leaving the regions read so far in layout.
            if (!ReadDouble(item[key], *out)) {
                ZUV_RTC_LOG(Error, "ConvertJsonToLayout: failed to get json value: " << key);
                return -1;
            }
        }
        layout->regions.push_back(std::move(r));
    }
    return 0;
}

int SetBlack(CompBuffer* c)
{
    if (!c || !c->y || !c->u || !c->v) return -1;
    // Black in YUV is luma 0 with both chroma planes at their neutral middle, 128; zeroed chroma
    // would give green.
    return libyuv::I420Rect(c->y, c->stride_y, c->u, c->stride_u, c->v, c->stride_v, 0, 0,
                            static_cast<int>(c->width), static_cast<int>(c->height), 0, 128, 128);
}

namespace {

std::string Backslash(const std::string& in, const std::string& specials)
{
    std::string out;
    out.reserve(in.size() * 2);
    for (char ch : in) {
        if (specials.find(ch) != std::string::npos) out.push_back('\\');
        out.push_back(ch);
    }
    return out;
}

}  // namespace

std::string EscapeOptionValue(const std::string& value)
{
    // The option list reads "key=value:key=value" with backslash escapes and quotes; white
    // space is escaped too so that leading or trailing blanks are kept.
    return Backslash(value, "\\':= \t,;[]");
}

std::string EscapeDrawText(const std::string& nickname)
{
    // drawtext expands "%{...}" and takes "\" as its own escape.
    return EscapeOptionValue(Backslash(nickname, "\\%"));
}

std::string EscapeForGraph(const std::string& filter_args) { return Backslash(filter_args, "\\'[],;"); }

int LayoutRegions(CompBuffer* canvas, std::vector<RecordRegion>& regions)
{
    if (!canvas || !canvas->y || !canvas->u || !canvas->v) {
        ZUV_RTC_LOG(Error, "LayoutRegions: comp_buffer is null");
        return -1;
    }
    if (regions.empty()) {
        ZUV_RTC_LOG(Error, "LayoutRegions: regions are empty");
        return -1;
    }
    const int black = SetBlack(canvas);
    // A failed clear is only logged; the regions are still drawn over whatever the canvas held.
    if (black != 0) ZUV_RTC_LOG(Error, "LayoutRegions: set black failed: " << black);
    const std::uint32_t W = canvas->width, H = canvas->height;
    for (RecordRegion& r : regions) {
        if (!r.frame || !r.frame->y) {
            ZUV_RTC_LOG(Info, "LayoutRegions: skip region");
            continue;
        }
        // The fractions must not be negative, as the products are cut down to unsigned pixels.
        const std::uint32_t x = static_cast<std::uint32_t>(r.left * W);
        const std::uint32_t y = static_cast<std::uint32_t>(r.top * H);
        const std::uint32_t w0 = static_cast<std::uint32_t>(r.width * W);
        const std::uint32_t h0 = static_cast<std::uint32_t>(r.height * H);
        // Clips the tile at the right edge: with W 1280, left 0.75 and width 0.5, x is 960 and w0
        // is 640, so rw becomes 320. A tile starting outside gets 0 and is passed over below.
        const std::uint32_t rw = x + w0 <= W ? w0 : (x < W ? W - x : 0);
        const std::uint32_t rh = y + h0 <= H ? h0 : (y < H ? H - y : 0);

        std::string text;
        // The nickname "null" means no label, matching what WriteLayoutInfo stores for a blank
        // name; text then stays empty and clears an earlier label. For x 640, y 360 and rh 360,
        // the name Ann gives text=Ann:x=652:y=696.
        if (r.nickname != "null") {
            text = "text=" + EscapeDrawText(r.nickname) + ":x=" + std::to_string(x + 12u) +
                   ":y=" + std::to_string(static_cast<std::uint32_t>(y + rh - 24u));
        }
        if (text != r.drawtext) r.drawtext = text;

        const CompBuffer& f = *r.frame;
        // I420 chroma has half the resolution, so an odd last column or row is left out: 641
        // becomes 640. The zero test that follows also keeps the divisions below from dividing by
        // zero.
        std::uint32_t sw0 = f.width & ~1u, sh0 = f.height & ~1u;
        // A tile with nothing left after clipping, or an empty picture, is passed over:
        // one such region must not cost the whole picture.
        if (rw < 2 || rh < 2 || sw0 == 0 || sh0 == 0) {
            ZUV_RTC_LOG(Info, "LayoutRegions: skip empty region " << r.stream_id);
            continue;
        }
        // Fits the picture into the tile with its proportions kept, the products in 64 bits so
        // they cannot overflow. A 480x640 frame in a 640x360 tile gets sw = 360*480/640 = 270 and
        // sh = min(853, 360) = 360, leaving black bars of about 185 pixels at each side.
        std::uint32_t sw = std::min<std::uint32_t>(static_cast<std::uint64_t>(rh) * f.width / f.height, rw);
        std::uint32_t sh = std::min<std::uint32_t>(static_cast<std::uint64_t>(rw) * f.height / f.width, rh);
        std::uint32_t dx = x + (rw - sw) / 2, dy = y + (rh - sh) / 2;
        // Even offsets make dx/2 and dy/2 exact chroma positions. Everything is rounded down, so
        // the picture cannot grow past the right or bottom edge of its tile.
        dx &= ~1u;
        dy &= ~1u;
        sw &= ~1u;
        sh &= ~1u;
        // A very thin frame can shrink to nothing: 2x1000 in a tile 360 high gives sw 0.
        if (sw == 0 || sh == 0) continue;
        const int ret = libyuv::I420Scale(
            f.y, f.stride_y, f.u, f.stride_u, f.v, f.stride_v, static_cast<int>(sw0), static_cast<int>(sh0),
            canvas->y + static_cast<std::size_t>(dy) * canvas->stride_y + dx, canvas->stride_y,
            canvas->u + (static_cast<std::size_t>(dy / 2) * canvas->stride_u + dx / 2), canvas->stride_u,
            canvas->v + (static_cast<std::size_t>(dy / 2) * canvas->stride_v + dx / 2), canvas->stride_v,
            static_cast<int>(sw), static_cast<int>(sh), libyuv::kFilterBox);
        if (ret != 0) {
            ZUV_RTC_LOG(Error, "LayoutRegions: scale yuv failed: " << ret);
            // Made negative whatever sign libyuv returned. Regions before this one are already
            // drawn; those after it are left out.
            return -std::abs(ret);
        }
    }
    return 0;
}

}  // namespace zuv::recorder
