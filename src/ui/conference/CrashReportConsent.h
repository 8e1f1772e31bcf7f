#pragma once

// The user's say over the report a crash left behind: at the next start a box asks whether to send
// it ("Send", "Don't Send", and "don't ask again", which remembers the answer in the settings),
// and the join completion sends only what the user agreed to. Main thread.

#include <QString>

class QWidget;

namespace CrashReportConsent {

enum class Step {
    Nothing,  // no report waits
    Ask,      // show the question
    Send,     // the remembered answer: send it
    Keep,     // the remembered answer: it stays on this machine
};

Step decide(bool reportWaiting, bool askAgain, bool alwaysSend);

// The newest report of `executable` at the top of the crash folder, "" when there is none.
// Reports the user chose not to send lie in its "Kept" folder.
QString waitingReport(const QString& folder, const QString& executable);

// Decides for the waiting report of this program and shows the question when no answer is
// remembered; `parent` is the window the box stays above (none: a window of its own). The box
// when one shows, else null.
QWidget* askAtStart(QWidget* parent);

// Whether the join completion may send a crash report, and the report the user agreed to in this
// run ("" when none).
bool uploadAllowed();
QString chosenReport();

}  // namespace CrashReportConsent
