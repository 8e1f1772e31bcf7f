#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The dialogs the conference manager puts in front of the user. Main thread.
class ConferencePrompts {
public:
    virtual ~ConferencePrompts() = default;

    // "Select PC audio": true when the user chose to use the computer audio.
    virtual bool askUsePcAudio(QWidget* parent) = 0;
    // The "You have raised hand" reminder; an open one is only shown again.
    virtual void showHandRaisedReminder(QWidget* parent, const QString& message) = 0;
    // A request-to-speak dialog of that id; an open one is only shown again. onAccept runs when the
    // user asks to speak.
    virtual void showRequestToSpeak(QWidget* parent, const QString& dialogId, const QString& message,
                                    const QString& secondText, std::function<void()> onAccept) = 0;
    // A modal notice with OK only.
    virtual void showNotice(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal question with OK and Cancel: true when confirmed.
    virtual bool askConfirm(QWidget* parent, const QString& title, const QString& text) = 0;

    // The UI's own dialogs.
    static std::shared_ptr<ConferencePrompts> makeDefault();
};
