#pragma once

#include "platform/dispatch/SerialQueue.h"

#include <functional>
#include <string>
#include <vector>

namespace zuv::recorder {

// A stream reachable for key-frame requests: a local encoder (type 0) or a receive stream
// (type 1). The handle only identifies the stream; the request is what reaches it.
struct RecorderObserver {
    int type = 0;
    std::string stream_id;
    const void* handle = nullptr;
    std::function<void()> request_key_frame;
    platform::SerialQueue* task_queue = nullptr;  // the encoder's queue for type 0, or none
};

// Guarded by the video recorder's locks.
class RecorderObserverList {
public:
    int AddObserver(RecorderObserver observer);
    // The first entry with that handle; false when there is none.
    bool RemoveObserver(const void* handle, RecorderObserver* removed = nullptr);
    // The first entry with that id: an encoder's request is posted to its queue, a receive
    // stream's runs at once. Unknown ids do nothing.
    void AskForKeyFrame(const std::string& stream_id) const;

private:
    std::vector<RecorderObserver> m_entries;
};

}  // namespace zuv::recorder
