#pragma once

// The framework's layer over the desktop: bundle identity, per-user folders, helper processes,
// notifications, user defaults, window stacking, disk space, random numbers. Static functions;
// the only state is the cached log folder. Widget functions run on the main thread.

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

class MacHelper
{
public:
    static QString getBundleVersion();
    static QString getBundleName();
    static QString getExecutableName();
    static QString getCrashFolder();
    static QString getLogFolder();
    static QString getAppdataFolder();
    static void activeApp();
    static bool isOS13();
    static void postNotification(const QString& name, const QMap<QString, QString>& info);
    // Starts a helper program with a plain argument list (no shell) and returns at once.
    static void startNewProcess(const QString& program, const QStringList& arguments);
    // The transcoder program as the install layout has it (HelperPrograms; empty when missing), and
    // its launch for one recording: the record name, the record folder (sent ending in "//"),
    // the interface language (1 English, 2 Chinese) and the log folder, texts in Base64.
    // Every launcher of the transcoder goes through here.
    static QString transcoderPath();
    static QStringList transcoderArguments(const QString& recordName, const QString& recordFolder, int language,
                                           const QString& logFolder);
    static void startTranscoder(const QString& recordName, const QString& recordFolder);
    static std::string base64_decode(const char* text);
    static int64_t getFreeSpace(const QString& path);
    static uint32_t randomNumber(uint32_t n);
    static QString uuid();
    static void bringWidgetToBottom(QWidget* widget);
    static void bringWidgetToTop(QWidget* widget);
    static void bringToolWidgetToTop(QWidget* widget);
    static void makeWidgetWithLayer(QWidget* widget);
    static void activeWidget(QWidget* widget);
    static void saveStorage(const QString& key, const QString& value);
    static QString getStorage(const QString& key);
    // The id every page that asks for the device is given: one random id of this installation,
    // the same for the pre-meeting, meeting and chat pages, never a hardware address.
    static QString installDeviceId();
    static void initAppLogger();
    static void logInfo(const QString& text);
    static void initMatrixMonitor();
    static bool isMChip();
    // Whether the camera background can be replaced here (the video layer's background
    // replacement is in); the application installs the check, false until it does.
    static bool canReplaceBackground();
    static void setBackgroundReplaceCheck(std::function<bool()> check);
};
