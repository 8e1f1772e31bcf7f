#pragma once

#include <QString>

#include <functional>

class QWidget;

// The pre-meeting side's warnings (one "Ok" button). Main thread. The box is modal to its window,
// centred over it and stays above it, but `show` returns at once: a page's bridge call that warns answers while the
// box is open, and the page keeps running. `closed` runs once the user has answered.
class ModalAlert
{
public:
    using Handler = std::function<void(const QString& message, const QString& informative)>;

    static void show(const QString& message, const QString& informative, QWidget* parent = nullptr,
                     std::function<void()> closed = {});
    // Replaces the dialog (tests record the alerts instead of showing them; `closed` runs at once);
    // an empty handler restores it.
    static void setHandler(Handler handler);
};
