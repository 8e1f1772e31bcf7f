#pragma once

// Drives real ZUVMeeting processes as a person would: X input through the X server's test
// extension, screenshots off the screen, and the home page read (never changed) through the
// web engine's DevTools port. Used by the road tests, the road benchmarks and the run smoke
// (zuv_run_smoke, which drives scripts/run itself).

#include "TestService.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

class QTcpSocket;

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuv::road {

using Clock = std::chrono::steady_clock;

// The two people's microphone tones. Both play at once, each hearing the other's: an echo
// canceller takes a steady near-end tone for echo when the far end's tone leaks into its bin or
// stays phase-locked to it block after block (440 and 660 Hz are both), and holds it 26-36 dB
// down. Multiples of 125 Hz an odd multiple of 125 Hz apart keep their level in both directions.
constexpr int kToneAlice = 500;
constexpr int kToneBob = 875;

// Polls `done` until it holds or `ms` passed; never a fixed sleep.
bool waitUntil(const std::function<bool()>& done, int ms, int everyMs = 100);

// Whether a look shows the test camera's picture: its white bar upright on its dark grey ground,
// or a fifth of the look in that ground's grey (the bar may be out of the look). An avatar, a
// spinner, the black of an empty view or the window's own panes and dividers are none of these.
bool showsTestCamera(const QImage& look);

// How many of the test camera's pictures a one-pixel-high row crosses: runs of its greys that
// hold some of its ground, between stretches of the skin's tinted backgrounds.
int cameraPicturesAcross(const QImage& row);

// Whether a look holds a few pixels of the lists' strong red: a participant list's mark of a closed
// microphone or a muted chat.
bool showsListRed(const QImage& look);

class Artifacts;
class PageProbe;
class Desk;
class Client;

// Presses a button of a client's bottom bar by its object name ("toolButtonAudio"), again only
// while its face shows no change (a click the loaded display lost): for a button that switches,
// where a second press undoes the first. True when its face changed.
bool pressBarButton(Desk& desk, Client& who, const QString& button);

// Writes `text` in the meeting's chat page `chat` of the client's chat window (`window` finds it:
// it may be made anew) and sends it
// with Return, clicking into its input again while the input does not take the text. True once
// the input is empty again (the page sent it).
bool sayInChat(Desk& desk, Client& who, PageProbe& chat, const std::function<unsigned long()>& window,
               const QString& text);
// A client's chat window, titled "Chat"; 0 while it has none.
unsigned long chatWindowOf(Desk& desk, Client& c);
// Opens a client's chat from the bottom bar (again while no window comes) and attaches `chat` to
// its loaded page; "" when done, else what failed.
QString openChatPage(Desk& desk, Client& c, PageProbe& chat, int stepMs = 60000);
// A script for a chat page: whether its list shows `content` from `name`, as sent by its own
// client (`mine`) or by another.
QString chatShows(const QString& name, const QString& content, bool mine);

// The host's bar's Live opens the live settings, whose page's `button` ("#start" or "#stop") asks
// the meeting server for the change; again while `done` does not hold. True once it holds. The
// settings window's picture goes to `artifacts` when given.
bool askLive(Desk& desk, Client& host, const QString& button, const std::function<bool()>& done,
             Artifacts* artifacts = nullptr, int stepMs = 60000);

// The host's list of link requests from the tool box (the bar's More), whose requests button is on
// while the meeting is live; "" once the list's switch shows, else what failed. `toolBox` reads the
// tool box while it shows the button on. A click the sliding bar lost opens nothing: what did open is
// closed and More clicked again.
QString openLinkRequests(Desk& desk, Client& host, Artifacts* artifacts = nullptr,
                         const std::function<void()>& toolBox = {}, int stepMs = 60000);
// Clicks the open list's switch where the program has it once the X server has it there, again
// while `done` does not hold; true once it holds.
bool switchLinkRequests(Desk& desk, Client& host, const std::function<bool()>& done, int stepMs = 60000);

// The conference server's account of what it receives on the publish session of the person
// with this user name in `room` (its record of the room): "videoFrames", "audioRms" (the loudest
// so far), ...; empty while there is none.
QJsonObject receivedFrom(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user);
// The id of that publish session; empty while there is none.
QString publicationOf(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user);

// The id of the subscribe session that carries that publication (of whoever subscribes it);
// empty while there is none.
QString subscriptionTo(const zuv::test::ServiceInfo& service, const QJsonObject& room, const QString& user);

// Has the service hold the path of the media session `sessionOf` names as if it died (it hears
// and answers nothing of it, so consent lapses at both ends) and waits up to limitMs for the
// client to make another (`sessionOf` names a new one) through which `flowing` holds. Empty when
// it did, else what went wrong; `what` names the session in both.
QString loseTheSession(const zuv::test::ServiceInfo& service, const QString& what,
                       const std::function<QString()>& sessionOf, const std::function<bool()>& flowing,
                       int limitMs = 75000);
// The same for the user's publication, flowing once its pictures reach the service again.
QString loseThePublication(const zuv::test::ServiceInfo& service, const std::function<QJsonObject()>& room,
                           const QString& user, int limitMs = 75000);

// The X server of the test environment: windows, input, screenshots.
class Desk {
public:
    Desk();
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    bool ok() const { return m_display != nullptr; }

    struct Window {
        unsigned long id = 0;
        QString title;
        QRect frame;  // on the screen
    };
    // Mapped top-level windows of a process, as the window manager lists them.
    std::vector<Window> windowsOf(qint64 pid) const;
    QRect geometry(unsigned long window) const;
    // The whole screen (the root window).
    QRect screen() const;
    bool moveTo(unsigned long window, int x, int y);
    // Whether the window manager stacks `upper` above `lower` (both listed by it).
    bool stackedAbove(unsigned long upper, unsigned long lower) const;
    // Brings the window to the front with the focus, as a click on its frame would.
    bool activate(unsigned long window);

    // The window that has the focus (the window manager's active window); 0 when none.
    unsigned long activeWindow() const;
    // Asks the window manager to put the window into full screen or take it out, as its own key
    // or window menu does; true once the window manager says it did.
    bool fullScreen(unsigned long window, bool full);

    // Asks the window to close, as its frame's close button does.
    void close(unsigned long window);

    void pointerTo(int x, int y);
    void click(int x, int y);
    // Two clicks sent to the X server at once: it stamps both as it reads them, so they make a
    // double click however long this process waits to be run; two `click`s can come apart by more
    // than the double-click time on a busy machine.
    void doubleClick(int x, int y);
    // Presses the left button at the first point, moves through the others and lets go at the
    // last, as a hand draws; the X server spaces the moves `stepMs` apart.
    void drag(const std::vector<QPoint>& path, int stepMs = 15);
    // Turns the wheel at (x, y) by `notches`, away from the user (up) when positive.
    void scroll(int x, int y, int notches);
    // Types plain text (printable ASCII) into whatever has the focus.
    void type(const QString& text);
    void key(const char* keysymName, bool control = false);

    QImage grab(const QRect& area) const;

    // Holds `text` as the X clipboard's content (UTF-8), as a program a person copied it from
    // does, until another owner takes the clipboard or the desk goes: a window of its own answers
    // the requests on a thread of its own. False when the clipboard could not be taken.
    bool holdClipboard(const QString& text);

private:
    void* m_display = nullptr;
    class ClipboardOwner;
    std::unique_ptr<ClipboardOwner> m_clipboard;
};

// The leave question a meeting window asks on close ("Leave Meeting", or "Leave Class" in a
// class): one of the process's windows other than `except`, or none.
Desk::Window leaveQuestion(const Desk& desk, qint64 pid, unsigned long except);
// The object name of its confirm button.
inline constexpr const char* kLeaveQuestionConfirm = "btnConfirm";

// The host's bar's Live opens the live settings (once, unless they show); true once their page,
// read through `page`, has the meeting's answer. Their window goes to `settings`.
bool openLiveSettings(Desk& desk, Client& host, PageProbe& page, Desk::Window& settings, int stepMs = 60000);

// A page of a client's web engine, read through its DevTools port.
class PageProbe {
public:
    PageProbe() = default;
    ~PageProbe();
    PageProbe(const PageProbe&) = delete;
    PageProbe& operator=(const PageProbe&) = delete;

    // Connects to the first page whose address contains `urlPart`.
    bool attach(int devtoolsPort, const QString& urlPart);
    bool attached() const { return m_socket != nullptr; }
    // The value of a side-effect free expression ("undefined" on failure).
    QJsonValue read(const QString& expression, int ms = 10000);
    // Waits up to `ms` until the keys typed go to `element` (a script expression naming one of the
    // page's elements): it is the page's active element and the page has the keyboard. A click
    // makes it active at once, but the window manager hands the keyboard to its window in its own
    // time, and until then the keys go to the window that had it.
    bool takesKeys(const QString& element, int ms = 5000);
    // From now on (and after each attach) the page's requests the engine could not make are kept,
    // with the engine's reason, which the page itself never learns ("POST https://... net::ERR_...").
    void keepFailedLoads();
    QStringList failedLoads() const { return m_failedLoads; }

private:
    bool send(const QByteArray& text);
    bool receive(QByteArray& text, int ms);
    void note(const QJsonObject& event);
    bool m_keepFailedLoads = false;
    QHash<QString, QString> m_requests;  // DevTools request id -> "METHOD url"
    QStringList m_failedLoads;

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_pending;
    int m_nextId = 0;
};

// Where the screenshots of a run go: <build>/test-artifacts/<name>/NN-step-client.png.
class Artifacts {
public:
    explicit Artifacts(const QString& name);
    QString folder() const { return m_folder; }
    QString save(const QImage& image, const QString& step, const QString& who);

private:
    QString m_folder;
    int m_count = 0;
};

// One ZUVMeeting process with a data folder, home and runtime folder of its own, installed in a
// private tree whose deployment settings point at the given local meeting service.
class Client {
public:
    // toneHz > 0: the client gets a sound server of its own whose microphone plays that tone.
    Client(const QString& name, const zuv::test::ServiceInfo& service, int toneHz = 0);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const QString& name() const { return m_name; }
    // The folder of its data folder, home and output.
    const QString& root() const { return m_root; }
    // The HOME it runs with: root()/home, or its odd form (ZUV_TEST_ODD_PATHS) that leads to the same folder.
    const QString& homeDir() const { return m_homeDir; }
    // A deployment setting of its tree ("KEY" of the [APP] section) written before it starts.
    void setAppSetting(const QString& key, const QString& value) { m_appSettings[key] = value; }
    // A setting of its data folder's MeetSettings.ini ("Group/Key"), written before each start as a
    // person's earlier run left it; some (the share border) have no control in the settings.
    void setUserSetting(const QString& key, const QString& value) { m_userSettings[key] = value; }
    // An edit of its tree's MeetConfig.ini (the classroom portals), made after the service's ports
    // are written in and before it starts.
    void setPortalsEdit(std::function<void(QString&)> edit) { m_portalsEdit = std::move(edit); }
    // Set before start: the client runs in a session of its own, as in a person's login on a
    // machine of its own; with the kernel's per-session scheduling groups it then competes for
    // the processors beside the other sessions, not inside its starter's.
    void setOwnSession(bool own) { m_ownSession = own; }
    // The process group of its session (its launcher's id) when it runs in one of its own; 0 otherwise.
    qint64 sessionGroup() const { return m_ownSession && running() ? m_process.processId() : 0; }
    bool start();
    // Starts it through `command` (scripts/run and its arguments) as a person's `make run` does: the
    // build's own program and settings, the starter's service, no session or sound server of its
    // own; the program is the one below it that carries this client's probe. Whatever the starter
    // and the program print goes to output().
    bool startThrough(const QStringList& command);
    // The exit code of what `start` or `startThrough` started, once it ended (-1 while it runs or
    // after a signal).
    int exitCode() const;
    QString output() const;
    // SIGTERM, and SIGKILL when it has not ended 20 s later; whether it ended on its own.
    bool stop();
    // Ends the program at once (SIGKILL), as a crash or a power cut does; nothing of it runs on.
    void kill();
    bool running() const { return m_process.state() == QProcess::Running; }
    // The program's own process id (it runs below a session launcher); 0 before it started.
    qint64 pid() const;
    int devtoolsPort() const { return m_devtoolsPort; }
    // The program's time marks ("<ms since the epoch> <name> [detail]" lines), written while it runs.
    QString marksFile() const { return m_root + "/marks.txt"; }
    // The program's log of that kind: "main", or "webrtc", which holds the meeting's own lines.
    QString log(const QString& kind = QStringLiteral("main")) const;

    // Processes of the program named `name` (its file name) that run with this client's home,
    // such as the transcoder it starts on its own.
    std::vector<qint64> helpersNamed(const QString& name) const;
    // Files below the client's home whose name ends in `suffix`.
    QStringList filesEndingIn(const QString& suffix) const;

    // The home window (the only one at first); 0 when it is not on the screen.
    unsigned long homeWindow(Desk& desk) const;
    // The meeting window when it is on the screen, else the largest window that is not the home
    // window (a meeting window hidden by its share); 0 if none.
    unsigned long meetingWindow(Desk& desk) const;
    // A window of it whose title starts with `title`; none: an empty one.
    Desk::Window windowTitled(Desk& desk, const QString& title) const;
    // Answers its box titled `title` with its button `button` (a selector inside the box: an
    // object name or "@" and its text), clicking again while the box stays; true when it is gone.
    bool answerBox(Desk& desk, const QString& title, const QString& button);
    // Closes the menus it shows (one that came after its click was given up), as a person does
    // with Escape, and waits until they are gone; nothing is pressed while none shows.
    bool closeMenus(Desk& desk);
    PageProbe& page() { return m_page; }
    // Reads the page until `expression` is true.
    bool pageShows(const QString& expression, int ms);

    // Page element (CSS selector) under the pointer: found on the screen through the page's own
    // report of a pointer move, so nothing of the page's layout is assumed.
    bool clickElement(Desk& desk, const QString& selector);
    // The same for a page of another of its windows (the meeting's chat, say), read through `page`.
    // `area`: where the page lies on the screen when it does not fill the window (a tool window's).
    bool clickElementIn(Desk& desk, PageProbe& page, unsigned long window, const QString& selector,
                        const QRect& area = QRect());
    // Clicks the element as clickElementIn does, up to three times, until `done` holds (each try
    // waits `tryMs` for it), as a person clicks again; whether it held.
    bool clickElementInUntil(Desk& desk, PageProbe& page, unsigned long window, const QString& selector,
                             const std::function<bool()>& done, int tryMs);
    // When the last of those clicks was made.
    Clock::time_point lastClick() const { return m_lastClick; }
    bool typeInto(Desk& desk, const QString& selector, const QString& text);
    // Clicks until the page shows `expression`, as a person clicks again when nothing happened
    // (the shared X server may put another test's window in the way for a moment).
    bool clickUntil(Desk& desk, const QString& selector, const QString& expression, int ms);
    // Presses the home page's "New meeting" (or "New class") until a new meeting heads its list
    // and fills the number field; its number, or empty. The list shows only the newest meetings,
    // so its length alone cannot tell a new one once it is full.
    QString createMeeting(Desk& desk, bool asClass, int ms);

    QImage screenshot(Desk& desk) const;

    // Widgets of the program found by name through its automation probe
    // (src/platform/automation/AutomationProbe.h):
    // a selector is an object name, "@" and an accessible name or shown text, or a chain of those
    // separated by "/" (each an ancestor of the next, outermost first). Items of a shown menu count.
    // Each entry: "name", "class", "text", "x", "y", "width", "height" (screen pixels), "visible",
    // "enabled", "checked", "checkable", "window" (its X window id as text), "windowTitle", "popup",
    // "windowX", "windowY" (where the program has put its window), "exposed" (the window shows).
    // `program`: a helper program it started ("zuvtranscode"), whose probe listens beside its own.
    QJsonArray widgets(const QString& selector, bool hiddenToo = false, const QString& program = QString()) const;
    // Every shown widget that has an object or accessible name, described as `widgets` does.
    QJsonArray namedWidgets() const;
    // Every live widget of the program counted by class name ("classes": {"QLabel": 12, ...}) and
    // its top-level windows, shown or not ("windows": [{"class", "name", "visible"}, ...]); empty
    // when the probe does not answer.
    QJsonObject census() const;
    // The first shown match with a size, once there is one within `ms`; its place on the screen
    // (and, given `found`, the whole entry).
    std::optional<QRect> widgetRect(const QString& selector, int ms, QJsonObject* found = nullptr,
                                    const QString& program = QString());
    // The first shown match as `widgets` gives it, else the first hidden one; empty when none.
    QJsonObject widgetState(const QString& selector) const;
    // Waits up to `ms` until the keys typed go to the first match or a widget inside it: its
    // window has the keyboard and it (or a widget inside it) the focus there. A click gives the
    // focus at once, but the window manager hands the keyboard over in its own time, and until
    // then the keys go to the window that had it.
    bool takesKeys(const QString& selector, int ms = 5000) const;
    // Waits up to `ms` until the meeting's loading cover has left `window` (its X window id): a
    // moment after a join it lies over the whole window and takes every press there, while the
    // probe still names the widgets under it as shown. False when it is still there.
    bool uncovered(unsigned long window, int ms, const QString& program = QString()) const;
    // Clicks the middle of the first shown match, once there is one within `ms` and no loading cover
    // lies over it, its window brought to the front first unless it is a pop-up ("popup").
    bool clickWidget(Desk& desk, const QString& selector, int ms = 15000, const QString& program = QString());
    // Opens its settings from the meeting's tool box on the page its button `pageButton` names, as a
    // person tries again when a click was not taken; true once `shown` (a widget of that page) shows.
    bool openSettings(Desk& desk, const QString& pageButton, const QString& shown);
    // Where its probe (or that of its helper program) listens.
    QString probeSocket(const QString& program = QString()) const
    {
        return m_root + "/automation.sock" + (program.isEmpty() ? QString() : "." + program);
    }

    // What a person does on the home page. Each returns "" when done, else what went wrong.
    QString signIn(Desk& desk, const QString& account, const QString& password, const QString& nick, int ms);
    // Types the number, sets camera and microphone as told (both ticked by default), clicks Join.
    QString joinByNumber(Desk& desk, const QString& number, int ms, bool camera = true, bool microphone = true);
    // The page's last word on a join ("You are in the meeting." or "Could not join: ..."); "" if none came.
    QString joinOutcome(int ms);
    // The banner text as shown; "" while it is hidden.
    QString banner();

    // Resident memory and CPU seconds of the program and the processes it started (web engine).
    struct Usage {
        double rssMb = 0;
        double cpuSeconds = 0;
        double programMb = 0, helpersMb = 0;  // the two parts of rssMb
        int helpers = 0;  // processes below the program
    };
    // Counted once per client, as on a machine of its own: the program's resident memory (its
    // libraries included) plus the private memory of the processes it started, whose pages of
    // shared libraries the program already counts.
    Usage usage() const;

    // What the client's speaker played over about `ms`: the RMS of its 16-bit samples and the
    // part of it at `hz` (Goertzel, on the same scale), and the loudest frequency between 100 and
    // 2000 Hz in 10 Hz steps; rms and atTone are -1 when nothing could be recorded.
    // Needs a sound server of its own.
    struct Level {
        double rms = 0;
        double atTone = 0;
        int loudestHz = 0;
    };
    // `device`: another source to record from than the speaker's monitor.
    Level hears(int hz, int ms = 1000, const QString& device = QString()) const;
    // Runs pactl on its sound server with `args`; its output, empty on failure.
    QString pactl(const QStringList& args) const;
    // The process of its own sound server (a client with a tone has one), for a road that stops
    // it: never the test environment's, which the tests running beside it share; 0 when none runs.
    qint64 soundServerProcess() const;
    // The microphone plays the speech fixture `name` of bench/data (a WAV file) once from its
    // start in place of its tone (the tone stops for good); an empty name silences it. Needs a
    // sound server of its own.
    bool speak(const QString& name);
    // The level (dB of the RMS on the 16-bit scale) of each 100 ms the speaker played over
    // about `ms`; empty when nothing could be recorded.
    std::vector<double> hearsWindows(int ms) const;

private:
    // Processes of the program file `name` whose environment holds `environmentEntry` ("K=V").
    static std::vector<qint64> processesWith(const QString& name, const QString& environmentEntry);
    // Its home, data and runtime folders, its time marks, probe and DevTools port.
    QProcessEnvironment environment();
    bool calibrate(Desk& desk, unsigned long window);
    QProcessEnvironment soundServer() const;
    // What the speaker played over about `ms`, 48 kHz mono 16-bit.
    QByteArray record(int ms, const QString& device = QString()) const;
    bool prepareTree();

    QString m_name;
    const zuv::test::ServiceInfo& m_service;
    int m_toneHz;
    bool m_ownSession = false;
    bool m_through = false;  // started by startThrough
    std::unique_ptr<QProcess> m_voice;  // the microphone's speech while it plays
    QString m_root, m_tree, m_homeDir;
    int m_devtoolsPort = 0;
    QProcess m_process;
    PageProbe m_page;
    mutable unsigned long m_home = 0;
    QPoint m_pageOrigin;  // screen position of the page's (0, 0)
    QRect m_calibratedFor;  // the window's place when the origin was found
    Clock::time_point m_lastClick{};
    std::map<QString, QString> m_appSettings;
    std::map<QString, QString> m_userSettings;
    std::function<void(QString&)> m_portalsEdit;
};

// Whether a speaker's recording is the tone at `hz`: loud enough, loudest there, most of it there.
inline bool hearsTone(const Client::Level& l, int hz)
{
    return l.rms > 100 && std::abs(l.loudestHz - hz) <= 10 && l.atTone * 2 > l.rms;
}

// The title bar's "more" menu takes the client's meeting window `window` to full screen ("Full
// Screen"), and Escape back, as the hint that comes says; true when the window's state followed.
bool fullScreenFromMenu(Desk& desk, Client& who, unsigned long window, bool full);

// `who` leaves by closing his meeting window and confirming the leave question it asks; true once
// his meeting window is gone and his home window back.
bool leaveByClosing(Desk& desk, Client& who, unsigned long window, int ms);

// Two people of a service in one meeting or class: Alice makes it on her home page and hosts,
// Bob joins by its number; their meeting windows overlap on the screen, Alice's at the top left.
// Starts both clients, puts their home windows side by side and signs Alice and Bob in; "" when
// both are signed in, else what went wrong.
// `bobNick`: the name his account holds at the service (the page shows it once he is signed in).
QString startAndSignIn(Desk& desk, Client& alice, Client& bob, int startMs, int stepMs,
                       const QString& bobNick = QStringLiteral("Bob"));

class Pair {
public:
    // Tones > 0: each client's microphone plays its own (see Client).
    Pair(const zuv::test::ServiceInfo& service, const QString& tag, int toneA = 0, int toneB = 0);

    const zuv::test::ServiceInfo& service;
    Desk desk;
    Client a, b;
    QString number;
    // The meeting windows as found on joining. A window is made anew (another X window) when its
    // first page view shows (a tool window's): after that, Client::meetingWindow finds it.
    unsigned long aliceWindow = 0, bobWindow = 0;
    // Bob's name as the lists show it: his account's (set before `meet`), renameBob changes it.
    QString bobName = QStringLiteral("Bob");

    // Both start, sign in and join, cameras and microphones on; "" when both are in, else what
    // went wrong.
    QString meet(bool asClass = false);
    // `meet` past the sign-in, for another meeting of the two (both on their home pages): Alice
    // makes it, both join, both windows placed and at the server.
    QString meetSignedIn(bool asClass = false);
    // The steps of `meet` for a road that acts between them, each "" when done: Alice makes the
    // meeting (its number goes to `number`); a client that asked to join is in, its window found
    // (Alice's moved out of the way of Bob's home page); both windows placed, both at the server.
    QString create(bool asClass = false);
    QString joined(Client& c);
    QString arrange();
    // The conference server's record of the room.
    QJsonObject room() const;
    // The logged-in conference link of the person with this user name; "" while there is none.
    QString linkOf(const QString& user) const;
    // A participant of the room at the conference server, by user name ("ubob"); empty if none.
    QJsonObject participant(const QString& user) const;
    // Camera pictures across a window's row at `y` from its top (its middle when y < 0).
    int tilesAcross(unsigned long window, int y = -1);
    // Clicks a button of a client's bottom bar, found by its object name ("toolButtonCamera"),
    // until `done` holds, as a person clicks again when nothing happened.
    bool clickBarUntil(Client& who, const QString& button, const std::function<bool()>& done);
    // What the conference server receives from the person with this user name in the room.
    QJsonObject receivedFrom(const QString& user) const;
    // `zuv::road::pressBarButton` on this pair's desk.
    bool pressBarButton(Client& who, const QString& button) { return zuv::road::pressBarButton(desk, who, button); }
    // Alice's participant list of a class ("Roster" on her bar), opened when it is not; an empty
    // window when it did not open.
    Desk::Window aliceList();
    // In a class, Alice brings Bob on stage: his row's menu in her participant list (the row
    // found by his name), "Set as attendee". The server makes him a guest, who may publish; Bob
    // is told and answers "got it", and her list closes. Starting his camera and microphone is
    // his own step. "" when done, else what went wrong.
    QString bringBobOnStage(Artifacts& artifacts);
    // In a meeting, Alice hands the host role to Bob: his row's menu in her participant list, "Set as
    // host", until the server has him host; her list then closes. "" when done, else what went wrong.
    QString makeBobHost(Artifacts& artifacts);
    // `host` ends the meeting for everyone from her window's leave dialog; "" once the server holds
    // no room and both are home (each box telling them so answered), else what failed.
    QString endForEveryone(Client& host);
    // In a meeting, Alice renames Bob: his row's menu in her participant list, "Modify nickname", the
    // name typed over his. "" once the service holds him under it and his tile says it, else what failed.
    QString renameBob(Artifacts& artifacts, const QString& name);
    // Alice picks `entry` ("@Set as host") from the menu of Bob's row in her open participant list,
    // again while `done` does not hold (a lost click); "" once it holds.
    QString pickOnBobsRow(const Desk::Window& list, const QString& entry, const std::function<bool()>& done,
                          Artifacts& artifacts, const QString& shot);
    // The same on the row of the participant shown as `nick`.
    QString pickOnRow(const Desk::Window& list, const QString& nick, const QString& entry,
                      const std::function<bool()>& done, Artifacts& artifacts, const QString& shot);
    // Each running client's front window, brought up and photographed.
    void shoot(Artifacts& artifacts, const QString& step);
};

// Where a widget of `window` is once the program has that window where the X server has it: a
// window just shown or moved reports its old place until the program hears of the move, and a
// click there lands on whatever lay under the old place. Empty when it is not so within `ms`.
std::optional<QRect> settledRect(Desk& desk, Client& c, const QString& selector, unsigned long window, int ms);

}  // namespace zuv::road
