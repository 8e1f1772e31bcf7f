/*
 * Decides by request name, and for "soac" by the payload's type, whether a pending request
 * survives a relogin.
 */
#include "ResendRules.h"

namespace zuv::rtc::conference {

bool IsResentAfterRelogin(const std::string& name, const sio::message::list& arguments)
{
    if (name == "publish" || name == "subscribe") return false;
    // A "soac" without exactly one object argument cannot be recognised as an offer, so it is
    // re-sent.
    if (name != "soac" || arguments.size() != 1 || !arguments[0]->is_object()) return true;
    auto signaling = arguments[0]->find("signaling");
    auto type = signaling && signaling->is_object() ? signaling->find("type") : nullptr;
    return !(type && type->is_string() && type->get_string() == "offer");
}

}  // namespace zuv::rtc::conference
