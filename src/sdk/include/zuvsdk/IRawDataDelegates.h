#pragma once

namespace ZUVSDK {

// Statistics records; begin() is called before reading, end() once the report was handed on.
class IAudioStats {
public:
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual const wchar_t* getUserId() = 0;
    virtual int getBitrate() = 0;
    virtual int getLevel() = 0;     // 0 to 32767
    virtual int getLossRate() = 0;  // hundredths of a per cent
    virtual int getRtt() = 0;
    virtual float getFrozenRate() = 0;

protected:
    ~IAudioStats() = default;
};

class IVideoStats {
public:
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual const wchar_t* getUserId() = 0;
    virtual const wchar_t* getDeviceId() = 0;
    virtual int getSourceType() = 0;  // 2 screen share, else camera
    virtual int getBitrate() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual int getFrameRate() = 0;
    virtual int getLossRate() = 0;
    virtual int getRtt() = 0;
    virtual float getFrozenRate() = 0;
    virtual int getSendBandwidth() = 0;

protected:
    ~IVideoStats() = default;
};

class ISDKVideoRawDataDelegate {
public:
    virtual void onVideoStatsReceived(IVideoStats* stats) = 0;

protected:
    ~ISDKVideoRawDataDelegate() = default;
};

class ISDKAudioRawDataDelegate {
public:
    virtual void onAudioStatsReceived(IAudioStats* stats) = 0;

protected:
    ~ISDKAudioRawDataDelegate() = default;
};

}  // namespace ZUVSDK
