#pragma once

// Keyboard noise in the capture stream: a frame in which a key went down and which the voice
// detector takes for voice carries typing noise, not speech.

namespace zuv::audio {

class TypingDetection {
public:
    bool Process(bool key_pressed, bool voice)
    {
        detected_ = key_pressed && voice;
        return detected_;
    }
    bool detected() const { return detected_; }

private:
    bool detected_ = false;
};

}  // namespace zuv::audio
