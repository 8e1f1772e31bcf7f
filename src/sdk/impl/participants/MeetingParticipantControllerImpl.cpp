/*
 * Keeps the roster of meeting participants, passes operations on them to the workflow, and turns
 * RTC reports into record updates and listener events. A join report fills a record through
 * addParticipant() and then notifies; a leave report notifies first and removes afterwards.
 * Callers receive raw pointers while the class holds shared ones, so dropped records move to
 * m_departed or m_retired instead of being freed at once. The roster, the local user, the screen
 * shares and the departed and retired records have separate locks; where they nest, the order is
 * m_listLock, m_departedLock, m_retiredLock.
 */
#include "MeetingParticipantControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>
#include <json/json.h>
#include <rtcadapter/api/RtcRecords.h>

#include <algorithm>
#include <cwctype>

#include "platform/json/JsonText.h"

namespace {

using ZUVSDK::SDKError;

// Maps character by character, so the length stays the same. findRecord() applies it to both sides
// of its comparison to ignore case.
std::wstring upper(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

std::wstring wide(const char* text) { return util::utf8_to_unicode(text); }

// True only for text that parses to a JSON object. Null, empty text and other JSON such as an
// array give false, and out should then not be used.
bool parseObject(const char* text, Json::Value& out)
{
    if (!text || !*text)
        return false;
    return zuv::json::ParseJson(text, out) && out.isObject();
}

// Numbers are not turned into text: a "tag" of 5 gives an empty string, as does a missing or null
// member.
std::string jsonText(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

// Accepts whole numbers that fit an int, however they are stored, and gives 0 for the rest.
// Examples: 3.0 gives 3, while 2.5, 3000000000, true and "7" give 0. A result of 0 can therefore
// mean either zero or unusable input.
int jsonInt(const Json::Value& value)
{
    if (value.isInt())
        return value.asInt();
    if (value.isDouble() || value.isUInt() || value.isInt64() || value.isUInt64()) {
        double d = value.asDouble();
        // The range is checked first: converting a double outside int's range is undefined.
        if (d >= -2147483648.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<int>(d)))
            return static_cast<int>(d);
    }
    return 0;
}

// Operating-system kind from the "os" text of the extra information.
int osKind(std::string os)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(os.begin(), os.end(), os.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* s) { return os.find(s) != std::string::npos; };
    if (has("windows")) return 0;
    if (has("iphone")) return 1;
    if (has("ipad")) return 2;
    // An exact comparison, unlike its neighbours: a substring test here would also catch "android
    // pad" and the next line would never match. The order of the tests decides when a text holds
    // several of the words; one with both "mac" and "web" gives 5.
    if (os == "android") return 3;
    if (has("android pad")) return 4;
    if (has("mac")) return 5;
    if (has("sip")) return 6;
    if (has("web")) return 7;
    return 8;
}

MeetingWorkflowPort* workflow() { return MeetingWorkflowPort::instance(); }

}  // namespace

MeetingParticipantControllerImpl::MeetingParticipantControllerImpl() = default;

// The background tasks started by notifyHostChanged() are waited for before the roster is emptied,
// so the destructor can block for as long as such a request takes.
MeetingParticipantControllerImpl::~MeetingParticipantControllerImpl()
{
    m_workers.joinAll();
    clearParticipantsData();
}

SDKError MeetingParticipantControllerImpl::setEvent(ZUVSDK::IMeetingParticipantsCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

// Looks a user up regardless of case and also accepts the id of a screen share, which is mapped to
// the sharing user's id. The returned shared pointer keeps the record alive after the lock is
// released. Users marked as leaving are still found.
MeetingParticipantControllerImpl::Record MeetingParticipantControllerImpl::findRecord(std::wstring key)
{
    // Uppercased before the search for the marker, so a share id is recognised in whatever case it
    // arrives.
    key = upper(std::move(key));
    if (key.find(L"SCREEN_CAST_") != std::wstring::npos)
        key = getRtcUidFromUidString(key);
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        if (upper(record->userIdCopy()) == key)
            return record;
    }
    return nullptr;
}

// Stricter than findRecord(): case counts and share ids are not mapped to their owner. The status
// reports use it so that they change just the record with that very id.
MeetingParticipantControllerImpl::Record MeetingParticipantControllerImpl::findExact(const std::wstring& userId)
{
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        if (record->userIdCopy() == userId)
            return record;
    }
    return nullptr;
}

// Copies the raw pointers so that listeners can be called without holding m_listLock. Unlike
// listedLocked() it includes users who are marked as leaving.
std::vector<ZUVSDK::IParticipantInfo*> MeetingParticipantControllerImpl::snapshot()
{
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    std::vector<ZUVSDK::IParticipantInfo*> list;
    list.reserve(m_participants.size());
    for (const auto& record : m_participants)
        list.push_back(record.get());
    return list;
}

// The caller must hold m_listLock. Users in m_leaving are left out here although their records are
// still in m_participants, which keeps indexes and pages in line with size().
std::vector<MeetingParticipantControllerImpl::Record> MeetingParticipantControllerImpl::listedLocked()
{
    std::vector<Record> listed;
    listed.reserve(m_participants.size());
    for (const auto& record : m_participants) {
        if (!m_leaving.count(record->userIdCopy()))
            listed.push_back(record);
    }
    return listed;
}

// Keeps one more reference to a record that leaves the other lists. Raw pointers given out earlier
// by the getters and events then still refer to a live object. A null record is ignored.
void MeetingParticipantControllerImpl::retire(Record record)
{
    if (!record)
        return;
    std::lock_guard<std::mutex> guard(m_retiredLock);
    m_retired.push_back(std::move(record));
}

// Returns a copy, so the caller can compare it after the lock is gone. It is empty before the
// local user has been added and after clearParticipantsData().
std::wstring MeetingParticipantControllerImpl::myUserId()
{
    std::lock_guard<std::mutex> guard(m_myLock);
    return m_myUserId;
}

ZUVSDK::IParticipantInfo* MeetingParticipantControllerImpl::getByUserID(const wchar_t* userId)
{
    // The temporary shared pointer ends with this statement; the object lives on through the
    // roster's own reference. A null id is searched as an empty one.
    return findRecord(userId ? userId : L"").get();
}

// The index counts listed users only. With A, B and C in the roster and B leaving, index 1 gives C
// and index 2 gives null, as does a negative index.
ZUVSDK::IParticipantInfo* MeetingParticipantControllerImpl::getByIndex(int index)
{
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    const std::vector<Record> listed = listedLocked();
    if (index < 0 || static_cast<size_t>(index) >= listed.size())
        return nullptr;
    return listed[static_cast<size_t>(index)].get();
}

ZUVSDK::IParticipantInfo* MeetingParticipantControllerImpl::getMyself()
{
    std::lock_guard<std::mutex> guard(m_myLock);
    return m_myself.get();
}

const wchar_t* MeetingParticipantControllerImpl::getAttendeeUserName(const wchar_t* userId)
{
    DbgPrint("[%s]", "getAttendeeUserName");
    return workflow()->getAttendeeUserName(userId);
}

SDKError MeetingParticipantControllerImpl::getPage(std::vector<ZUVSDK::IParticipantInfo*>& out, int offset, int limit)
{
    DbgPrint("[%s]", "getPage");
    out.clear();
    size_t total = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        const std::vector<Record> listed = listedLocked();
        total = listed.size();
        for (int i = 0; i < limit; ++i) {
            // Widening to 64 bits first avoids int overflow of offset + i. A negative offset
            // becomes a huge unsigned position, so the test below ends the loop at once and the
            // page is empty. With 4 listed users, offset 2 and limit 3, positions 2 and 3 are
            // added and position 4 stops the loop.
            uint64_t pos = static_cast<uint64_t>(static_cast<int64_t>(offset) + i);
            if (pos >= total)
                break;
            out.push_back(listed[static_cast<size_t>(pos)].get());
        }
    }
    DbgPrint("[%s]:list.size:%d, participantsList.size=%d, offset=%d, limit=%d", "getPage",
             static_cast<int>(out.size()), static_cast<int>(total), offset, limit);
    return ZUVSDK::SDKERR_SUCCESS;
}

// Leaves out users marked as leaving, so the count drops when the leave is announced, not when the
// record is erased.
int MeetingParticipantControllerImpl::size()
{
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    return static_cast<int>(std::count_if(m_participants.begin(), m_participants.end(),
                                          [&](const Record& r) { return !m_leaving.count(r->userIdCopy()); }));
}

// Also false while there is no local record yet, so the host-only operations below are refused
// until addParticipant() has run for the local user.
bool MeetingParticipantControllerImpl::amITheHost()
{
    std::lock_guard<std::mutex> guard(m_myLock);
    return m_myself && m_myself->isHost();
}

bool MeetingParticipantControllerImpl::isMeTheCreator()
{
    std::lock_guard<std::mutex> guard(m_myLock);
    return m_myself && m_myself->isCreator();
}

bool MeetingParticipantControllerImpl::isMeetingHost(const wchar_t* userId)
{
    auto record = findRecord(userId ? userId : L"");
    return record && record->isHost();
}

bool MeetingParticipantControllerImpl::isMeetingCreator(const wchar_t* userId)
{
    auto record = findRecord(userId ? userId : L"");
    return record && record->isCreator();
}

// Participant operations (UI thread).

SDKError MeetingParticipantControllerImpl::lowerAllHands()
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        if (record && record->isHandUp())
            workflow()->lowerHand(record->userIdCopy().c_str());
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingParticipantControllerImpl::changeUserName(const wchar_t* userId, const wchar_t* newName, bool saveToAccount)
{
    std::wstring target = userId ? userId : L"";
    // The host may rename others; without that role the id has to equal the local one, case
    // included.
    if (!amITheHost() && target != myUserId())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    return workflow()->modifyUserName(userId, newName, saveToAccount);
}

SDKError MeetingParticipantControllerImpl::lowerHand(const wchar_t* userId)
{
    std::wstring target = userId ? userId : L"";
    if (!amITheHost() && target != myUserId())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    return workflow()->lowerHand(userId);
}

SDKError MeetingParticipantControllerImpl::raiseHand()
{
    // For the host this is a success that sends nothing.
    if (amITheHost())
        return ZUVSDK::SDKERR_SUCCESS;
    return workflow()->raiseHand();
}

SDKError MeetingParticipantControllerImpl::makeHost(const wchar_t* userId)
{
    {
        // The lock ends with this block, before the workflow is called: m_myLock is not recursive,
        // and a callback that asks amITheHost() on the same thread would otherwise deadlock.
        std::lock_guard<std::mutex> guard(m_myLock);
        if (!m_myself || !(m_myself->isHost() || m_myself->isCreator()))
            return ZUVSDK::SDKERR_NO_PERMISSION;
    }
    return workflow()->makeHost(userId);
}

// Takes the host role back for the meeting's creator. The checks run in order: no local record
// gives an unknown error, being host already gives success without a request, a creator sends the
// request, and others get no permission.
SDKError MeetingParticipantControllerImpl::reclaimHost()
{
    Record me;
    {
        std::lock_guard<std::mutex> guard(m_myLock);
        // Copying the shared pointer lets the checks below run without m_myLock, even if m_myself
        // is reset meanwhile.
        me = m_myself;
    }
    if (!me) {
        DbgPrint("[%s]:my info is null", "reclaimHost");
        return ZUVSDK::SDKERR_UNKNOWN;
    }
    if (me->isHost()) {
        DbgPrint("[%s]:already host", "reclaimHost");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    if (me->isCreator())
        return workflow()->makeHost(myUserId().c_str());
    DbgPrint("[%s]:not creator", "reclaimHost");
    return ZUVSDK::SDKERR_NO_PERMISSION;
}

// Expelling, the stage, authorisation and rewards are host operations: refuse them here instead of
// sending a request the local user has no right to make.
SDKError MeetingParticipantControllerImpl::expelUser(const wchar_t* userId, ZUVSDK::ExpelType type, const wchar_t* text)
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    return workflow()->kickoutUser(userId, type, text);
}

SDKError MeetingParticipantControllerImpl::downstage(const wchar_t* userId, bool onStage)
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    // No result comes back from the workflow here, so success means that the request was handed
    // over, not that the stage changed.
    workflow()->offStage(userId, onStage);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingParticipantControllerImpl::downstageAll()
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        // The host is skipped and stays on stage; users who are already off it get no request.
        if (record && !record->isHost() && record->isOnStage())
            workflow()->offStage(record->userIdCopy().c_str(), false);
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingParticipantControllerImpl::authorize(const wchar_t* userId, bool authorized)
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    workflow()->authorize(userId, authorized);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingParticipantControllerImpl::reward(const wchar_t* userId, int count)
{
    if (!amITheHost())
        return ZUVSDK::SDKERR_NO_PERMISSION;
    workflow()->reward(userId, count);
    return ZUVSDK::SDKERR_SUCCESS;
}

SDKError MeetingParticipantControllerImpl::getParticipantsData(const wchar_t* request)
{
    // Without an RTC adapter nothing is sent, yet the result is still success, so the caller
    // cannot rely on an answer arriving.
    if (workflow()->hasRtcAdapter())
        workflow()->listParticipant(util::unicode_to_utf8(request));
    return ZUVSDK::SDKERR_SUCCESS;
}

// Roster maintenance (RTC callback queue).

void MeetingParticipantControllerImpl::clearParticipantsData()
{
    {
        std::lock_guard<std::mutex> guard(m_myLock);
        m_myUserId.clear();
        m_myself.reset();
    }
    std::vector<Record> cleared;
    {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        cleared.swap(m_participants);
        // Marks go with the records they belong to; one left behind would hide a user with the
        // same id who joins later.
        m_leaving.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_sharingLock);
        cleared.insert(cleared.end(), m_sharingMembers.begin(), m_sharingMembers.end());
        m_sharingMembers.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_departedLock);
        for (auto& [id, record] : m_departed)
            cleared.push_back(record);
        m_departed.clear();
    }
    for (auto& record : cleared)
        retire(std::move(record));
}

// Searches the screen-share records, not the roster, and needs the exact id under which the share
// was added.
ZUVSDK::IParticipantInfo* MeetingParticipantControllerImpl::getSharingUser(const wchar_t* userId)
{
    std::wstring key = userId ? userId : L"";
    std::lock_guard<std::mutex> guard(m_sharingLock);
    DbgPrint("[%s]:sharingMembersList.size=%d.", "getSharingUser", static_cast<int>(m_sharingMembers.size()));
    for (const auto& record : m_sharingMembers) {
        if (record->userIdCopy() == key)
            return record.get();
    }
    return nullptr;
}

// Several roster entries can carry the same meeting id, hence a list. The result is true even when
// nothing matched, so test out for emptiness.
bool MeetingParticipantControllerImpl::getByMeetingUid(std::vector<ZUVSDK::IParticipantInfo*>& out, const wchar_t* meetingUid)
{
    DbgPrint("[%s]", "getByMeetingUid");
    out.clear();
    std::wstring key = meetingUid ? meetingUid : L"";
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        if (record && record->getMeetingUid() == key)
            out.push_back(record.get());
    }
    return true;
}

ZUVSDK::IParticipantInfo* MeetingParticipantControllerImpl::getByParticipantId(const std::wstring& participantId)
{
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    for (const auto& record : m_participants) {
        if (record->getParticipantId() == participantId)
            return record.get();
    }
    return nullptr;
}

// Creates a separate record for a screen share, beside the sharing user's own record. A share
// already known with the same id and stream is left as it is and still gives true.
bool MeetingParticipantControllerImpl::addCastParticipant(std::string userId, std::string streamId)
{
    DbgPrint("[%s]uid:%s,streamid:%s.", "addCastParticipant", userId.c_str(), streamId.c_str());
    std::wstring castId = wide(userId.c_str());
    std::wstring ownerId = getRtcUidFromUidString(castId);
    std::wstring stream = wide(streamId.c_str());
    {
        std::lock_guard<std::mutex> guard(m_sharingLock);
        for (const auto& record : m_sharingMembers) {
            if (util::compareString(record->userIdCopy(), castId) &&
                util::compareString(std::wstring(record->getScreenVideoTrack()), stream))
                return true;
        }
    }
    auto record = std::make_shared<Participant>(castId, ownerId, ownerId, L"");
    // The owner is looked up without m_sharingLock held, so the two locks do not nest. If the
    // owner is not in the roster, the share is added without a name taken from it.
    if (auto owner = findRecord(ownerId))
        record->setUserName(owner->userNameCopy().c_str());
    record->setSharingScreen(true);
    record->setScreenVideoTrack(stream);
    std::lock_guard<std::mutex> guard(m_sharingLock);
    m_sharingMembers.push_back(record);
    DbgPrint("[%s]:uid=%s, sharingMembersList.size=%d", "addCastParticipant", userId.c_str(),
             static_cast<int>(m_sharingMembers.size()));
    return true;
}

// Drops the shares of one id. An empty streamId acts as a wildcard: with two shares under one id,
// "" removes both, while a stream id removes just the one that carries it.
bool MeetingParticipantControllerImpl::removeCastParticipant(std::string userId, std::string streamId)
{
    DbgPrint("[%s]uid:%s,streamid:%s.", "removeCastParticipant", userId.c_str(), streamId.c_str());
    std::wstring id = wide(userId.c_str());
    std::wstring stream = wide(streamId.c_str());
    std::vector<Record> removed;
    {
        std::lock_guard<std::mutex> guard(m_sharingLock);
        for (auto it = m_sharingMembers.begin(); it != m_sharingMembers.end();) {
            bool match = util::compareString((*it)->userIdCopy(), id) &&
                         (stream.empty() || util::compareString(std::wstring((*it)->getScreenVideoTrack()), stream));
            if (match) {
                DbgPrint("[%s]:find user, erase.", "removeCastParticipant");
                // Collected first and retired after the lock is released, so that getSharingUser()
                // results stay valid.
                removed.push_back(*it);
                it = m_sharingMembers.erase(it);
            } else {
                ++it;
            }
        }
        DbgPrint("[%s]:uid=%s, shareParticipantsList.size=%d.", "removeCastParticipant", userId.c_str(),
                 static_cast<int>(m_sharingMembers.size()));
    }
    for (auto& record : removed)
        retire(std::move(record));
    return true;
}

// Adds a user or refreshes one already listed, and returns true either way. The sources are read
// in order of rank: the fields of info first, then its extension JSON, and for the local user the
// account data as the last resort.
bool MeetingParticipantControllerImpl::addParticipant(const zuv::rtc::UserInfo& info, bool isLocal)
{
    DbgPrint("[%s]:begin uid=%s, size=%d.", "addParticipant", info.userId, size());
    std::wstring uid = wide(info.userId);
    std::wstring meetingUid = getMeetingUidFromRtcUid(uid);
    std::wstring creatorId;
    if (auto* meeting = workflow()->meetingInfo())
        creatorId = meeting->getUid() ? meeting->getUid() : L"";
    std::string role = info.role;
    bool presenter = role == "presenter";

    if (isLocal) {
        std::lock_guard<std::mutex> guard(m_myLock);
        // Stored before the record is filled in, because setMyselfUid() further down takes its
        // value from myUserId().
        m_myUserId = uid;
    }
    // A listed user is updated in place, so a repeated report makes no second entry. Only the host
    // flag is refreshed, and for the local user also the name and m_myself; the other fields of
    // info are not read on this path.
    if (auto existing = findRecord(uid)) {
        if (isLocal)
            existing->setUserName(wide(workflow()->displayName().c_str()).c_str());
        existing->setHost(presenter);
        if (isLocal) {
            std::lock_guard<std::mutex> guard(m_myLock);
            m_myself = existing;
        }
        return true;
    }

    Record record;
    {
        std::lock_guard<std::mutex> guard(m_departedLock);
        auto it = m_departed.find(uid);
        if (it != m_departed.end()) {
            // A returning user gets the same object back, so a pointer that a caller kept from
            // before the departure refers to the listed record again. Taking it out of m_departed
            // leaves it with one place in the bookkeeping.
            record = it->second;
            m_departed.erase(it);
        }
    }
    if (!record)
        record = std::make_shared<Participant>(uid, meetingUid, L"", L"");

    record->setParticipantId(wide(info.participantId));
    record->setMyselfUid(myUserId().c_str());
    record->setCreator(util::compareString(meetingUid, creatorId));
    if (info.nickName[0]) {
        record->setUserName(wide(info.nickName).c_str());
        DbgPrint("[%s]: uid=%s, name=%s.", "addParticipant", info.userId, info.nickName);
    }
    if (!role.empty())
        record->setRoleText(role);
    // Empty text means no statement and leaves the flag alone; "up" raises the hand and other text
    // lowers it.
    if (info.handUp[0])
        record->setHandUp(std::string(info.handUp) == "up");
    record->setAuthorized(info.freeLayoutPermission);
    record->setOnStage(info.onStage);
    record->setJoinTime(static_cast<int64_t>(info.joinTime));

    Json::Value extension;
    if (parseObject(info.extension, extension)) {
        if (extension.isMember("thirdPartyUid"))
            record->setThirdPartyUid(wide(jsonText(extension["thirdPartyUid"]).c_str()));
        if (extension.isMember("avatarUrl"))
            record->setAvatarUrl(wide(jsonText(extension["avatarUrl"]).c_str()));
        if (extension.isMember("reward"))
            record->setReward(jsonInt(extension["reward"]));
        if (extension.isMember("tag"))
            record->setTag(wide(jsonText(extension["tag"]).c_str()));
        // The type is checked before asBool(), which throws in JsonCpp for values such as strings.
        // A missing or non-boolean member counts as not muted.
        record->setWhiteMute(extension["white_mute"].isBool() && extension["white_mute"].asBool());
        record->setBlackMute(extension["black_mute"].isBool() && extension["black_mute"].asBool());
        // Only a fallback: a name set from info.nickName above, or still held by a returning
        // record, wins.
        if (extension.isMember("nickname") && record->userNameCopy().empty()) {
            std::string name = jsonText(extension["nickname"]);
            record->setUserName(wide(name.c_str()).c_str());
            DbgPrint("[%s]: uid=%s, name use in extension=%s.", "addParticipant", info.userId, name.c_str());
        }
    }
    if (isLocal) {
        // Account data fills the gaps the report left and does not overwrite values that came with
        // it.
        if (std::wstring(record->getThirdPartyUid()).empty())
            record->setThirdPartyUid(wide(workflow()->accountUserId().c_str()));
        if (std::wstring(record->getAvatarUrl()).empty())
            record->setAvatarUrl(wide(workflow()->accountAvatarUrl().c_str()));
        if (std::wstring(record->getTag()).empty())
            record->setTag(workflow()->accountRoleTag());
        std::lock_guard<std::mutex> guard(m_myLock);
        m_myself = record;
    }
    Json::Value extra;
    if (parseObject(info.extraInfo, extra) && extra.isMember("os"))
        record->setOsType(osKind(jsonText(extra["os"])));

    record->setRole(presenter ? 1 : 5);
    record->setHost(presenter);
    // Keeps the workflow's idea of the host in step with the host flag just set on the record.
    if (presenter)
        workflow()->modifyMeetingHost(uid);
    record->setSipUser(role == "sip");
    // The record is not in the list yet, so one is added to show the size as it will be.
    DbgPrint("[%s]:end uid=%s, role=%s, size=%d", "addParticipant", info.userId, info.role, size() + 1);
    record->setLocalRecordPermission(info.localRecordPermission);
    record->setCloudRecordPermission(info.cloudRecordPermission);
    record->setNetworkQuality(info.networkQuality);

    // Listed as the last step, so that other threads reading the roster do not find a new record
    // that is half filled.
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    m_participants.push_back(record);
    return true;
}

// Moves the records with this exact id from the roster to m_departed, where addParticipant() can
// pick them up again. An unknown id is no error: the result is true and the roster stays
// unchanged.
bool MeetingParticipantControllerImpl::removeParticipant(const char* userId)
{
    std::wstring uid = wide(userId);
    DbgPrint("[%s]:begin uid=%s, size=%d.", "removeParticipant", userId ? userId : "", size());
    {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        // The mark and the record go under the same lock. With three users and one leaving, size()
        // is 2 while the mark is set and still 2 afterwards; dropping the mark in a separate step
        // would let another thread briefly count 3.
        m_leaving.erase(uid);
        for (auto it = m_participants.begin(); it != m_participants.end();) {
            if ((*it)->userIdCopy() == uid) {
                std::lock_guard<std::mutex> departed(m_departedLock);
                (*it)->resetForDeparture();
                auto& slot = m_departed[uid];
                // A different record parked earlier under this id is retired before its slot is
                // overwritten, so pointers to it remain valid.
                if (slot && slot != *it)
                    retire(slot);
                slot = *it;
                it = m_participants.erase(it);
            } else {
                ++it;
            }
        }
    }
    DbgPrint("[%s]:end uid=%s, size=%d.", "removeParticipant", userId ? userId : "", size());
    return true;
}

// The snapshot is taken after the add, so the list given to listeners already contains the new
// user. As addParticipant() also returns true for a listed user, a repeated join report is
// announced again when notify is set.
void MeetingParticipantControllerImpl::onUserJoin(const zuv::rtc::UserInfo& info, bool notify)
{
    std::wstring uid = wide(info.userId);
    bool added = addParticipant(info, false);
    if (notify && added) {
        auto list = snapshot();
        m_listeners.notify([&](auto* sink) { sink->onUserJoin(list, uid.c_str(), nullptr); });
    }
}

// Listeners hear of the departure before the record is removed, so they can still look the user up
// by id in their callback. The meeting id is read up front for the same event.
void MeetingParticipantControllerImpl::onUserLeave(const char* userId, int)
{
    std::wstring uid = wide(userId);
    std::wstring meetingUid;
    if (auto record = findRecord(uid))
        meetingUid = record->getMeetingUid();
    auto list = snapshot();
    // The listeners read the record by id while it is still here, but hand the news on to other
    // threads, which may count the roster before it is dropped below: from now on it is not counted.
    {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        // findExact() locks m_listLock a second time on this thread, which works because the mutex
        // is recursive. An id that is not in the roster gets no mark.
        if (findExact(uid))
            m_leaving.insert(uid);
    }
    m_listeners.notify([&](auto* sink) { sink->onUserLeft(list, uid.c_str(), meetingUid.c_str()); });
    removeParticipant(userId);
}

// Stores the audio state as a number. A failure gives 0 and counts as muted. For the local user,
// muted and unmuted give 3 and 4 when the host did it and 1 and 2 otherwise; for others it is 1
// and 2, whatever byHost says.
void MeetingParticipantControllerImpl::notifyUserAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed)
{
    DbgPrint("[%s]:uid=%s, muted=%d", "notifyUserAudioStatusChanged", userId ? userId : "", muted ? 1 : 0);
    auto record = findExact(wide(userId));
    if (!record)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    if (failed) {
        record->setAudioState(0);
        record->setAudioMuted(true);
    } else if (record->isMyself()) {
        record->setAudioState((byHost ? 4 : 2) - (muted ? 1 : 0));
        record->setAudioMuted(muted);
    } else {
        record->setAudioMuted(muted);
        record->setAudioState(2 - (muted ? 1 : 0));
    }
}

void MeetingParticipantControllerImpl::notifyUserVideoStatusChanged(const char* userId, const char* deviceId,
                                                                    ZUVSDK::DeviceStatus& status)
{
    DbgPrint("[%s]:uid=%s, error=%d, muted=%d, force=%d, hostControl=%d", "notifyUserVideoStatusChanged",
             userId ? userId : "", status.deviceError, status.muted, status.force, status.hostControl);
    auto record = findExact(wide(userId));
    if (!record)
        return;
    std::string device = deviceId ? deviceId : "";
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    // A device error switches that device's video off and ends here, so the muted and force values
    // of the report are not applied.
    if (status.deviceError) {
        record->setVideoOn(device, false);
        return;
    }
    record->setVideoOn(device, !status.muted);
    // For the local user the forced flag changes only when the report comes from host control; for
    // other users it follows every report without a device error.
    if (!record->isMyself() || status.hostControl)
        record->setVideoForced(status.force);
}

// Takes the host flag away whatever the new role is; it is set again by notifyHostChanged() or
// addParticipant(). The events go out after the lock is released, the stage change before the role
// change, and the role event is sent even for a user who is not in the roster.
void MeetingParticipantControllerImpl::notifyRoleChanged(const char* userId, const char* role)
{
    std::wstring uid = wide(userId);
    std::string newRole = role ? role : "";
    bool stageChanged = false;
    bool onStage = false;
    if (auto record = findExact(uid)) {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        // Has to be read before the next line overwrites it, since the stage check below compares
        // the old role with the new one.
        std::string oldRole = record->roleText();
        record->setRoleText(newRole);
        record->setHost(false);
        DbgPrint("[%s]:userId=%s, oldRole=%s, newRole=%s.", "updateRoleParam", userId ? userId : "",
                 oldRole.c_str(), newRole.c_str());
        record->setRole(5);
        record->setCloudRecordPermission(false);
        // A host stepping down lands on the stage as a guest, or off it as a viewer when the stage
        // is full: that change is a stage change too.
        bool stageRole = newRole == "guest" || newRole == "viewer";
        bool fromStageRole = oldRole == "guest" || oldRole == "viewer" || oldRole == "presenter";
        if (stageRole && fromStageRole && oldRole != newRole) {
            std::string answer = workflow()->getUserData(userId ? userId : "", "onStage");
            onStage = util::compareString(answer, std::string("true"));
            // Read before the flag is updated. Example: a presenter on stage becomes a viewer and
            // the answer is "false": the flag is cleared, video off and audio muted are recorded,
            // and listeners get a stage event with false. If the answer is "true", the flag stays
            // set and no stage event follows.
            bool wasOnStage = record->isOnStage();
            if (!answer.empty())
                record->setOnStage(onStage);
            if (!onStage) {
                record->setVideoOn("0", false);
                record->setAudioMuted(true);
            }
            stageChanged = onStage != wasOnStage;
        }
    }
    DbgPrint("[%s]:userId=%s,stage has changed=%d.", "notifyRoleChanged", userId ? userId : "", stageChanged ? 1 : 0);
    if (stageChanged)
        m_listeners.notify([&](auto* sink) { sink->onIsOnStageChanged(uid.c_str(), onStage); });
    m_listeners.notify([&](auto* sink) { sink->onUserRoleChanged(uid.c_str()); });
}

// Applies a host change reported for one user. A user who is not in the roster is ignored
// completely, without an event to the listeners.
void MeetingParticipantControllerImpl::notifyHostChanged(const char* userId, const char* role)
{
    std::wstring uid = wide(userId);
    std::string newRole = role ? role : "";
    auto record = findRecord(uid);
    if (!record)
        return;
    bool wasOnStage = record->isOnStage();
    bool presenter = newRole == "presenter";
    {
        // This lock covers just the update of the roster; the listeners further down are called
        // without it.
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        for (const auto& r : m_participants) {
            if (r->userIdCopy() == uid) {
                r->setHost(presenter);
                r->setRole(presenter ? 1 : 5);
                if (presenter)
                    workflow()->modifyMeetingHost(uid);
            }
        }
    }
    if (uid == myUserId()) {
        Record me;
        {
            std::lock_guard<std::mutex> guard(m_myLock);
            me = m_myself;
        }
        // A raised hand is dropped when the local user is named in a host change: first in the
        // record, then by a request to the workflow.
        if (me && me->isHandUp()) {
            me->setHandUp(false);
            workflow()->lowerHand(myUserId().c_str());
        }
        bool whiteList = false;
        if (auto* meeting = workflow()->meetingInfo())
            whiteList = meeting->isChatWhiteList();
        // The chat unmute is a blocking REST round trip: never on the callback queue.
        if (whiteList || (me && (me->isWhiteMute() || me->isBlackMute()))) {
            // uid is captured by copy, because the task can run after this method has returned and
            // its locals are gone.
            m_workers.run([uid] { workflow()->unmuteUserChat(uid.c_str(), L"", L""); });
        }
        m_workers.run([] { workflow()->updateMeetingLinkStatus(); });
    }
    DbgPrint("[%s]:begin uid:%s, role:%s, stage:%d.", "notifyHostChanged", userId ? userId : "", newRole.c_str(),
             wasOnStage ? 1 : 0);
    // Uses the value read at the start. A user who was off stage is put on it, and the listeners
    // learn of the stage before they learn of the host change.
    if (!wasOnStage) {
        record->setOnStage(true);
        m_listeners.notify([&](auto* sink) { sink->onIsOnStageChanged(uid.c_str(), true); });
    }
    m_listeners.notify([&](auto* sink) { sink->onHostChangeNotification(uid.c_str()); });
}

// Updates the name in the screen shares, in the roster and, for the local user, in the account,
// before the listeners are told.
void MeetingParticipantControllerImpl::notifyUserNameChanged(const char* userId, const char* name)
{
    std::wstring uid = wide(userId);
    std::wstring newName = wide(name);
    {
        std::lock_guard<std::mutex> guard(m_sharingLock);
        for (const auto& record : m_sharingMembers) {
            // A share's id contains the id of the sharing user, so a substring search finds the
            // shares to rename along with their owner.
            if (record->userIdCopy().find(uid) != std::wstring::npos)
                record->setUserName(newName.c_str());
        }
    }
    if (auto record = findExact(uid)) {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        record->setUserName(newName.c_str());
    }
    // Until the local id is known myUserId() is empty and would equal an empty uid; the first test
    // keeps such a report from overwriting the account's nickname.
    if (!uid.empty() && uid == myUserId())
        workflow()->setAccountNickName(newName);
    m_listeners.notify([&](auto* sink) { sink->onUserNameChanged(uid.c_str(), newName.c_str()); });
}

void MeetingParticipantControllerImpl::notifyUserHandRaiseChanged(const char* userId, bool raised, bool flag)
{
    DbgPrint("[%s]:begin uid=%s, raised=%d.", "notifyUserHandRaiseChanged", userId ? userId : "", raised ? 1 : 0);
    std::wstring uid = wide(userId);
    if (auto record = findExact(uid))
        record->setHandUp(raised);
    // The first flag is inverted for the listeners: a raised hand is sent as false and a lowered
    // one as true. The event is sent even if the user is not in the roster.
    m_listeners.notify([&](auto* sink) { sink->onLowOrRaiseHandStatusChanged(uid.c_str(), !raised, flag); });
}

// An unknown user counts as having no video. As the lookup goes through findRecord(), a
// screen-share id gives the count of its owner.
int MeetingParticipantControllerImpl::getUserVideoCount(std::string userId)
{
    auto record = findRecord(wide(userId.c_str()));
    return record ? record->getVideoCount() : 0;
}

std::wstring MeetingParticipantControllerImpl::getUserThirdPartyUid(std::string userId)
{
    auto record = findRecord(wide(userId.c_str()));
    return record ? std::wstring(record->getThirdPartyUid()) : std::wstring();
}

bool MeetingParticipantControllerImpl::isUserVideoOn(std::string userId)
{
    auto record = findRecord(wide(userId.c_str()));
    return record && record->isVideoOn();
}

// Returns true when the report was stored, so a caller can tell news from repetition. A speaking
// report for a muted user is refused and changes nothing.
bool MeetingParticipantControllerImpl::reportUserAudioActive(const wchar_t* userId, bool speaking, int volume)
{
    auto record = findRecord(userId ? userId : L"");
    if (!record)
        return false;
    if (record->isAudioMuted() && speaking)
        return false;
    // Silence is stored each time it is reported, while speech is stored only if it is new. With a
    // user already speaking at volume 30, another report of 30 gives false and one of 31 gives
    // true.
    if (!speaking || !record->isSpeaking() || volume != record->volume()) {
        std::lock_guard<std::recursive_mutex> guard(m_listLock);
        record->setVolume(volume);
        record->setSpeaking(speaking);
        return true;
    }
    return false;
}

// Records a new stream on the user's record. A share id is resolved to its owner by findRecord(),
// so the track lands on the owner, while addCastParticipant() gets the id as it came in. mediaKind
// and trackType are tested independently, so one call can add an audio track and a video track.
void MeetingParticipantControllerImpl::notifyStreamAvailable(const char* userId, const char* streamId,
                                                             const char* deviceId, int mediaKind, int trackType)
{
    DbgPrint("[%s]", "notifyStreamAvailable");
    if (!userId || !streamId)
        return;
    std::wstring stream = wide(streamId);
    auto record = findRecord(wide(userId));
    if (record) {
        if (mediaKind == 1)
            record->addAudioTrack(stream);
        if (trackType == 2) {
            record->setScreenVideoTrack(stream);
            record->setSharingScreen(true);
            addCastParticipant(userId, streamId);
        } else if (trackType == 1) {
            record->addCameraVideoTrack(deviceId ? deviceId : "", stream);
        }
    } else {
        DbgPrint("[%s] participant not found", "notifyStreamAvailable");
        // The share is kept even without a roster entry for its user, so getSharingUser() can
        // still find it.
        if (trackType == 2)
            addCastParticipant(userId, streamId);
    }
}

// The counterpart of notifyStreamAvailable(), which clears what that method set for the same kinds
// of track.
void MeetingParticipantControllerImpl::notifyStreamRemoved(const char* userId, const char* streamId,
                                                           const char* deviceId, int mediaKind, int trackType)
{
    if (!userId)
        return;
    std::wstring stream = wide(streamId);
    auto record = findRecord(wide(userId));
    if (record) {
        if (mediaKind == 1)
            record->removeAudioTrack(stream);
        if (trackType == 2) {
            record->setScreenVideoTrack(L"");
            record->setSharingScreen(false);
            // The empty stream id removes the shares under this id whatever their stream, not just
            // the one reported.
            removeCastParticipant(userId, "");
        } else if (trackType == 1) {
            record->removeCameraVideoTrack(deviceId ? deviceId : "", stream);
        }
    } else if (trackType == 2) {
        // Mirrors the adding side, where a share can exist without a roster entry.
        removeCastParticipant(userId, "");
    }
}

void MeetingParticipantControllerImpl::notifyUserApplyLink(const char* text)
{
    m_listeners.notify([&](auto* sink) { sink->onUserApplyLink(text); });
}

void MeetingParticipantControllerImpl::notifyUserApplyUnlink(const char* text)
{
    m_listeners.notify([&](auto* sink) { sink->onUserApplyUnlink(text); });
}

void MeetingParticipantControllerImpl::notifyLinkStatusChanged(ZUVSDK::LinkStatus status)
{
    m_listeners.notify([&](auto* sink) { sink->onLinkStatusChanged(status); });
}

// Listeners are told even when the value is the same as before; changed is used for the log alone.
void MeetingParticipantControllerImpl::notifyIsAuthorizedChanged(const char* userId, bool authorized)
{
    DbgPrint("[%s]uid=%s.", "notifyIsAuthorizedChanged", userId ? userId : "");
    std::wstring uid = wide(userId);
    bool changed = false;
    if (auto record = findExact(uid)) {
        changed = record->isAuthorized() != authorized;
        record->setAuthorized(authorized);
    }
    DbgPrint("[%s]bAuthChanged=%d.", "notifyIsAuthorizedChanged", changed ? 1 : 0);
    m_listeners.notify([&](auto* sink) { sink->onAuthorizedChnaged(uid.c_str(), authorized); });
}

// Keeps both mute flags on the record, where notifyHostChanged() later reads them to decide
// whether the chat has to be unmuted.
void MeetingParticipantControllerImpl::notifyChatMuteStatusChanged(const char* userId, bool whiteMute, bool blackMute)
{
    DbgPrint("[%s]uid=%s.", "notifyChatMuteStatusChanged", userId ? userId : "");
    std::wstring uid = wide(userId);
    if (auto record = findExact(uid)) {
        record->setWhiteMute(whiteMute);
        record->setBlackMute(blackMute);
    }
    m_listeners.notify([&](auto* sink) { sink->onMuteChatChanged(uid.c_str(), whiteMute, blackMute); });
}

// count replaces the stored reward and is not added to it: 3 followed by 5 leaves 5.
void MeetingParticipantControllerImpl::notifyRewardChanged(const char* userId, int count)
{
    DbgPrint("[%s]uid=%s.", "notifyRewardChanged", userId ? userId : "");
    std::wstring uid = wide(userId);
    if (auto record = findExact(uid))
        record->setReward(count);
    m_listeners.notify([&](auto* sink) { sink->onRewardChanged(uid.c_str(), count); });
}

void MeetingParticipantControllerImpl::notifyLocalRecordPrivilegeChanged(std::string privilege)
{
    DbgPrint("[%s]privilege=%s.", "notifyLocalRecordPrivilegeChanged", privilege.c_str());
    std::lock_guard<std::recursive_mutex> guard(m_listLock);
    // "all" grants local recording to the whole roster. Other text, empty included, leaves it to
    // the host, judged by the host flag at this moment, so a later host change does not move the
    // permission by itself. No event is sent.
    for (const auto& record : m_participants)
        record->setLocalRecordPermission(privilege == "all" ? true : record->isHost());
}

void MeetingParticipantControllerImpl::notifyNetworkQuality(const char* userId, int quality)
{
    if (!userId)
        return;
    DbgPrint("[%s]uid:%s, quality:%d.", "notifyNetworkQuality", userId, quality);
    std::wstring uid = wide(userId);
    // A user missing from the roster has nothing to update, but the listeners still get the event
    // that follows.
    if (auto record = findExact(uid))
        record->setNetworkQuality(quality);
    m_listeners.notify([&](auto* sink) { sink->onNetworkQualityChanged(uid.c_str(), quality); });
}

void MeetingParticipantControllerImpl::notifyPhoneCallStatus(std::string userId, int status)
{
    DbgPrint("[%s]uid:%s, phone call:%d.", "notifyPhoneCallStatus", userId.c_str(), status);
    std::wstring uid = wide(userId.c_str());
    if (auto record = findExact(uid))
        record->setPhoneCallStatus(status);
    // The record keeps the full status number, while listeners get a yes or no that is true for 1
    // alone.
    m_listeners.notify([&](auto* sink) { sink->onPhoneCallStatusChanged(uid.c_str(), status == 1); });
}

void MeetingParticipantControllerImpl::notifyListParticipantData(const char* request, const char* data)
{
    // Null arguments and empty data are dropped without an event; an empty request text is still
    // passed on.
    if (!request || !data || !*data)
        return;
    std::wstring req = wide(request);
    std::wstring body = wide(data);
    // The texts are local wide copies, so a listener must copy them if it needs them after its
    // callback returns.
    m_listeners.notify([&](auto* sink) { sink->onListParticipantData(req.c_str(), body.c_str()); });
}
