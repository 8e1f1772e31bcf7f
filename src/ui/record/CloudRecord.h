#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

// The meeting as the cloud recording sees it; by default the conference manager and its recording
// controller answer. Main thread.
struct CloudRecordRoad {
    struct Meeting {
        QString conferenceId, roomId, name;
    };
    // Whether the own participant record says host; nothing without the record.
    std::function<std::optional<bool>()> ownRecordIsHost;
    std::function<bool()> isMeHost;
    std::function<bool()> hostPresent;
    std::function<bool()> isMeCreator;
    std::function<QString()> creatorName;
    std::function<int()> roomMode;
    std::function<std::optional<Meeting>()> meeting;
    std::function<bool()> hasController;
    std::function<void()> requestHostStart;
    std::function<void(const QString& uid)> refuse;
    std::function<bool(const Meeting& meeting)> start;
    std::function<void(const Meeting& meeting)> end;
    // A box with the text and a confirm and a cancel button; true when confirmed.
    std::function<bool(const QString& text, const QString& confirm, const QString& cancel)> ask;
    std::function<void(const std::string& event)> event;
    std::function<void(bool noMoreTips, bool accepted)> answerEvent;
    std::function<void()> startEvent;

    static CloudRecordRoad conference();
    // The translation of a key of the recording service.
    static QString text(const char* key);
};
