#pragma once

namespace zuv::rtc {

// Connects the local recorder to the media it records: the audio transport's processed
// microphone and played-out mix, the audio device's stop notices, and the WebRTC layer's
// video taps of every sender and receiver. Once per process; later calls do nothing.
void InstallRecorderFeeds();

}  // namespace zuv::rtc
