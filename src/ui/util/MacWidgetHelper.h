#pragma once

#include <QSize>
#include <QString>

#include <functional>

#include <cstdint>

class QLayout;
class QListWidget;
class QListWidgetItem;
class QWidget;

// What the native menu manager and the active-speaker window install to be reached from here.
struct NativeWindowHandlers {
    std::function<void()> participantNumberChanged;
    std::function<void()> muteLocalVideo;
    std::function<void(const QString& deviceId, bool active)> externalVideoCaptureStateChanged;
    std::function<void(QWidget* view)> showVoiceActiveWindow;
    std::function<void()> hideVoiceActiveWindow;
    std::function<void(const QString& name)> updateSpeakerContent;
};

// Window-system bridge of the UI widgets (X11 through Qt): stays-on-top, fixed aspect ratio,
// native window numbers, and the notifications for the native parts. Main thread.
class MacWidgetHelper {
public:
    static void putItOnScreenTop(QWidget* widget);
    static void makeMainWindowFixedRatio(QWidget* widget);
    // The aspect ratio makeMainWindowFixedRatio keeps for a frame height H and content height C.
    static QSize fixedRatioFor(int frameHeight, int contentHeight);
    static intptr_t getWidgetId(QWidget* widget);
    // Later on the main queue, calls the handler the active-speaker window installed (if any).
    static void notifyParticipantNumberChanged();
    static void setParticipantNumberChangedHandler(std::function<void()> handler);
    static void setNativeWindowHandlers(NativeWindowHandlers handlers);
    // What is installed now, so one installer can add its own without dropping another's.
    static NativeWindowHandlers nativeWindowHandlers();
    static void muteLocalVideo();
    static void notifyExternalVideoCaptureStateChanged(const QString& deviceId, int state);
    static void enterFloatModeView(QWidget* widget);
    static void hideVOAView();
    static void updateSpeakerName(const QString& name);
    // A left-button release at (0, 0) delivered to the widget, as if the user had let go.
    static void mockMouseRelease(QWidget* widget);
    static QString quitWhenSystemSleepHint();
    static void postShouldStartRTCNotification();
    static void postShouldStopRTCNotification();
};

void ClearListItems(QListWidget* list);
void ClearLayout(QLayout* layout);
QListWidgetItem* TakeListItem(QListWidget* list, int row);
void DeleteListItem(QListWidget* list, QListWidgetItem* item);
