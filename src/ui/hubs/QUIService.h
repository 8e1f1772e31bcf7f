/*
 * Carries user commands and UI state changes as signals, so the widget that was clicked need not
 * know who acts on the click. Senders reach the hub through the HubInstance slot and either call a
 * virtual method or emit a signal directly. Of the virtual methods, just the close-button one
 * emits by default.
 */
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include "HubInstance.h"

// The UI command hub. Installed by the chat and recording layer; main thread.
class QUIService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static QUIService* getInstance() { return HubInstance<QUIService>::get(); }
    static void setInstance(QUIService* hub) { HubInstance<QUIService>::set(hub); }

    // Pure virtual, so each concrete hub has to decide how a connected PC audio is announced;
    // SgnPCAudioConnected is not emitted from here.
    virtual void notifyPCAudioConnected() = 0;
    virtual void notifyCloseBtnClicked(QPoint pos, int value, bool flag)
    {
        // Directly connected slots run before this call returns. An override must emit the signal
        // or call this version, or the listeners of SgnClosedBtnClicked hear nothing.
        emit SgnClosedBtnClicked(pos, value, flag);
    }
    virtual void onHelpBtnClicked() {}
    // Does nothing by default, unlike its pure virtual counterpart for connecting: a hub that
    // skips the override compiles but sends no SgnPCAudioDisconnected from this call.
    virtual void notifyPCAudioDisconnected(bool) {}

signals:
    void SgnDisplayModeChanged(int mode);
    void inviteBtnClicked();
    void settingBtnClicked(int page);
    void startLiveBtnClicked();
    void startShareBtnClicked();
    void endMeetingBtnClicked();
    void meetingChatBtnClicked();
    void participantListBtnClicked();
    void showApplyJoinViewMenuClicked();
    void showGalleryBtnClicked(bool on);
    void videoAreaEnabledBtnClicked(bool on);
    void dualMonitorEnabledBtnClicked(bool on);
    void meetingDurationShownBtnClicked(bool on);
    void viewWhiteboardBtnClicked(bool on);
    void openAnnotationBtnClicked();
    void closeAnnotationBtnClicked();
    void sharePCSoundBtnClicked(bool on);
    void shareViewMiniBtnClicked();
    void frameDropEnabled(bool large, bool small);
    void liveButtonDisabled();
    void openNoteMenuClicked();
    void SgnModifyNickName(const QString& userId, const QString& name);
    void SgnMuteAll();
    void SgnUnMuteAll();
    void SgnAeroStatusChanged();
    void SgnMaxMemberPerPageChanged(int count);
    void SgnHandupBtnClicked();
    void SgnOpenPluginClicked(const QString& pluginId);
    void SgnPCAudioConnected();
    void SgnPCAudioDisconnected();
    void SgnUpdateShareInfo();
    void SgnMainDPIChanged(int dpi);
    void SgnShowMeetingDetails(QPoint pos, int x, int y);
    void SgnSkinImageChanged(const QString& image);
    void SgnTransparenceChanged(bool on);
    void SgnHandupTipVisibleChanged(bool visible);
    void SgnBottomBarVisible(bool visible);
    void SgnRedMarkUpdated();
    void SgnClosedBtnClicked(QPoint pos, int value, bool flag);
    void SgnExitOptionDlgClosed();
};
