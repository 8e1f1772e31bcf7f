#include "MeetingInfo.h"

#include <algorithm>

namespace ZUVSDK {

namespace {
constexpr int idx(ServerKind kind) { return static_cast<int>(kind); }
}  // namespace

void MeetingData::takeConferenceFrom(const MeetingData& f)
{
    id = f.id;
    tenant_id = f.tenant_id;
    conference_id = f.conference_id;
    name = f.name;
    uid = f.uid;
    user_name = f.user_name;
    room_id = f.room_id;
    cloud_id = f.cloud_id;
    handle_uid = f.handle_uid;
    room_uri = f.room_uri;
    cloud_room_id = f.cloud_room_id;
    host = f.host;
    type = f.type;
    prompt = f.prompt;
    conference_type = f.conference_type;
    conference_status = f.conference_status;
    add_status = f.add_status;
    mute = f.mute;
    video = f.video;
    force_mute = f.force_mute;
    force_video = f.force_video;
    share_host_id = f.share_host_id;
    share_room_id = f.share_room_id;
    window_host_id = f.window_host_id;
    window_room_id = f.window_room_id;
    remark = f.remark;
    tenant_content = f.tenant_content;
    extend_json = f.extend_json;
    create_time = f.create_time;
    begin_time = f.begin_time;
    end_time = f.end_time;
    duration = f.duration;
    attendee_key = f.attendee_key;
    if_attendee = f.if_attendee;
    app_mode = f.app_mode;
    max_num = f.max_num;
    link_status = f.link_status;
    if_replay = f.if_replay;
    cloud_record = f.cloud_record;
    cycle = f.cycle;
}

MeetingInfo::MeetingInfo() = default;

MeetingInfo::MeetingInfo(const MeetingInfo& other) : IMeetingInfo(), MeetingData(other)
{
    copyHostsFrom(other);
}

MeetingInfo& MeetingInfo::operator=(const MeetingInfo& other)
{
    if (this != &other) {
        setData(other);
        copyHostsFrom(other);
    }
    return *this;
}

MeetingInfo::~MeetingInfo() = default;

void MeetingInfo::copyHostsFrom(const MeetingInfo& other)
{
    std::scoped_lock lock(m_hostLock, other.m_hostLock);
    for (int i = 0; i < kServerKindCount; ++i) {
        m_lists[i].current = other.m_lists[i].current;
        m_lists[i].hosts = other.m_lists[i].hosts;
        m_lists[i].position.store(other.m_lists[i].position.load());
        m_lists[i].switchedAt.store(other.m_lists[i].switchedAt.load());
    }
    m_clock = other.m_clock;
}

void MeetingInfo::reset()
{
    tenant_id.clear();
    conference_id.clear();
    name.clear();
    uid.clear();
    cloud_id.clear();
    handle_uid.clear();
    room_id.clear();
    room_uri.clear();
    cloud_room_id.clear();
    host.clear();
    share_host_id.clear();
    share_room_id.clear();
    window_host_id.clear();
    window_room_id.clear();
    remark.clear();
    tenant_content.clear();
    extend_json.clear();
    create_time.clear();
    begin_time.clear();
    end_time.clear();
    attendee_key.clear();
    entered_attendee_key.clear();
    app_name.clear();
    rtc_conference_id.clear();
    type = 0;
    prompt = 0;
    locked = 0;
    conference_type = 0;
    conference_status = 0;
    mute = 0;
    video = 0;
    force_mute = 0;
    force_video = 0;
    duration = 0;
    cycle = 0;
    add_status = 1;
    allow_unmute_by_self = false;
    if_replay = true;
    cloud_record = false;
    app_mode = 1;
    forced_mode = false;
}

void MeetingInfo::clearServerLists()
{
    std::lock_guard lock(m_hostLock);
    for (auto& list : m_lists) {
        list.hosts.clear();
        list.position.store(0);
        list.switchedAt.store(0);
    }
}

void MeetingInfo::setCurrentServer(ServerKind kind, const std::wstring& url)
{
    std::lock_guard lock(m_hostLock);
    m_lists[idx(kind)].current = url;
}

bool MeetingInfo::addServer(ServerKind kind, const std::wstring& url)
{
    std::lock_guard lock(m_hostLock);
    auto& hosts = m_lists[idx(kind)].hosts;
    if (std::find(hosts.begin(), hosts.end(), url) != hosts.end())
        return false;
    hosts.push_back(url);
    return true;
}

std::vector<std::wstring> MeetingInfo::serverList(ServerKind kind) const
{
    std::lock_guard lock(m_hostLock);
    return m_lists[idx(kind)].hosts;
}

int64_t MeetingInfo::nowTicks() const
{
    const TimePoint now = m_clock ? m_clock() : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
}

std::wstring MeetingInfo::currentHost(ServerKind kind)
{
    std::lock_guard lock(m_hostLock);
    auto& list = m_lists[idx(kind)];
    const int n = static_cast<int>(list.hosts.size());
    int p = list.position.load();
    const int64_t hold = std::chrono::duration_cast<std::chrono::nanoseconds>(kFailoverHold).count();
    if (p > 0 && p < n && nowTicks() - list.switchedAt.load() >= hold) {
        // The switched-to host has served long enough; try the first host again.
        list.switchedAt.store(0);
        list.position.exchange(0);
        p = 0;
    } else if (p < 1 || p > n - 1) {
        p = 0;
    }
    if (n <= 0)
        return {};
    return list.hosts[p];
}

bool MeetingInfo::switchServer(ServerKind kind)
{
    std::lock_guard lock(m_hostLock);
    auto& list = m_lists[idx(kind)];
    const int n = static_cast<int>(list.hosts.size());
    if (list.position.load() < n - 1) {
        list.switchedAt.store(nowTicks());
        list.position.fetch_add(1);
        return true;
    }
    list.position.exchange(0);
    return false;
}

MeetingInfo::FailoverState MeetingInfo::failoverState(ServerKind kind) const
{
    std::lock_guard lock(m_hostLock);
    const auto& list = m_lists[idx(kind)];
    return FailoverState{list.position.load(), list.switchedAt.load()};
}

void MeetingInfo::takeFailoverFrom(const MeetingInfo& copy, ServerKind kind, FailoverState before)
{
    if (&copy == this)
        return;
    std::scoped_lock lock(m_hostLock, copy.m_hostLock);
    const auto& from = copy.m_lists[idx(kind)];
    auto& to = m_lists[idx(kind)];
    const FailoverState after{from.position.load(), from.switchedAt.load()};
    if (after == before || from.hosts != to.hosts)
        return;
    to.switchedAt.store(after.switchedAt);
    to.position.exchange(after.position);
}

int MeetingInfo::failoverPosition(ServerKind kind) const
{
    return m_lists[idx(kind)].position.load();
}

void MeetingInfo::setClock(Clock clock)
{
    std::lock_guard lock(m_hostLock);
    m_clock = std::move(clock);
}

const wchar_t* MeetingInfo::hostView(ServerKind kind)
{
    std::wstring host = currentHost(kind);
    std::lock_guard lock(m_hostLock);
    auto& view = m_lists[idx(kind)].view;
    view = std::move(host);
    return view.c_str();
}

const wchar_t* MeetingInfo::getConferenceId() { return conference_id.c_str(); }
const wchar_t* MeetingInfo::getName() { return name.c_str(); }
bool MeetingInfo::isAttendee() { return if_attendee; }
const wchar_t* MeetingInfo::getAttendeeKey() { return attendee_key.c_str(); }
const wchar_t* MeetingInfo::getLoginServer() { return hostView(ServerKind::Login); }
const wchar_t* MeetingInfo::getMeetingServer() { return hostView(ServerKind::Meeting); }
const wchar_t* MeetingInfo::getUserServer() { return hostView(ServerKind::User); }
const wchar_t* MeetingInfo::getSignServer() { return hostView(ServerKind::Sign); }
const wchar_t* MeetingInfo::getLogServer() { return hostView(ServerKind::Log); }
const wchar_t* MeetingInfo::getFileServer() { return hostView(ServerKind::File); }
const wchar_t* MeetingInfo::getExtendServer() { return hostView(ServerKind::Extend); }
const wchar_t* MeetingInfo::getRecordServer() { return hostView(ServerKind::Record); }
const wchar_t* MeetingInfo::getBroadcastServer() { return hostView(ServerKind::Broadcast); }
const wchar_t* MeetingInfo::getUid() { return uid.c_str(); }
const wchar_t* MeetingInfo::getUserName() { return user_name.c_str(); }
const wchar_t* MeetingInfo::getHost() { return host.c_str(); }
const wchar_t* MeetingInfo::getCreateTime() { return create_time.c_str(); }
const wchar_t* MeetingInfo::getBeginTime() { return begin_time.c_str(); }
const wchar_t* MeetingInfo::getJoinUrl() { return join_url.c_str(); }
const wchar_t* MeetingInfo::getInviteCode() { return invite_code.c_str(); }
const wchar_t* MeetingInfo::getTelAddConference() { return tel_add_conference.c_str(); }
int64_t MeetingInfo::getDuration() { return duration; }
bool MeetingInfo::isCycle() { return cycle > 0; }
const wchar_t* MeetingInfo::getInviteContent(int html) { return html != 0 ? invite_html.c_str() : invite_string.c_str(); }
const wchar_t* MeetingInfo::getRoomId() { return room_id.c_str(); }
const wchar_t* MeetingInfo::getRtcConferenceId() { return rtc_conference_id.c_str(); }
int MeetingInfo::getAppMode() { return app_mode; }
int MeetingInfo::getMaxNum() { return max_num; }
void MeetingInfo::setLinkStatus(int status) { link_status = status; }
int MeetingInfo::getLinkStatus() { return link_status; }
int MeetingInfo::getForceMute() { return force_mute; }
const wchar_t* MeetingInfo::getLiveUrl() { return live_url.c_str(); }
const wchar_t* MeetingInfo::getLivePassword() { return live_password.c_str(); }
int MeetingInfo::getLinkCount() { return link_count; }
bool MeetingInfo::isChatWhiteList() { return chat_white_list; }
bool MeetingInfo::isLinkCountEmpty() { return link_count <= 0; }
bool MeetingInfo::getCloudRecord() { return cloud_record; }
int MeetingInfo::getBoardId() { return board_id <= 0 ? 1 : board_id; }
bool MeetingInfo::is3DMode() { return not_3d == 0; }
const wchar_t* MeetingInfo::getDomainList() { return domain_list.c_str(); }
bool MeetingInfo::switchLoginServer() { return switchServer(ServerKind::Login); }
const wchar_t* MeetingInfo::getServerRoute() { return hostView(ServerKind::Meeting); }
bool MeetingInfo::switchServerRoute() { return switchServer(ServerKind::Meeting); }

}  // namespace ZUVSDK
