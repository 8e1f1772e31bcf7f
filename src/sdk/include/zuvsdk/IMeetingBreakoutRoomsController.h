#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <cstdint>

namespace ZUVSDK {

class IMeetingParticipantsControllerExt;

// One breakout room. Rooms belong to their list.
class IBreakoutRoomData {
public:
    virtual int getBID() = 0;
    virtual const wchar_t* getCurrentBoName() = 0;
    virtual IList<const wchar_t*>* getAssginedUserList() = 0;

protected:
    ~IBreakoutRoomData() = default;
};

// The discussion's state, owned by the breakout-rooms controller.
class IBreakoutRoomsInfo {
public:
    virtual ~IBreakoutRoomsInfo() = default;
    virtual int getBID() = 0;
    virtual const wchar_t* getBreakoutRoomName() = 0;
    virtual IList<IBreakoutRoomData*>* GetBreakoutRoomList() = 0;
    virtual int getDistributionType() = 0;
    virtual bool canFreeChoice() = 0;
    virtual bool canGoMain() = 0;
    virtual int getAutoEndTime() = 0;
    virtual int getAutoEndDelay() = 0;
    virtual int getAutoGoMainTime() = 0;
    virtual bool needEndNotice() = 0;
    virtual BREAKOUT_ROOM_STATUS getDiscussionStatus() = 0;
    virtual int64_t getStartedTime() = 0;
    virtual const wchar_t* getBreakoutRoomsData() = 0;
};

class IMeetingBreakoutRoomsEvent {
public:
    virtual void onBreakoutRoomDataNotification(IBreakoutRoomsInfo* info) = 0;
    virtual void onBreakoutRoomUpdatedNotification(IBreakoutRoomsInfo* info) = 0;
    virtual void onBreakoutRoomStartedNotification(IBreakoutRoomsInfo* info) = 0;
    virtual void onBreakoutRoomExitedNotification(BREAKOUT_ROOM_STATUS status, int exitTime) = 0;
    virtual void onBreakoutRoomFinishedNotification(BREAKOUT_ROOM_STATUS status, int finishTime) = 0;
    virtual void onBreakoutRoomDelayedNotification(int delay, int autoEndDelay) = 0;
    virtual void onBreakoutRoomInvitedNotification(int operation, IBreakoutRoomData* room, const wchar_t* participantId) = 0;
    virtual void onBreakoutRoomAssignedNotification(int roomId, IBreakoutRoomData* room) = 0;
    virtual void onBreakoutRoomTimeUpNotification() = 0;
    virtual void onBreakoutRoomContinuedNotification() = 0;
    virtual void onBreakoutRoomJoinedNotification(int roomId, IBreakoutRoomData* room) = 0;
    virtual void onBreakoutRoomLeftNotification() = 0;
    virtual void onBreakoutRoomOperationResult(bool success, const wchar_t* command, const wchar_t* data) = 0;
    virtual void onBlackboardIdChangedNotification(int boardId) = 0;

protected:
    ~IMeetingBreakoutRoomsEvent() = default;
};

class IMeetingBreakoutRoomsController {
public:
    virtual SDKError setEvent(IMeetingBreakoutRoomsEvent* listener) = 0;
    virtual SDKError updateBreakoutRooms(const wchar_t* groups) = 0;
    virtual SDKError startBreakoutRoom(const wchar_t* groups) = 0;
    virtual SDKError finishBreakoutRoom() = 0;
    virtual SDKError delayBreakoutRoom(int delay) = 0;
    virtual SDKError inviteBreakoutRoom(BREAKOUT_ROOM_OPERATION op) = 0;
    virtual SDKError assignBreakoutRoom(const wchar_t* roomId, const wchar_t* participantId) = 0;
    virtual SDKError continueBreakoutRoom() = 0;
    virtual SDKError joinBreakoutRoom(int roomId) = 0;
    virtual SDKError leaveBreakoutRoom() = 0;
    virtual SDKError getBreakoutRoomsInfoList() = 0;
    virtual const wchar_t* getBreakoutRoomName() = 0;
    virtual SDKError sendMessage(const wchar_t* roomId, const wchar_t* text) = 0;
    virtual ~IMeetingBreakoutRoomsController() = default;
};

}  // namespace ZUVSDK
