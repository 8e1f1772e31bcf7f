#pragma once

// What the toasts need of the meeting: participant names and the hand-raise answers. The default
// goes to the conference manager; tests give fakes.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ToastRoad {
public:
    virtual ~ToastRoad() = default;
    // The participant's display name; empty when there is no such participant.
    virtual std::optional<QString> userName(const QString& userId) = 0;
    virtual void putDownAllHands() = 0;
    virtual bool isUserOnStage(const QString& userId) = 0;
    virtual void putOnStage(const QString& userId) = 0;
    virtual void unmuteMicrophone(const QString& userId) = 0;
    virtual void showParticipantList() = 0;
    virtual void log(int level, const QString& text) = 0;
    // Milliseconds since the epoch.
    virtual qint64 now() = 0;
    // Whether the meeting is a class: its full screen is left otherwise (its board keeps the double click).
    virtual bool inClass() { return false; }
};

std::shared_ptr<ToastRoad> makeDefaultToastRoad();
