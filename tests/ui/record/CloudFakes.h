/*
 * Builds the two callback sets a LocalRecordService takes, answering from plain fields and writing
 * outgoing actions to string lists. A test sets the fields, hands record() and road() to a
 * service, drives it and compares the lists. The callbacks hold a pointer to the Cloud and read
 * its fields when called, so a later change takes effect at once, but the Cloud has to stay in
 * place while a service can still call it.
 */
#pragma once

#include <LocalRecordService.h>

#include <QStringList>
#include <optional>

// The meeting, the controller and the boxes, scripted.
struct Cloud {
    std::optional<bool> ownHost = false;
    bool host = false, hostPresent = true, creator = true, controller = true, startAnswer = true;
    // confirm answers the message boxes and the ask box alike.
    bool confirm = true, muted = false, reconnecting = false;
    int mode = 1;
    std::optional<CloudRecordRoad::Meeting> meeting = CloudRecordRoad::Meeting{"c1", "r1", "Weekly"};
    // Both callback sets append to calls, so a local stop and a cloud end show up in the order
    // they ran.
    QStringList calls, messages, asked, events;

    CloudRecordRoad road()
    {
        CloudRecordRoad r;
        r.ownRecordIsHost = [this] { return ownHost; };
        r.isMeHost = [this] { return host; };
        r.hostPresent = [this] { return hostPresent; };
        r.isMeCreator = [this] { return creator; };
        r.creatorName = [] { return QString("Cora"); };
        r.roomMode = [this] { return mode; };
        r.meeting = [this] { return meeting; };
        r.hasController = [this] { return controller; };
        r.requestHostStart = [this] { calls << "request"; };
        r.refuse = [this](const QString& uid) { calls << "refuse:" + uid; };
        r.start = [this](const CloudRecordRoad::Meeting& m) {
            calls << "start:" + m.conferenceId + "/" + m.roomId + "/" + m.name;
            return startAnswer;
        };
        r.end = [this](const CloudRecordRoad::Meeting& m) {
            calls << "end:" + m.conferenceId + "/" + m.roomId;
        };
        r.ask = [this](const QString& text, const QString&, const QString&) {
            asked << text;
            return confirm;
        };
        r.event = [this](const std::string& e) { events << QString::fromStdString(e); };
        r.answerEvent = [this](bool noMore, bool ok) {
            // The bools are written as numbers: noMore true with ok false gives "answer:1:0".
            events << QString("answer:%1:%2").arg(noMore).arg(ok);
        };
        r.startEvent = [this] { events << "start"; };
        return r;
    }
    RecordRoad record()
    {
        RecordRoad r;
        r.allAudioMuted = [this] { return muted; };
        r.reconnecting = [this] { return reconnecting; };
        r.message = [this](const QString& key, bool) {
            messages << key;
            return confirm;
        };
        r.log = [](int, const QString&) {};
        r.stop = [this] { calls << "localStop"; };
        r.updateRow = [](const QString&, int) {};
        r.resetRecording = [] {};
        return r;
    }
};
