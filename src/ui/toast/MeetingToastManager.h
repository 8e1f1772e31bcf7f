#pragma once

// The one place through which the meeting UI shows its notices: which toast window to make or
// reuse, where it goes, and how up to four common toasts share the screen. Installed as the
// `ToastManager` hub; main thread.

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <mutex>

#include "ToastWidgets.h"
#include "hubs/ToastManager.h"

class ToastRoad;

enum TOAST_TYPE {
    TOAST_COMMON = 0,
    TOAST_HAND_RAISED = 1,
    TOAST_HAND_LOWERED = 2,
    TOAST_EXIT_FULL_SCREEN = 3,
    TOAST_USER_JOINED = 4,
    TOAST_USER_LEFT = 5,
    TOAST_STANDALONE = 6,
    TOAST_SYNCING = 7,
};

class MeetingToastManager : public QObject, public ToastManager {
    Q_OBJECT
public:
    explicit MeetingToastManager(std::shared_ptr<ToastRoad> road = {});

    void setParent(QRect rect, QWidget* widget);
    void showToast(int type, const QString& text, QPoint point, int alignment) override;
    void showToast(const QString& text, QWidget* widget, int icon, Qt::Alignment alignment) override;
    void showCommonToast(const QString& text, IconType icon);
    void showExitScreenToast() override;
    void closeExitScreenToast() override;
    void closeSyncingToast() override;
    void closeHandRaisingToast();
    void moveHandRaisingToast(QPoint) {}
    void showOpenPluginTip(const QString& id, const QString& icon, const QString& text, const QJsonObject& data);
    void removeOpenPluginTip(const QString& id);
    void closeOpenPluginTip();
    // The shown tip and those queued behind it, gone for good: their tools went with their session.
    void dropOpenPluginTips();
    void topmostOpenPluginTip() {}
    void setToastPos(QWidget* toast, QWidget* reference);

    // Views for the neighbours and the tests.
    CommonToastWidget* commonToast(int slot) const { return m_slots.value(slot); }
    RaiseHandToastWidget* raiseHandToast() const { return m_raiseHand; }
    CommonToastWidget* syncingToast() const { return m_syncing; }
    ExitScreenToastWidget* exitScreenToast() const { return m_exitScreen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect referenceRect(bool available) const;
    int centredX(const QRect& r, int w) const;
    // Each placement from the reference rectangle as it is now; run again when the reference
    // window moves or resizes, so that a toast shown while the window manager was still placing
    // the window (or while the user drags it) stays over it.
    void placeOnTopLine(QWidget* toast);
    void placeCommon(int slot);
    void placePluginTip();
    void placeExitScreen();
    void placeAll();

    std::shared_ptr<ToastRoad> m_road;
    QWidget* m_reference = nullptr;
    QPointer<CommonToastWidget> m_pluginTip;
    QPointer<CommonToastWidget> m_syncing;
    QPointer<RaiseHandToastWidget> m_raiseHand;
    QPointer<ExitScreenToastWidget> m_exitScreen;
    std::mutex m_slotLock;
    QMap<int, QPointer<CommonToastWidget>> m_slots;
    QList<QPointer<CommonToastWidget>> m_standalone;
};

// Puts the process-wide toast manager behind the `ToastManager` hub.
MeetingToastManager* installToastManager();
