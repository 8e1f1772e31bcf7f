#pragma once

#include <QString>

#include <functional>

class QWidget;

// The pre-meeting side's modal warnings (one "Ok" button). Main thread; blocks until dismissed.
class ModalAlert
{
public:
    using Handler = std::function<void(const QString& message, const QString& informative)>;

    static void show(const QString& message, const QString& informative, QWidget* parent = nullptr);
    // Replaces the dialog (tests record the alerts instead of blocking); an empty handler restores it.
    static void setHandler(Handler handler);
};
