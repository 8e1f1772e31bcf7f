// The transcoder's notes over the program's boxes, which stay on top: the program (another
// process) puts one up while the note comes, on an X server of the test's own under openbox.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>

#include "PrivateScreenMain.h"
#include "TranscodeFolder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* display() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

std::vector<unsigned long> windowProperty(::Window window, const char* name, Atom type)
{
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display(), window, XInternAtom(display(), name, False), 0, 1024, False, type, &got, &format,
                           &count, &after, &data) == Success && data) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        out.assign(values, values + count);
        XFree(data);
    }
    return out;
}

QString titleOf(::Window window)
{
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display(), window, XInternAtom(display(), "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display(), "UTF8_STRING", False), &got, &format, &count, &after,
                           &data) == Success && data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return title;
}

// The window manager's stacking, bottom to top.
std::vector<unsigned long> stacking()
{
    return windowProperty(DefaultRootWindow(display()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

// The windows of a process the window manager stacks, bottom to top, but one titled `skip`.
std::vector<unsigned long> windowsOf(qint64 pid, const QString& skip)
{
    std::vector<unsigned long> out;
    for (unsigned long w : stacking()) {
        const auto owner = windowProperty(w, "_NET_WM_PID", XA_CARDINAL);
        if (owner.size() == 1 && qint64(owner[0]) == pid && titleOf(w) != skip) out.push_back(w);
    }
    return out;
}

QString describeStacking()
{
    QStringList names;
    for (unsigned long w : stacking()) names << QStringLiteral("0x%1 \"%2\"").arg(w, 0, 16).arg(titleOf(w));
    return names.join(QStringLiteral(", "));
}

bool stackedAbove(unsigned long upper, unsigned long lower)
{
    const auto order = stacking();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

QString B64(const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); }

}  // namespace

// The program's question stands (a crash report's, the host's end of the meeting) when the
// transcoder, started meanwhile, says where the recording is: its note lies above the question.
TEST(TranscodeNotes, ANoteComesAboveABoxThatStaysOnTop)
{
    Folder f;
    f.record(2);
    // The program's boxes: a dialog window kept on top, focused as it opens.
    QDialog box(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                             Qt::WindowCloseButtonHint);
    box.setWindowTitle("Meeting has been closed by host.");
    auto* text = new QLabel("Meeting has been closed by host.");
    (new QVBoxLayout(&box))->addWidget(text);
    box.resize(400, 300);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 20000));

    // No file manager on this desktop: the transcoder names the folder in a note.
    fs::create_directories(f.root / "bin");
    std::ofstream(f.root / "bin" / "xdg-mime") << "#!/bin/sh\nexit 0\n";
    fs::permissions(f.root / "bin" / "xdg-mime", fs::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", f.path + "bin:" + env.value("PATH"));
    env.insert("XDG_DATA_HOME", f.path + "data");
    env.remove("ZUV_AUTOMATION_SOCKET");
    QProcess transcoder;
    transcoder.setProcessEnvironment(env);
    const QString name = QStringLiteral("Talk");
    transcoder.start(QStringLiteral(ZUV_BINARY_DIR "/MeetingPlugIns/zuvtranscode"),
                     {B64(name), B64(f.path + "/"), "1", B64(f.path + "logs")});
    ASSERT_TRUE(transcoder.waitForStarted(20000));

    // The note: the transcoder's window other than its progress window, titled with the name.
    unsigned long note = 0;
    const bool noted = QTest::qWaitFor(
        [&] {
            const auto windows = windowsOf(transcoder.processId(), name);
            note = windows.empty() ? 0 : windows.back();
            return note != 0;
        },
        120000);
    EXPECT_TRUE(noted) << describeStacking().toStdString();
    if (noted) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(note, box.winId()); }, 20000))
            << "the note lies under the box: " << describeStacking().toStdString();
    }
    transcoder.kill();
    transcoder.waitForFinished(20000);
}

int main(int argc, char** argv)
{
    return zuv::test::runOnPrivateScreen(argc, argv, {}, true);
}
