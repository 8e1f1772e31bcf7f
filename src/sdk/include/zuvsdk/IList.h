#pragma once

namespace ZUVSDK {

// Read-only list handed across the SDK interfaces. Concrete lists add their own operations after item().
template <typename T>
class IList {
public:
    virtual ~IList() = default;
    virtual int count() = 0;
    virtual T item(int index) = 0;  // null when out of range
};

}  // namespace ZUVSDK
