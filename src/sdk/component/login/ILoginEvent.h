#pragma once

#include <string>

// Receiver of the login client's results.
class ILoginEvent {
public:
    virtual ~ILoginEvent() = default;
    virtual void onReturnLoginResult(bool ok, std::string message) = 0;
};
