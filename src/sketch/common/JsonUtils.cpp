/*
 * Builds rapidjson trees step by step and converts them from and to text. The overloads that take
 * a C string as name end in one helper, which turns the target into an object, copies the key and
 * moves the value in. Memory comes from the allocator of the passed document, so that document has
 * to be the one the target belongs to and has to outlive it.
 */
#include "common/JsonUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/json/JsonDepth.h"

namespace Brush2 {
namespace {
void makeArray(JsonUtils::Value& v) {
    // A target of another type loses its content here, so a fresh null Value can be passed as it
    // is.
    if (!v.IsArray()) v.SetArray();
}
void makeObject(JsonUtils::Value& v) {
    if (!v.IsObject()) v.SetObject();
}
void addMember(JsonUtils::Value& target, const char* name, JsonUtils::Value& value, JsonUtils::Document& doc) {
    makeObject(target);
    // The key is copied, so name may be a temporary; null gives an empty key. AddMember does not
    // look for duplicates: adding a name twice keeps both members.
    JsonUtils::Value key(name ? name : "", doc.GetAllocator());
    target.AddMember(key, value, doc.GetAllocator());
}
}  // namespace

void JsonUtils::addArrayItem(Value& target, Value& item, Document& doc) {
    makeArray(target);
    target.PushBack(item, doc.GetAllocator());
}

void JsonUtils::addArrayItem(Value& target, int item, Document& doc) {
    makeArray(target);
    target.PushBack(item, doc.GetAllocator());
}

void JsonUtils::addObjectItem(Value& target, Value& name, Value& value, Document& doc) {
    makeObject(target);
    // Moves both name and value, leaving the caller's two Values null.
    target.AddMember(name, value, doc.GetAllocator());
}

void JsonUtils::addObjectItem(Value& target, const char* name, Value& value, Document& doc) {
    addMember(target, name, value, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, bool value, Document& doc) {
    Value v(value);
    addMember(target, name, v, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, int value, Document& doc) {
    Value v(value);
    addMember(target, name, v, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, float value, Document& doc) {
    // Widening keeps the float's exact value, so 0.1f prints as 0.10000000149011612.
    Value v(static_cast<double>(value));
    addMember(target, name, v, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, double value, Document& doc) {
    Value v(value);
    addMember(target, name, v, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, long long value, Document& doc) {
    // Where int64_t is long, a long long matches no Value constructor exactly and the call would
    // be ambiguous without the cast.
    Value v(static_cast<int64_t>(value));
    addMember(target, name, v, doc);
}

void JsonUtils::addObjectItem(Value& target, const char* name, char* value, Document& doc) {
    Value v(value ? value : "", doc.GetAllocator());
    addMember(target, name, v, doc);
}

// Text nested past the shared limit leaves doc null, as text that is not JSON does.
void JsonUtils::strToJson(const char* text, Document& doc) {
    const char* t = text ? text : "";
    if (!zuv::json::NestsWithin(t)) {
        doc.SetNull();
        return;
    }
    // The iterative parser keeps its state on a heap stack instead of recursing for each nesting
    // level.
    doc.Parse<rapidjson::kParseIterativeFlag>(t);
}

std::string JsonUtils::jsonToStr(Document& doc) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Brush2
