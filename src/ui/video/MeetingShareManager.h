#pragma once

// The local user's own screen share on the meeting window's side: the source dialog after the
// permission and right checks, the start of the chosen screen or window, the frame around the
// shared area and the native share toolbar panel while it runs (the widget toolbar is only placed
// and relays the meeting's state to the panel), the float window in the active-speaker panel, and
// their paused state and member count. The share widgets come from the share layer through
// `setShareWidgetMakers` and are driven by their slots; without a source dialog the first screen
// is shared. A member of the left panel.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <functional>
#include <memory>

#include "AppData.h"
#include "LeftPanelViewPrivate.h"

class ShareRoad {
public:
    virtual ~ShareRoad() = default;
    virtual bool hasPermission() = 0;
    virtual bool canStartShare() = 0;
    virtual bool isSelfSharing() = 0;
    virtual bool isShowGreenBorderWhenShare() = 0;
    virtual void startMonitorShare(int index, const QString& name) = 0;
    virtual void startAppShare(quint64 window) = 0;
    virtual void stopShare() = 0;
    virtual void blockWindowFromScreenShare(QWidget* widget) = 0;
    virtual void leaveFullScreen() = 0;
    virtual QRect primaryAvailableGeometry() = 0;
    virtual void log(int level, const QString& text) = 0;
};

std::shared_ptr<ShareRoad> makeDefaultShareRoad();

struct ShareWidgetMakers {
    std::function<QWidget*()> toolbar;
    std::function<QWidget*()> frame;
    std::function<QWidget*(QWidget* parent)> selectDialog;
};

void setShareWidgetMakers(ShareWidgetMakers makers);

class MeetingShareManager : public QObject {
    Q_OBJECT
public:
    explicit MeetingShareManager(std::shared_ptr<ShareRoad> road = {});
    ~MeetingShareManager() override;

    void init(QWidget* parent, LeftPanelViewPrivate* d);
    void showShareSelectUI();
    void closeShareSelectUI();
    void showShareFrameWindow();
    void closeShareFrameWindow();
    void blockWindowFromScreenShare();
    void calcShareToolbarPos(const ShareSourceInfo& info);
    void onShareStatusChanged(int status);
    void changePauseStatus(bool paused);
    void onUserCountChanged();
    void onUserRoleChanged(const QString& role);
    void onMeetingEnded();
    void onMeetingModeChanged(int mode);
    void startAnnotate(int type);
    void stopAnnotate();

public slots:
    // The source dialog stored the chosen source and closed.
    void onSelfShareStarted();
    void onHandleProcessFinish(int exitCode, QProcess::ExitStatus status);
    void onHanleProcessError(QProcess::ProcessError error);
    void onReadyReadFromClient();

private:
    // The computer's sound the user ticked for the share: the toolbar's button and the capture.
    void startComputerSound();
    QWidget* toolbar() const { return m_d ? m_d->m_pShareToolbar.data() : nullptr; }
    QWidget* frame() const { return m_d ? m_d->m_pShareFrame.data() : nullptr; }
    QWidget* dialog() const { return m_d ? m_d->m_pShareSelectDialog.data() : nullptr; }

    std::shared_ptr<ShareRoad> m_road;
    LeftPanelViewPrivate* m_d = nullptr;
    QPointer<QProcess> m_annotation;
    // The source of the own share that runs (type -1 while none): a pick refused while sharing goes
    // back to it.
    ShareSourceInfo m_running;
    // Whether the running share is paused: a window switched to keeps the pause.
    bool m_paused = false;
    // The parentless windows this manager made; deleted with it.
    QPointer<QWidget> m_madeToolbar;
    QPointer<QWidget> m_madeFrame;
};
