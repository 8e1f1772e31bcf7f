/*
 * Keeps the state of a breakout discussion and declares the controller that requests changes to it
 * and takes in group messages. The controller owns one BreakoutRoomsInfo, which in turn owns the
 * BODataList of rooms, so both live as long as the controller. The info's getters for stored
 * values take its mutex, while code that reaches the public fields through info() has to take that
 * mutex itself. Room ids are -1 in the room, the info and the controller until another id is set.
 */
#pragma once

#include <zuvsdk/EventSinkPool.h>
#include <zuvsdk/IMeetingBreakoutRoomsController.h>
#include <zuvsdk/IMeetingParticipantsController.h>

#include "../participants/Participant.h"

#include <json/json.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One breakout room; belongs to its list.
class BOData : public ZUVSDK::IBreakoutRoomData {
public:
    BOData() = default;
    BOData(int id, std::wstring name) : m_id(id), m_name(std::move(name)) {}
    virtual ~BOData() = default;
    int getBID() override { return m_id; }
    const wchar_t* getCurrentBoName() override { return m_name.c_str(); }
    ZUVSDK::IList<const wchar_t*>* getAssginedUserList() override { return nullptr; }
    void setName(std::wstring name) { m_name = std::move(name); }

private:
    int m_id = -1;
    std::wstring m_name;
};

// The rooms of the discussion. Removed rooms are retired, so a room pointer a listener got stays valid.
class BODataList : public ZUVSDK::IList<ZUVSDK::IBreakoutRoomData*> {
public:
    int count() override;
    ZUVSDK::IBreakoutRoomData* item(int index) override;
    virtual BOData* findRoom(int roomId);
    virtual void setRoom(int roomId, std::wstring name);
    virtual void removeRoom(int roomId);
    virtual void clear();

private:
    std::mutex m_lock;
    // Held through unique_ptr so a BOData keeps its address when the vector reallocates or
    // ownership moves to m_retired; rooms stored by value would break pointers already handed out.
    std::vector<std::unique_ptr<BOData>> m_rooms;
    std::vector<std::unique_ptr<BOData>> m_retired;
};

// The discussion's state. Written on the RTC callback queue under `lock`, read by listeners and the UI;
// the texts keep their earlier values alive so a handed-out pointer never dangles.
class BreakoutRoomsInfo : public ZUVSDK::IBreakoutRoomsInfo {
public:
    int getBID() override { return read(&BreakoutRoomsInfo::roomId); }
    const wchar_t* getBreakoutRoomName() override
    {
        std::lock_guard<std::mutex> guard(lock);
        return roomName.c_str();
    }
    ZUVSDK::IList<ZUVSDK::IBreakoutRoomData*>* GetBreakoutRoomList() override { return nullptr; }
    int getDistributionType() override { return read(&BreakoutRoomsInfo::distribution); }
    // Here and in canGoMain and needEndNotice just the value 1 counts as yes: 0 and 2 both give
    // false. With the defaults below, canGoMain starts true and the other two start false.
    bool canFreeChoice() override { return read(&BreakoutRoomsInfo::freeChoice) == 1; }
    bool canGoMain() override { return read(&BreakoutRoomsInfo::goMain) == 1; }
    int getAutoEndTime() override { return read(&BreakoutRoomsInfo::autoEnd); }
    int getAutoEndDelay() override { return read(&BreakoutRoomsInfo::autoEndDelay); }
    int getAutoGoMainTime() override { return read(&BreakoutRoomsInfo::autoGoMain); }
    bool needEndNotice() override { return read(&BreakoutRoomsInfo::endNotice) == 1; }
    ZUVSDK::BREAKOUT_ROOM_STATUS getDiscussionStatus() override
    {
        return static_cast<ZUVSDK::BREAKOUT_ROOM_STATUS>(read(&BreakoutRoomsInfo::discussionStatus));
    }
    int64_t getStartedTime() override
    {
        // Locks directly because read takes pointers to int members and this field is int64_t.
        std::lock_guard<std::mutex> guard(lock);
        return startedTime;
    }
    const wchar_t* getBreakoutRoomsData() override
    {
        std::lock_guard<std::mutex> guard(lock);
        return data.c_str();
    }

    // Not recursive: code that holds it has to use the fields directly, since calling getBID or
    // another locking getter, or a listener that does so, would lock it twice on one thread.
    std::mutex lock;
    int roomId = -1;
    StableText roomName;
    BODataList rooms;
    int distribution = 0;
    int freeChoice = 0;
    int goMain = 1;
    int autoEnd = 0;
    int autoEndDelay = 0;
    int autoGoMain = 60;
    int endNotice = 0;
    int discussionStatus = ZUVSDK::BREAKOUT_ROOM_STATUS_NONE;
    int64_t startedTime = 0;
    StableText data;

private:
    // One locked read serves the int fields through a pointer to member; getAutoEndTime, for
    // example, passes autoEnd. The lock covers a single field, so two getters in a row can return
    // values from before and after an update. Hold `lock` across direct reads to get a consistent
    // set.
    int read(int BreakoutRoomsInfo::*field)
    {
        std::lock_guard<std::mutex> guard(lock);
        return this->*field;
    }
};

// Requests on the caller's thread; group messages on the RTC callback queue.
class BreakoutRoomsControllerImpl : public ZUVSDK::IMeetingBreakoutRoomsController {
public:
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingBreakoutRoomsEvent* listener) override;
    ZUVSDK::SDKError updateBreakoutRooms(const wchar_t* groups) override;
    ZUVSDK::SDKError startBreakoutRoom(const wchar_t* groups) override;
    ZUVSDK::SDKError finishBreakoutRoom() override;
    ZUVSDK::SDKError delayBreakoutRoom(int delay) override;
    ZUVSDK::SDKError inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_OPERATION op) override;
    ZUVSDK::SDKError assignBreakoutRoom(const wchar_t* roomId, const wchar_t* participantId) override;
    ZUVSDK::SDKError continueBreakoutRoom() override;
    ZUVSDK::SDKError joinBreakoutRoom(int roomId) override;
    ZUVSDK::SDKError leaveBreakoutRoom() override;
    ZUVSDK::SDKError getBreakoutRoomsInfoList() override;
    const wchar_t* getBreakoutRoomName() override;
    ZUVSDK::SDKError sendMessage(const wchar_t* roomId, const wchar_t* text) override;

    void setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt* controller);
    void parseGroupMessage(std::string command, std::string data);
    void notifyBlackBoardIdChanged(int boardId);
    void setNotifyWhenFirstGetData(bool notify);
    void refreshRoomData();
    int currentRoomId() const { return m_roomId; }
    BreakoutRoomsInfo& info() { return m_info; }

private:
    bool mayManage();
    void handleJoined();
    void parseGroupInfoData(const Json::Value& doc);
    void checkIfNeedNotifyJoined();

    std::atomic<bool> m_notifyWhenFirstData{false};
    std::atomic<int> m_roomId{-1};
    std::mutex m_nameLock;
    std::wstring m_roomName;
    StableText m_roomNameOut;  // what getBreakoutRoomName hands out
    BreakoutRoomsInfo m_info;
    // The atomic covers the pointer, not the lifetime of the object behind it. It is null until
    // set, so load it once into a local and test and use that copy.
    std::atomic<ZUVSDK::IMeetingParticipantsControllerExt*> m_participants{nullptr};
    ZUVSDK::EventSinkPool<ZUVSDK::IMeetingBreakoutRoomsEvent> m_listeners;
};
