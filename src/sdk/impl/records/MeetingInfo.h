#pragma once

#include <zuvsdk/IMeetingInfo.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ZUVSDK {

// Server kinds whose addresses the login answer delivers; each has a host list with its own fail-over position.
enum class ServerKind : int { Login = 0, Meeting, Log, File, Sign, User, Extend, Record, Broadcast };
inline constexpr int kServerKindCount = 9;

// A flag the user interface reads and sets through IMeetingInfo on the live record without the
// workflow's lock: atomic so those calls do not race the workers' locked copies, yet copyable with the record.
template <typename T>
class SharedFlag {
public:
    SharedFlag(T value = T()) : m_value(value) {}
    SharedFlag(const SharedFlag& other) : m_value(other.load()) {}
    SharedFlag& operator=(const SharedFlag& other)
    {
        m_value.store(other.load());
        return *this;
    }
    SharedFlag& operator=(T value)
    {
        m_value.store(value);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return m_value.load(); }

private:
    std::atomic<T> m_value;
};

// The meeting's plain data. Copyable, so a worker thread can fill a copy and hand it back under the
// workflow's record lock. Members are named after the conference object's keys where one exists.
struct MeetingData {
    std::string id;  // the conference object's "id"
    std::string tenant_id;
    std::wstring conference_id;
    std::wstring name;
    std::wstring uid;        // the creator's user id
    std::wstring user_name;  // kept by reset()
    std::string cloud_id;
    std::string handle_uid;
    std::wstring room_id;
    std::string room_uri;
    std::string cloud_room_id;
    std::wstring host;
    int type = 0;
    int prompt = 0;
    int locked = 0;
    int conference_type = 0;
    int conference_status = 0;
    int add_status = 0;
    int mute = 0;
    int video = 0;
    int force_mute = 0;
    int force_video = 0;
    std::string share_host_id;
    std::string share_room_id;
    std::string window_host_id;
    std::string window_room_id;
    std::string remark;
    std::string tenant_content;
    std::string extend_json;
    std::wstring create_time;
    std::wstring begin_time;
    std::wstring end_time;
    int64_t duration = 0;
    std::wstring join_url;
    std::wstring invite_string;  // plain invitation text
    std::wstring invite_html;
    std::wstring entered_attendee_key;  // what the user typed
    std::wstring attendee_key;
    std::wstring app_name;
    std::wstring rtc_conference_id;
    std::wstring environment;  // kept by reset()
    bool if_attendee = false;
    bool allow_unmute_by_self = false;
    int app_mode = 1;  // room mode: 1 meeting, 2 class
    bool forced_mode = false;
    int max_num = 16;
    SharedFlag<int> link_status = 0;  // the admission sets it
    bool if_replay = true;
    SharedFlag<bool> chat_white_list = false;  // the chat reads it
    int link_count = 0;
    bool cloud_record = false;
    std::string local_record_id;
    std::string cloud_record_id;
    std::wstring tel_add_conference;
    std::wstring invite_code;
    std::wstring live_url;
    std::wstring live_password;
    std::wstring domain_list;  // the login answer's "domain_list" as compact JSON
    int local_record_privilege = 0;  // 1 "all", 2 "assign", else 0
    int cycle = 0;
    int discussion_status = 0;
    int board_id = 1;
    int not_3d = 1;  // 0 when the client type is "3D"

    // The invitation's fields, which only the invitation request writes: a join that filled a
    // copy of the record meanwhile keeps what that request wrote into the record.
    void takeInvitationFrom(const MeetingData& current)
    {
        join_url = current.join_url;
        invite_string = current.invite_string;
        invite_html = current.invite_html;
        tel_add_conference = current.tel_add_conference;
        invite_code = current.invite_code;
        live_url = current.live_url;
        live_password = current.live_password;
    }

    // The conference object's fields, the ones the conference parser writes: a record that takes a
    // fetched copy's conference this way keeps what the channel and the invitation wrote into it while
    // the request ran (lock, chat mode, board, record ids, invitation ...).
    void takeConferenceFrom(const MeetingData& fetched);
};

// The current (or last created) meeting's record plus the session's server host lists.
// Data members are guarded by the owner (the workflow's record lock), but for the two SharedFlag ones,
// which the user interface sets and reads through IMeetingInfo; the host lists carry their own lock
// and atomic positions because every REST client thread reads and advances them.
class MeetingInfo : public IMeetingInfo, public MeetingData {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // How long a switched-to host stays current before requests go back to the first host.
    static constexpr std::chrono::seconds kFailoverHold{300};

    MeetingInfo();
    MeetingInfo(const MeetingInfo& other);
    MeetingInfo& operator=(const MeetingInfo& other);
    ~MeetingInfo() override;

    MeetingData data() const { return *this; }
    void setData(const MeetingData& d) { static_cast<MeetingData&>(*this) = d; }

    // Empties the meeting's fields for the next meeting; server lists, environment, user name,
    // local record privilege and the other session fields stay.
    void reset();

    // Host lists.
    void clearServerLists();
    void setCurrentServer(ServerKind kind, const std::wstring& url);
    // Appends the URL when the list does not hold it yet (exact comparison); true when appended.
    bool addServer(ServerKind kind, const std::wstring& url);
    std::vector<std::wstring> serverList(ServerKind kind) const;
    // The host requests of that kind go to now (the fail-over rule); empty when the list is.
    std::wstring currentHost(ServerKind kind);
    // Moves to the next host; false (and back to the first) when the list is exhausted.
    bool switchServer(ServerKind kind);
    int failoverPosition(ServerKind kind) const;
    // Where a list's fail-over stands: its position and the time of its last switch.
    struct FailoverState {
        int position = 0;
        int64_t switchedAt = 0;
        bool operator==(const FailoverState&) const = default;
    };
    FailoverState failoverState(ServerKind kind) const;
    // A request that ran on a copy of this record moved the copy's list of `kind` from `before`: this
    // record takes the copy's state over, so the next request starts on the host the copy switched
    // to. Nothing changes when the copy's list did not move or the two lists hold other hosts.
    void takeFailoverFrom(const MeetingInfo& copy, ServerKind kind, FailoverState before);

    // Monotonic clock of the fail-over timing; tests inject their own.
    void setClock(Clock clock);

    // IMeetingInfo
    const wchar_t* getConferenceId() override;
    const wchar_t* getName() override;
    bool isAttendee() override;
    const wchar_t* getAttendeeKey() override;
    const wchar_t* getLoginServer() override;
    const wchar_t* getMeetingServer() override;
    const wchar_t* getUserServer() override;
    const wchar_t* getSignServer() override;
    const wchar_t* getLogServer() override;
    const wchar_t* getFileServer() override;
    const wchar_t* getExtendServer() override;
    const wchar_t* getRecordServer() override;
    const wchar_t* getBroadcastServer() override;
    const wchar_t* getUid() override;
    const wchar_t* getUserName() override;
    const wchar_t* getHost() override;
    const wchar_t* getCreateTime() override;
    const wchar_t* getBeginTime() override;
    const wchar_t* getJoinUrl() override;
    const wchar_t* getInviteCode() override;
    const wchar_t* getTelAddConference() override;
    int64_t getDuration() override;
    bool isCycle() override;
    const wchar_t* getInviteContent(int html) override;
    const wchar_t* getRoomId() override;
    const wchar_t* getRtcConferenceId() override;
    int getAppMode() override;
    int getMaxNum() override;
    void setLinkStatus(int status) override;
    int getLinkStatus() override;
    int getForceMute() override;
    const wchar_t* getLiveUrl() override;
    const wchar_t* getLivePassword() override;
    int getLinkCount() override;
    bool isChatWhiteList() override;
    bool isLinkCountEmpty() override;
    bool getCloudRecord() override;
    int getBoardId() override;
    bool is3DMode() override;
    const wchar_t* getDomainList() override;
    bool switchLoginServer() override;
    const wchar_t* getServerRoute() override;
    bool switchServerRoute() override;

private:
    struct HostList {
        std::wstring current;  // current address of the kind, as the login answer or switchDomain set it
        std::vector<std::wstring> hosts;
        std::atomic<int> position{0};
        std::atomic<int64_t> switchedAt{0};  // clock ticks (ns) of the last switch, 0 when none
        std::wstring view;                   // backs the const wchar_t* of the host getters
    };

    const wchar_t* hostView(ServerKind kind);
    int64_t nowTicks() const;
    void copyHostsFrom(const MeetingInfo& other);

    mutable std::mutex m_hostLock;
    std::array<HostList, kServerKindCount> m_lists;
    Clock m_clock;
};

}  // namespace ZUVSDK
