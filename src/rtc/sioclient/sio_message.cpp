#include "sio_message.h"

namespace sio {

namespace {
const std::string kEmptyString;
const std::shared_ptr<const std::string> kEmptyBinary;
const std::vector<message::ptr> kEmptyVector;
const std::map<std::string, message::ptr> kEmptyMap;
}  // namespace

const std::string& message::get_string() const
{
    return kEmptyString;
}
const std::shared_ptr<const std::string>& message::get_binary() const
{
    return kEmptyBinary;
}
const std::vector<message::ptr>& message::get_vector() const
{
    return kEmptyVector;
}
const std::map<std::string, message::ptr>& message::get_map() const
{
    return kEmptyMap;
}

// Writers of other kinds get a scratch container that is thrown away, never shared state.
std::vector<message::ptr>& message::get_vector()
{
    thread_local std::vector<ptr> scratch;
    scratch.clear();
    return scratch;
}

std::map<std::string, message::ptr>& message::get_map()
{
    thread_local std::map<std::string, ptr> scratch;
    scratch.clear();
    return scratch;
}

message::ptr message::find(const std::string& key) const
{
    const auto& map = static_cast<const message&>(*this).get_map();
    auto it = map.find(key);
    return it == map.end() ? ptr() : it->second;
}

message::ptr message::list::to_array_message() const
{
    auto array = std::make_shared<array_message>();
    for (const auto& m : m_values) array->push(m);
    return array;
}

}  // namespace sio
