/*
 * Takes a client through one whole life: a private X server, an account, a meeting, one of four
 * endings, then a check of the files it left. runQuitRound sets the order, and the inspection
 * comes last because it judges what was written at exit. Steps report through strings, where empty
 * means the step went well; newMeetingJoined is the other way round and returns empty on failure.
 * Findings gather in one QuitOutcome, and the first step that fails keeps later ones from running.
 * The sign-in, join and link-dropping helpers also serve tests that drive a client themselves.
 */
#include "QuitRound.h"

#include "PrivateXServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>

#include <cstdlib>
#include <memory>
#include <optional>

namespace zuv::road {

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

// Text that is not JSON, or is JSON but no array, gives an empty array, so a loop over the result
// simply does nothing.
QJsonArray parsedArray(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

// Files below `root` whose path holds `part`, or (`suffix`) ends in it.
QStringList filesOf(const QString& root, const QString& part, bool suffix = false)
{
    QStringList out;
    // Hidden is needed because the client keeps its data below dot folders such as .local.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Without `suffix` the whole path is searched, so a folder's name is enough to match the
        // files inside it.
        if (suffix ? f.endsWith(part) : f.contains(part)) out << f;
    }
    return out;
}

// The window of `pid` with this title, 0 if none.
unsigned long windowTitled(Desk& desk, qint64 pid, const QString& title, unsigned long except = 0)
{
    // An `except` of 0 leaves out nothing, as 0 is no window's id.
    for (const Desk::Window& w : desk.windowsOf(pid))
        if (w.id != except && w.title == title) return w.id;
    return 0;
}

// Ends the client as `ending` says; "" when every step happened.
QString end(Ending ending, const zuv::test::ServiceInfo& service, Client& c, std::optional<Desk>& screenDesk,
            std::unique_ptr<zuv::test::PrivateXServer>& screen, const QString& number)
{
    // This reference dies once screenDesk is reset, so the XServerGone branch must not touch
    // `desk` after that.
    Desk& desk = *screenDesk;
    const unsigned long meeting = c.meetingWindow(desk);
    const qint64 pid = c.pid();
    switch (ending) {
        // Nothing to do here: the SIGTERM comes from the stop() that runQuitRound calls after each
        // ending.
        case Ending::Terminated:
            return {};
        case Ending::WindowsClosed: {
            // Leaving asks first; the home window comes back and closing it quits.
            desk.close(meeting);
            // Declared outside the wait because the title of the box found there is needed to
            // answer it.
            Desk::Window box;
            if (!waitUntil([&] { return (box = leaveQuestion(desk, pid, meeting)).id != 0; }, kStepMs))
                return "closing the meeting window asked nothing";
            // The result is not looked at; an answer that did not take shows as a timeout of the
            // next wait.
            c.answerBox(desk, box.title, kLeaveQuestionConfirm);
            if (!waitUntil([&] { return c.meetingWindow(desk) == 0 && c.homeWindow(desk) != 0; }, kStepMs))
                return "not back home after leaving";
            desk.close(c.homeWindow(desk));
            if (!waitUntil([&] { return !c.running(); }, kStepMs)) return "closing the home window did not quit";
            return {};
        }
        case Ending::XServerGone:
            screenDesk.reset();  // the driver's own connection goes first: Xlib ends a program that loses it
            screen.reset();
            if (!waitUntil([&] { return !c.running(); }, kStepMs)) return "the client outlived its X server";
            return {};
        case Ending::EndedWithABoxOpen:
            // The leave question is open when the server drops the meeting; the client's own box
            // about it is open when the program is stopped.
            desk.close(meeting);
            if (!waitUntil([&] { return leaveQuestion(desk, pid, meeting).id != 0; }, kStepMs))
                return "closing the meeting window asked nothing";
            dropLinks(service, number, "gone", 10010);
            if (!waitUntil([&] { return windowTitled(desk, pid, "Warning") != 0; }, kStepMs))
                return "no box says the meeting was lost";
            return {};
    }
    return "unknown ending";
}

}  // namespace

const char* nameOf(Ending e)
{
    switch (e) {
        case Ending::Terminated: return "SIGTERM in a meeting";
        case Ending::WindowsClosed: return "meeting window then home window closed";
        case Ending::XServerGone: return "X server gone";
        case Ending::EndedWithABoxOpen: return "meeting ended with a box open, then SIGTERM";
    }
    return "?";
}

// These become the names of parameterised tests, so they may hold only letters, digits and
// underscores; nameOf has the wording for people.
const char* keyOf(Ending e)
{
    switch (e) {
        case Ending::Terminated: return "Terminated";
        case Ending::WindowsClosed: return "WindowsClosed";
        case Ending::XServerGone: return "XServerGone";
        case Ending::EndedWithABoxOpen: return "EndedWithABoxOpen";
    }
    return "Unknown";
}

// Sends one drop event to each session in the meeting's room, so number 987654321 reaches the
// sessions whose roomId is room-987654321. With no such session nothing is sent and nothing is
// reported; the caller notices only when its own wait runs out.
void dropLinks(const zuv::test::ServiceInfo& service, const QString& number, const char* reason, int code)
{
    for (const QJsonValue& s : parsedArray(service.controlGet("/conference/sessions"))) {
        if (s.toObject().value("roomId").toString() != "room-" + number) continue;
        const QJsonObject why{{"reason", reason}, {"code", code}};
        service.controlPost("/conference/push",
                            QJsonDocument(QJsonObject{{"event", "drop"}, {"sid", s.toObject().value("sid")},
                                                      {"args", QJsonArray{why}}})
                                .toJson(QJsonDocument::Compact)
                                .toStdString());
    }
}

// Creates the account before the client starts, with a password derived from its name: "quitter"
// gets "quitter-pass". The reply to the creation is not checked, so a failure there shows up only
// at sign-in.
QString signInAs(const zuv::test::ServiceInfo& service, Client& c, Desk& desk, const QString& account)
{
    const QString password = account + "-pass";
    service.controlPost("/usercenter/users",
                        QJsonDocument(QJsonObject{{"login_name", account}, {"org_code", "zuv"}, {"password", password},
                                                  {"nick_name", account}})
                            .toJson(QJsonDocument::Compact)
                            .toStdString());
    if (!c.start()) return "the client did not start";
    if (!waitUntil([&] { return c.homeWindow(desk) != 0; }, kStartMs)) return "no home window:\n" + c.log();
    return c.signIn(desk, account, password, account, kStepMs);
}

// Returns the number only once the meeting window is really there, since the endings need that
// window to act on. Any step that fails gives an empty string.
QString newMeetingJoined(Client& c, Desk& desk)
{
    const QString number = c.createMeeting(desk, false, kStepMs);
    if (number.isEmpty()) return {};
    if (!c.joinByNumber(desk, number, kStepMs, false).isEmpty()) return {};
    if (!c.joinOutcome(kStepMs * 2).startsWith("You are in the meeting")) return {};
    return waitUntil([&] { return c.meetingWindow(desk) != 0; }, kStepMs) ? number : QString();
}

// Call it after the client has ended, or files still being written may look cut. It adds to `out`
// and clears nothing.
void inspectDataFolder(const QString& root, QuitOutcome& out)
{
    for (const QString& r : filesOf(root + "/home", "DiagnosticReports")) {
        QFile report(r);
        // A report that cannot be opened is still listed, with its path and no text.
        out.crashReports << r + ":\n" + (report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString());
    }
    QFile output(root + "/output.txt");
    if (output.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(output.readAll()).split('\n'))
            if (line.contains("terminate called") || line.contains("Segmentation fault") ||
                line.startsWith("Aborted") || line.contains("core dumped"))
                out.aborts << line;

    // What the program keeps of its own (the web engine's folders are the engine's).
    const QString data = root + "/home/.local/share/ZUVMeeting";
    const auto own = [](const QString& f) { return !f.contains("/webprofiles/") && !f.contains("/QtWebEngine/"); };
    for (const QString& ini : filesOf(root + "/home/.config", ".ini", true) +
                                  filesOf(root + "/home/.config", ".conf", true) + filesOf(data, ".ini", true)) {
        if (!own(ini)) continue;
        ++out.filesChecked;
        QSettings settings(ini, QSettings::IniFormat);
        // Qt may leave sections unparsed until keys are asked for, so this call has to come before
        // status() is read.
        settings.allKeys();
        if (settings.status() != QSettings::NoError) out.incompleteFiles << ini + ": does not read as settings";
    }
    for (const QString& json : filesOf(data, ".json", true)) {
        if (!own(json)) continue;
        ++out.filesChecked;
        QFile f(json);
        QJsonParseError error{};
        if (!f.open(QIODevice::ReadOnly)) {
            out.incompleteFiles << json + ": unreadable";
            continue;
        }
        // An empty file is a parse error too, so one cut down to nothing is reported.
        QJsonDocument::fromJson(f.readAll(), &error);
        if (error.error != QJsonParseError::NoError) out.incompleteFiles << json + ": " + error.errorString();
    }
    for (const QString& db : filesOf(data, ".db", true)) {
        // As the next start opens it: a journal left behind is rolled back, then every page is read.
        ++out.filesChecked;
        QProcess sqlite;
        sqlite.start("sqlite3", {db, "PRAGMA integrity_check;"});
        const bool ran = sqlite.waitForFinished(30000);
        const QString said = QString::fromUtf8(sqlite.readAllStandardOutput() + sqlite.readAllStandardError()).trimmed();
        // An intact database answers exactly "ok". A sqlite3 that is not installed or takes over
        // 30 seconds also counts against the file.
        if (!ran || sqlite.exitCode() != 0 || said != "ok") out.incompleteFiles << db + ": " + said;
    }
    for (const QString& lines : filesOf(data, ".jsonl", true)) {  // the analytics events, a JSON object a line
        QFile f(lines);
        if (!f.open(QIODevice::ReadOnly)) continue;
        ++out.filesChecked;
        const QByteArray text = f.readAll();
        if (!text.isEmpty() && !text.endsWith('\n')) out.incompleteFiles << lines + ": its last line is cut";
        // Splitting "{}\n{}\n" gives "{}", "{}" and an empty piece after the last newline, hence
        // the test for empty lines.
        for (const QByteArray& line : text.split('\n'))
            if (!line.isEmpty() && !QJsonDocument::fromJson(line).isObject()) {
                out.incompleteFiles << lines + ": a line that is no JSON object";
                break;
            }
    }
    for (const QString& log : filesOf(data + "/log", ".log", true)) {
        QFile f(log);
        // An empty log has no last byte to look at, so it is skipped and not counted.
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0) continue;
        ++out.filesChecked;
        f.seek(f.size() - 1);
        if (f.read(1) != "\n") out.incompleteFiles << log + ": its last line is cut";
    }
}

QuitOutcome runQuitRound(const zuv::test::ServiceInfo& service, Ending ending, const QString& name,
                         const QString& account, bool keepFolder)
{
    QuitOutcome out;
    QString root;
    {
        auto screen =
            std::make_unique<zuv::test::PrivateXServer>(std::vector<std::string>{"-screen", "0", "1600x1000x24"});
        if (screen->display().empty() || !screen->startWindowManager()) {
            out.failure = "no X server of its own";
            // Returning here also skips the inspection, which with `root` still empty would search
            // the machine's own /home.
            return out;
        }
        // Set before the Desk is built and the client started, as neither is handed a display.
        setenv("DISPLAY", screen->display().c_str(), 1);
        // Optional, so that end() can close this connection before it takes the X server away.
        std::optional<Desk> desk(std::in_place);
        if (!desk->ok()) {
            out.failure = "no connection to its X server";
            return out;
        }
        // Declared after the screen and the desk, so at the end of the block the client goes first
        // and the X server last.
        Client c(name, service);
        root = c.root();
        out.failure = signInAs(service, c, *desk, account);
        const QString number = out.failure.isEmpty() ? newMeetingJoined(c, *desk) : QString();
        if (out.failure.isEmpty() && number.isEmpty()) out.failure = "no meeting joined";
        if (out.failure.isEmpty()) out.failure = end(ending, service, c, desk, screen, number);
        // Runs after a failed step as well, so no client is left behind when its folder is
        // inspected.
        out.hung = !c.stop();  // SIGTERM to whatever is left of it
        if (!out.failure.isEmpty() || out.hung) out.log = c.log().right(6000);
    }
    inspectDataFolder(root, out);
    // A round that was not clean keeps its folder for study, whatever keepFolder says.
    if (!keepFolder && out.clean()) QDir(root).removeRecursively();
    return out;
}

}  // namespace zuv::road
