#pragma once

#include <json/json.h>

#include <string>
#include <string_view>

#include "platform/json/JsonDepth.h"

namespace zuv::json {

// The one parse of outside JSON text into jsoncpp values (server messages, tokens, pages,
// configuration, stored files). Answers false, with the reason in *error, for text that is not
// JSON, nests deeper than kMaxJsonDepth or makes the reader throw; no exception gets out and
// out is left null on failure. Comments are accepted and kept, trailing text after the value
// is ignored (jsoncpp's defaults).
bool ParseJson(std::string_view text, Json::Value& out, std::string* error = nullptr);

}  // namespace zuv::json
