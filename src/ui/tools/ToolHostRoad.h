#pragma once

// What the tool panel reads of the meeting and asks of the rest of the program. The default road
// goes to the conference manager, the application data, the toasts, the menus and the page bridge;
// unit tests give their own. Main thread.

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

struct ToolHostRoad {
    std::function<bool()> isHost;
    std::function<int()> roomMode;           // 1 meeting, 2 class
    std::function<bool()> meetingPlugins;    // the server's "config_version" above 4
    std::function<bool()> toolBoxEnabled;
    std::function<bool()> inBreakoutRoom;
    std::function<bool()> inLiving;
    std::function<QString()> linkRequestBadge;  // the admission list's badge: empty when none waits
    std::function<void(int level, const QString& text)> log;
    std::function<void(const QString& code, const QString& message)> postErrorLog;

    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> contentWidget;  // parent of the embedded tool windows
    std::function<QWidget*()> sideTaskbar;    // the side task bar of the minimised windows, or null
    std::function<QString()> videoLayout;     // the camera windows' layer type: "grid" or "custom"

    // The tool configuration: the meeting's item configuration file, else the default one.
    std::function<QString()> itemConfigPath;
    std::function<QString()> language;
    std::function<QString()> environment;

    std::function<int()> h5MaxCount;
    std::function<bool(const QString& toolId)> isNewFeature;
    std::function<void(const QString& toolId)> unflagNewFeature;
    std::function<QString(const QString& url)> replaceUrl;
    std::function<QString()> meetingToolsServer, marketServer, cloudDriveServer, moxAppId;

    // A modal message box with OK (and Cancel); true when confirmed.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, bool withCancel)> ask;
    std::function<void(const QString& text)> toast;
    std::function<void(const QString& widgetId, const QString& icon, const QString& text, const QJsonObject& message)>
        showOpenTip;
    std::function<void(const QString& widgetId)> removeOpenTip;
    std::function<void()> closeOpenTip;
    std::function<void(const QString& event, const QString& id, const QString& component)> analytics;

    // The page bridge's dispatcher; true when the call was handled.
    std::function<bool(const QString& method, const QJsonObject& data, const QString& callbackId,
                       QPointer<QWidget> caller)>
        bridge;
    // Closes every web window opened by pages.
    std::function<void()> closeWebWindows;

    // Host services: the meeting's identity, participants and clock.
    std::function<QString()> meetingId, token;
    std::function<quint64()> tokenExpire;
    std::function<qint64()> serverTime, serverTick;
    std::function<QString()> selfUserId;
    std::function<bool(const QString& userId, QJsonObject& out)> participant;
    std::function<bool(const QJsonObject& request, QJsonArray& out)> participants;

    // The call invitation: the lock, the member limit, the register of users being called and the
    // invitation itself; answers to the selector page.
    std::function<bool()> meetingLocked, memberFull;
    std::function<void()> unlockMeeting;
    // The local user's id as the selector page and the invitation name users (the account's user
    // id), not the conference's user id.
    std::function<QString()> selfInviteeId;
    std::function<int()> participantCount, callingCount, maxMembers;
    std::function<bool(const QString& userId)> isCalling;
    std::function<void(const QString& userId, const QString& name, const QString& avatar)> addCalling;
    std::function<void(const QList<qint64>& userIds)> invite;
    // {"data": value}, and the error answer with an empty message.
    std::function<void(const QString& callbackId, QPointer<QWidget> page, bool value)> answerPage;
    std::function<void(const QString& callbackId, QPointer<QWidget> page)> refusePage;

    // The meeting main window's whiteboard: inserts a picture.
    std::function<void(const QString& path)> addBoardImage;
};

ToolHostRoad makeDefaultToolHostRoad();
