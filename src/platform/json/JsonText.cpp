#include "platform/json/JsonText.h"

#include <exception>
#include <memory>

namespace zuv::json {

bool ParseJson(std::string_view text, Json::Value& out, std::string* error)
{
    out = Json::Value();
    std::string errors;
    bool ok = false;
    if (!NestsWithin(text)) {
        errors = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    } else {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = kMaxJsonDepth + 8;  // NestsWithin is the limit; this only backs it
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        try {
            ok = reader->parse(text.data(), text.data() + text.size(), &out, &errors);
        } catch (const std::exception& e) {
            // jsoncpp throws on its stack limit and on a few malformed numbers.
            errors = e.what();
            ok = false;
        }
        if (ok && !errors.empty()) ok = false;
    }
    if (!ok) {
        out = Json::Value();
        if (errors.empty()) errors = "not JSON";
    }
    if (error) *error = errors;
    return ok;
}

}  // namespace zuv::json
