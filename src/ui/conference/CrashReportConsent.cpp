/*
 * Finds the newest crash report at program start and settles what happens to it, from the stored
 * settings or from the user's answer. An agreed report is remembered as a path in memory, which
 * the two queries at the end read; a declined one is moved to a subfolder. The start question
 * therefore has to run, and be answered, before those queries can reflect the user's choice.
 */
#include "CrashReportConsent.h"

#include "AppConfig.h"
#include "MacHelper.h"
#include "dialogs/CustomMessageDialog.h"
#include "util/Utils.h"
#include "util/Singleton.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace CrashReportConsent {

namespace {

// The report agreed to in this run.
QString& chosen()
{
    static QString path;
    return path;
}

QString translate(const char* text) { return QCoreApplication::translate("CrashReportConsent", text); }

// Out of the way of the next start's question and of the upload, still on this machine.
void keep(const QString& report)
{
    const QFileInfo info(report);
    const QString folder = info.absolutePath() + QStringLiteral("/Kept");
    // The search in waitingReport lists files of the top folder only, so a report moved here is
    // not found again. If the folder can't be made, the report stays where it is.
    if (QDir().mkpath(folder)) QFile::rename(report, folder + QLatin1Char('/') + info.fileName());
}

// Without remember the answer covers this report alone and the settings stay as they were. With
// it, a refusal stores false for both settings, and decide() then gives Keep at later starts.
void answered(const QString& report, bool send, bool remember)
{
    AppConfig* config = Singleton<AppConfig>::instance();
    if (remember) {
        config->setCrashReportUploadAllowed(send);
        config->setCrashReportAsk(false);
    }
    if (send) {
        chosen() = report;
    } else {
        keep(report);
    }
}

}  // namespace

// The wish to be asked outranks the stored answer: (true, true, true) gives Ask, and only (true,
// false, true) gives Send.
Step decide(bool reportWaiting, bool askAgain, bool alwaysSend)
{
    if (!reportWaiting) return Step::Nothing;
    if (askAgain) return Step::Ask;
    return alwaysSend ? Step::Send : Step::Keep;
}

QString waitingReport(const QString& folder, const QString& executable)
{
    QString newest;
    QDateTime newestTime;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        // The dash is part of the match, so a program "Meet" takes "Meet-17-4.crash" but not
        // "MeetHelper-17-4.crash".
        if (!file.fileName().startsWith(executable + QLatin1Char('-')) || !file.fileName().endsWith(".crash")) continue;
        // The empty check accepts the first match, before newestTime holds a real time. On equal
        // times the one listed first stays.
        if (newest.isEmpty() || file.lastModified() > newestTime) {
            newest = file.absoluteFilePath();
            newestTime = file.lastModified();
        }
    }
    return newest;
}

QWidget* askAtStart(QWidget* parent)
{
    AppConfig* config = Singleton<AppConfig>::instance();
    const QString report = waitingReport(MacHelper::getCrashFolder(), MacHelper::getExecutableName());
    switch (decide(!report.isEmpty(), config->crashReportAsk(), config->crashReportUploadAllowed())) {
        case Step::Nothing:
        case Step::Keep:
            // In both cases chosen() stays empty, so chosenReport() returns an empty text.
            return nullptr;
        case Step::Send:
            chosen() = report;
            return nullptr;
        case Step::Ask:
            break;
    }
    auto* box = new CustomMessageDialog(parent);
    box->setObjectName(QStringLiteral("crashReportBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setMessage(translate("Crash Report"),
                    translate("ZUVMeeting closed unexpectedly the last time it ran. Send the crash report to help "
                              "fix the problem? It is sent when you next join a meeting."),
                    false);
    box->setCheckboxText(translate("Remember my choice and don't ask again"));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setBtnConfirmText(translate("Send"));
    box->setBtnCancelText(translate("Don't Send"));
    // The report path is captured by value since the box is answered after this function has
    // returned.
    QObject::connect(box, &CustomMessageDialog::sgnAccepted, box,
                     [report](bool remember) { answered(report, true, remember); });
    QObject::connect(box, &CustomMessageDialog::sgnRejected, box,
                     [report](bool remember) { answered(report, false, remember); });
    // Deletion waits for the event loop, so the answer handlers finish while the box still exists.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The wrapped text decides the height at the box's width, in the box's own style sheet, which
    // has reached its texts only once the box shows.
    const auto fit = [box] {
        const int width = 440;
        // Lifts the limits that setFixedSize pinned in an earlier pass, so the second run measures
        // afresh.
        box->setMinimumSize(0, 0);
        box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // heightForWidth can be -1 when the layout has no such height, and the size hint then
        // wins. With a hint of 180 and a height of 210 the box becomes 440 by 210.
        box->setFixedSize(width, qMax(box->minimumSizeHint().height(), box->heightForWidth(width)));
    };
    fit();
    box->show();
    // A zero timer fires once the event loop runs again, after show() has applied the styles. With
    // the box as context it does nothing if the box is already gone.
    QTimer::singleShot(0, box, [box, fit] {
        fit();
        setDialogCenter(box, nullptr);  // centred at its final size
    });
    return box;
}

// A single "Send" is enough even when the setting forbids uploads, because chosen() then holds a
// path.
bool uploadAllowed() { return Singleton<AppConfig>::instance()->crashReportUploadAllowed() || !chosen().isEmpty(); }

QString chosenReport() { return chosen(); }

}  // namespace CrashReportConsent
