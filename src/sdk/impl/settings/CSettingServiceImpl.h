#pragma once

#include <zuvsdk/ISettingService.h>

#include <QString>

#include <memory>
#include <string>

namespace ZUVSDK {

class AudioSettingContext;
class VideoSettingContext;
class RecordingSettingContext;
class ParticipantSettingContext;
class CAccessibilitySettingContext;
class CGeneralSettingContext;
class ChatSettingContext;

// The setting service: owns the seven setting contexts and keeps the user's choices in
// "MeetSettings.ini". Runs on the caller's thread; loadConfig on the thread that initialises the
// workflow, saveConfig on the one that shuts it down.
class CSettingServiceImpl : public ISettingServiceExt {
public:
    CSettingServiceImpl();
    ~CSettingServiceImpl() override;

    SDKError showSettingDlg(tagShowSettingDlgParam& param) override;
    SDKError hideSettingDlg() override;
    IGeneralSettingContext* getGeneralSettings() override;
    IParticipantSettingContext* getParticipantSettings() override;
    IAudioSettingContext* getAudioSettings() override;
    IVideoSettingContext* getVideoSettings() override;
    IRecordingSettingContext* getRecordingSettings() override;
    IAccessibilitySettingContext* getAccessibilitySettings() override;
    IChatSettingContext* getChatSettings() override;
    std::wstring getCameraSelected() override;
    std::wstring getRecordSelected() override;
    std::wstring getPlaybackSelected() override;
    void setDefaultResolution(int resolution) override;
    void saveConfig() override;
    void loadConfig() override;
    void onInit() override;

    // The file loadConfig read (empty before the first load).
    std::string configFilePath() const { return m_configPath; }

    // The text rules of the settings file.
    static bool readFlag(const QString& text);
    static int readInt32(const QString& text);
    // True when the cleaned path lies inside one of the allowed folders.
    static bool isInsideRoot(const QString& path, const QStringList& roots);

private:
    std::unique_ptr<VideoSettingContext> m_video;
    std::unique_ptr<AudioSettingContext> m_audio;
    std::unique_ptr<RecordingSettingContext> m_recording;
    std::unique_ptr<ParticipantSettingContext> m_participant;
    std::unique_ptr<CAccessibilitySettingContext> m_accessibility;
    std::unique_ptr<CGeneralSettingContext> m_general;
    std::unique_ptr<ChatSettingContext> m_chat;
    std::string m_configPath;
};

}  // namespace ZUVSDK
