/*
 * Declares static helpers that fill a caller's rapidjson document and turn it into text or back.
 * They hold no state; the document passed last supplies the memory.
 */
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace Brush2 {

// Builds, parses and prints rapidjson documents; all allocation through the document's allocator.
class JsonUtils {
public:
    using Value = rapidjson::Value;
    using Document = rapidjson::Document;

    // Moves item into the array, so the caller's Value is null afterwards and cannot be added a
    // second time.
    static void addArrayItem(Value& target, Value& item, Document& doc);
    static void addArrayItem(Value& target, int item, Document& doc);
    static void addObjectItem(Value& target, Value& name, Value& value, Document& doc);
    static void addObjectItem(Value& target, const char* name, Value& value, Document& doc);
    static void addObjectItem(Value& target, const char* name, bool value, Document& doc);
    static void addObjectItem(Value& target, const char* name, int value, Document& doc);
    static void addObjectItem(Value& target, const char* name, float value, Document& doc);
    static void addObjectItem(Value& target, const char* name, double value, Document& doc);
    static void addObjectItem(Value& target, const char* name, long long value, Document& doc);
    // The text is copied into the document, so the caller may free it; null is stored as an empty
    // string.
    static void addObjectItem(Value& target, const char* name, char* value, Document& doc);
    static void strToJson(const char* text, Document& doc);
    static std::string jsonToStr(Document& doc);
};

}  // namespace Brush2
