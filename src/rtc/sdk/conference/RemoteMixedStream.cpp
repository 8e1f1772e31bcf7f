/*
 * Keeps a list of observers for a mixed stream and passes layout and active input changes on to
 * them, in the order they were added. One mutex guards the list and stays held during the
 * callbacks, so a slow observer delays both the others and any thread adding or removing one.
 */
#include "RemoteMixedStream.h"

#include <algorithm>

namespace zuv::rtc::conference {

RemoteMixedStream::RemoteMixedStream(std::string id, std::string origin, std::string viewport,
                                     base::SubscriptionCapabilities capabilities,
                                     base::PublicationSettings settings)
    : RemoteStream(std::move(id), std::move(origin), std::move(capabilities), std::move(settings)),
      viewport_(std::move(viewport))
{
}

RemoteMixedStream::~RemoteMixedStream() = default;

void RemoteMixedStream::AddObserver(RemoteMixedStreamObserver& observer)
{
    std::lock_guard lock(observers_mutex_);
    // The bare pointer is not owned; the observer must stay alive until it has been removed.
    observers_.push_back(&observer);
}

void RemoteMixedStream::RemoveObserver(RemoteMixedStreamObserver& observer)
{
    std::lock_guard lock(observers_mutex_);
    // Erases one entry, so an observer added twice needs two removals; an unknown one is ignored.
    auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it != observers_.end()) observers_.erase(it);
}

void RemoteMixedStream::OnVideoLayoutChanged()
{
    std::lock_guard lock(observers_mutex_);
    for (auto* observer : observers_) observer->OnVideoLayoutChanged();
}

void RemoteMixedStream::OnActiveInputChanged(const std::string& stream_id)
{
    std::lock_guard lock(observers_mutex_);
    for (auto* observer : observers_) observer->OnActiveInputChanged(stream_id);
}

}  // namespace zuv::rtc::conference
