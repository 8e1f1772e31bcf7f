/*
 * Turns conference notifications into text lines that a test can compare whole. Each callback
 * formats its arguments and hands the line to add, which appends it under mutex_ and then calls
 * the on_line hook with the lock released. JSON arguments pass through compact first, so the
 * expected texts need no layout. Tests read the result through lines, has or take; take also
 * empties the list, so a test can compare one step at a time. The lock lets callbacks and readers
 * run on different threads.
 */
#pragma once
// A conference client observer that writes every call as one line, for tests.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "rtc/sdk/conference/ConferenceClient.h"

namespace zuv::rtc::conference::test {

using zuv::rtc::base::Exception;

// Every observer call as one line.
class Log : public ConferenceClientObserver {
public:
    void OnStreamAdded(std::shared_ptr<zuv::rtc::base::RemoteStream> s) override
    {
        add("stream+ " + s->Id());
    }
    // A mixed stream gets its own prefix, so a test sees which of the two overloads the client
    // chose.
    void OnStreamAdded(std::shared_ptr<RemoteMixedStream> s) override { add("mixed+ " + s->Id()); }
    void OnStreamRemoved(const std::string& id) override { add("stream- " + id); }
    void OnMessageReceived(const std::string& m, const std::string& f, const std::string& t) override
    {
        add("text " + m + "|" + f + "|" + t);
    }
    void OnParticipantJoined(std::shared_ptr<Participant> p) override { add("joined " + p->Id()); }
    void OnParticipantLeft(const std::string& id) override { add("left " + id); }
    void OnServerDisconnected(const Exception& e) override
    {
        add("disconnected " + std::to_string(e.Type()) + " " + e.Message());
    }
    void OnConferenceUpdate(const std::string& j) override { add("update " + compact(j)); }
    void OnRequestOpenDevice(const std::string& j) override { add("openDevice " + compact(j)); }
    void OnControlledMute(const std::string& j) override { add("mute " + compact(j)); }
    void OnRelogin(const std::string& j) override { add("relogin " + compact(j)); }
    void OnServerReconnect(const Exception& e) override
    {
        // An empty message leaves the blank after the number: "reconnect 0 " ends in a space.
        add("reconnect " + std::to_string(e.Type()) + " " + e.Message());
    }
    void OnTrackAdded(std::shared_ptr<TrackRecord> r) override { add("track+ " + r->track_id); }
    void OnTrackRemoved(const std::string& transport, const std::string& track) override
    {
        add("track- " + transport + " " + track);
    }
    void OnPcChannelError(const std::string& session, const std::string& stream,
                          std::shared_ptr<Exception> e) override
    {
        // An empty session or stream id still leaves its blanks, so no session and stream "s" give
        // "pcError  s 3007 forced". The exception is dereferenced and must not be null.
        add("pcError " + session + " " + stream + " " + std::to_string(e->Type()) + " " + e->Message());
    }
    void OnConferenceError(const std::string& session, const std::string& stream,
                           std::shared_ptr<Exception> e) override
    {
        add("confError " + session + " " + stream + " " + std::to_string(e->Type()) + " " + e->Message());
    }
    void OnRecordAdded(std::shared_ptr<ConferenceRecord> r) override
    {
        add("record+ " + r->Id() + " " + r->Type());
    }
    void OnRecordLeft(std::shared_ptr<ConferenceRecord> r) override
    {
        // Gives the reason where OnRecordAdded gives the type; without a reason the line ends in a
        // blank, "record- rec ".
        add("record- " + r->Id() + " " + r->Reason());
    }
    void OnFreeLayout(const std::string& j) override { add("freeLayout " + compact(j)); }
    void OnBlackboardSnap(const std::string& j) override { add("snap " + compact(j)); }
    void OnLiveChanged(const std::string& s, const std::string& l, const std::string& st,
                       const std::string& r) override
    {
        add("live " + s + "|" + l + "|" + st + "|" + r);
    }
    void OnLogCommand(const std::string& j) override { add("log " + compact(j)); }
    void OnLink(const std::string& j) override { add("link " + compact(j)); }
    void OnUnLink(const std::string& j) override { add("unlink " + compact(j)); }
    void OnWhiteboardStreams(const std::string& j) override { add("whiteboard " + compact(j)); }
    void OnResetChatroom(const std::string& j) override { add("reset " + compact(j)); }
    void OnNetworkStatus(const std::vector<std::shared_ptr<NetworkStatusInfo>>& list) override
    {
        std::string line = "network";
        // Entries keep the order of the list, for example "network me=1 p2=3".
        for (const auto& i : list) line += " " + i->participant_id + "=" + std::to_string(i->network_status);
        add(line);
    }
    void OnLinkStatus(const std::string& j) override { add("linkStatus " + compact(j)); }
    void OnBanLive(const std::string& j) override { add("banLive " + compact(j)); }
    void OnResourceUpdated(std::shared_ptr<ConferenceResource> r,
                           const std::vector<std::string>& changed) override
    {
        std::string line = "resource " + r->category + "/" + r->no;
        // Appends the names of the changed fields; a notice that changed nothing ends after the
        // number, as in "resource pad/1".
        for (const auto& c : changed) line += " " + c;
        add(line);
    }
    void OnGroupMessage(const std::string& t, const std::string& m) override
    {
        add("group " + t + " " + compact(m));
    }

    // Drops blanks, tabs and line ends outside quoted text and keeps those inside: {"a": "b c"}
    // becomes {"a":"b c"}. Each quote character switches between the two states.
    static std::string compact(const std::string& json)
    {
        std::string out;
        bool in_text = false;
        for (char c : json) {
            if (c == '"') in_text = !in_text;
            if (!in_text && (c == '\n' || c == '\t' || c == ' ')) continue;
            out += c;
        }
        return out;
    }
    // Returns a copy, so the caller can walk it while further lines arrive.
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool has(const std::string& line)
    {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex_);
        // Takes the lines and leaves an empty list in one locked step, so no line is lost or seen
        // twice between two calls.
        return std::exchange(lines_, {});
    }
    // Runs after each added line, on the thread that made the notification; an empty function is
    // skipped.
    std::function<void()> on_line;

private:
    void add(std::string line)
    {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        // The lock is already released, so the hook may call lines or take, which lock the same
        // non-recursive mutex.
        if (on_line) on_line();
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zuv::rtc::conference::test
