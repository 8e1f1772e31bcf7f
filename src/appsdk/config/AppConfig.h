#pragma once

// The meeting UI's configuration: per-user preferences in "MeetSettings.ini", the deployment
// settings "AppSettings.ini", the local and server JSON settings of the application's "config"
// folder, and the main-window background image in its three forms. Getters read the file on every
// call, setters write at once. Main thread; reached through Singleton<AppConfig>::instance().

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QSettings;

class AppConfig : public QObject
{
    Q_OBJECT

public:
    explicit AppConfig(QObject* parent = nullptr);
    ~AppConfig() override;

    int penWidth();
    int fontSize();
    QColor penColor();
    QColor fontColor();
    QColor backgroundColor();
    void setPenWidth(int width);
    void setFontSize(int size);
    void setPenColor(const QColor& color);
    void setFontColor(const QColor& color);
    bool needPromptWhenClear();
    void setPromptWhenClear(bool prompt);
    bool NoPromptWhenOtherRecording();
    void setNoPromptWhenOtherRecording(bool noPrompt);
    QString backgroundImage();
    void setBackgroundImage(QString path);
    QString loadBackgroundImage(QString path, bool allWhite);
    void HandleImageBlur();
    QString brushBackgroundImage();
    QString videoFilterParam();
    bool isVideoFilterEnabledWhenViewShare();
    void enableVideoFilterWhenViewShare(bool enable);
    int maxNumPerPageInGrid();
    void setMaxNumPerPageInGrid(int count);
    QString cameraBgImage();
    void setCameraBgImage(QString path);
    int playerVolumeSaved();
    void setPlayerVolume(int volume);
    bool isAvCallEnabled();
    bool isModuleEnabled(QString name);
    bool rightControlEnabled();
    int h5ToolsMaxCount();
    bool isNewFeature(QString name);
    void unflagNewFeature(QString name);
    void saveMainHwnd(unsigned long long handle);
    void saveLivePlayerHwnd(unsigned long long handle);
    // Whether the report of an earlier crash may be sent to the meeting server; off until the user
    // says so.
    bool crashReportUploadAllowed();
    void setCrashReportUploadAllowed(bool allowed);
    // Whether start-up asks about the report of an earlier crash; off once the user had the answer
    // remembered (then crashReportUploadAllowed is that answer).
    bool crashReportAsk();
    void setCrashReportAsk(bool ask);
    void setUseD3DRender(int value);
    bool useD3DRender();

    bool Init();
    bool InitServerSettings(QString environment);
    bool LoadSettingFile(const QString& path, QJsonObject& out);
    bool LoadServerSettingFile(const QString& path, QJsonObject& out);
    int GetIntValue(const QString& key);
    double GetDoubleValue(const QString& key);
    int GetServerIntValue(const QString& key);
    double GetServerDoubleValue(const QString& key);
    QString GetStringValue(const QString& key);
    QString GetServerStringValue(const QString& key);
    QString GetAppVersion();

    const QImage& mainImage() const { return mainImageValue; }
    const QImage& blurredMainImage() const { return blurredMainImageValue; }
    const QImage& overlayImage() const { return overlayImageValue; }
    bool mainImageAllWhite() const { return mainImageAllWhiteValue; }

    // Where the files are (tests point them elsewhere before first use).
    static void setLocations(const QString& meetSettingsFolder, const QString& applicationFolder);
    // The environment name of the conference manager, used when InitServerSettings gets none.
    static void setDefaultEnvironment(const QString& name);

    static constexpr int kMaxPathLength = 512;

private:
    static bool isAllWhite(const QString& path);
    QString configFolder() const;

    QJsonObject localSettings;
    QJsonObject serverSettings;
    QSettings* meetSettings;
    QSettings* appSettings;
    int h5ToolsMax;
    QImage mainImageValue;
    bool mainImageAllWhiteValue = false;
    QImage blurredMainImageValue;
    QImage overlayImageValue;
};
