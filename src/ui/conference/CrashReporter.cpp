#include "CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstring>
#include <ctime>

namespace {

// SIGTRAP: GLib's fatal errors (g_error, a failed g_assert) end the process with a breakpoint.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr size_t kPathMax = 4096;
constexpr int kMaxFrames = 64;

// Filled before the handler is installed; the handler only reads them.
char g_prefix[kPathMax];
size_t g_prefixLength = 0;
char g_executable[256];
// Held open for the report: a process that dies of running out of open files has none left.
int g_spareFd = -1;

// What the handler may use: plain memory, write(2), open(2) and backtrace_symbols_fd.
size_t appendText(char* out, size_t at, size_t capacity, const char* text)
{
    while (*text && at + 1 < capacity) out[at++] = *text++;
    out[at] = '\0';
    return at;
}

size_t appendNumber(char* out, size_t at, size_t capacity, unsigned long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 24);
    while (n > 0 && at + 1 < capacity) out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        case SIGTRAP:
            return "SIGTRAP";
        default:
            return "signal";
    }
}

void onFatalSignal(int sig)
{
    const int savedErrno = errno;
    const unsigned long long now = static_cast<unsigned long long>(::time(nullptr));
    char path[kPathMax];
    std::memcpy(path, g_prefix, g_prefixLength + 1);
    size_t at = g_prefixLength;
    at = appendNumber(path, at, sizeof path, now);
    at = appendText(path, at, sizeof path, "-");
    at = appendNumber(path, at, sizeof path, static_cast<unsigned long long>(::getpid()));
    appendText(path, at, sizeof path, ".crash");

    if (g_spareFd >= 0) ::close(g_spareFd);
    g_spareFd = -1;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[512];
        size_t n = appendText(line, 0, sizeof line, "Process: ");
        n = appendText(line, n, sizeof line, g_executable);
        n = appendText(line, n, sizeof line, "\nPID: ");
        n = appendNumber(line, n, sizeof line, static_cast<unsigned long long>(::getpid()));
        n = appendText(line, n, sizeof line, "\nTime: ");
        n = appendNumber(line, n, sizeof line, now);
        n = appendText(line, n, sizeof line, "\nSignal: ");
        n = appendNumber(line, n, sizeof line, static_cast<unsigned long long>(sig));
        n = appendText(line, n, sizeof line, " (");
        n = appendText(line, n, sizeof line, signalName(sig));
        appendText(line, n, sizeof line, ")\n\nBacktrace:\n");
        writeText(fd, line);
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was installed to run once: the signal now ends the process the usual way.
    ::raise(sig);
}

}  // namespace

bool CrashReporter::install(const QString& folder, const QString& executableName)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray prefix =
        QFile::encodeName(QDir(folder).absolutePath() + QLatin1Char('/') + executableName + QLatin1Char('-'));
    const QByteArray name = executableName.toUtf8();
    if (static_cast<size_t>(prefix.size()) + 64 >= kPathMax ||
        static_cast<size_t>(name.size()) >= sizeof g_executable)
        return false;
    std::memcpy(g_prefix, prefix.constData(), static_cast<size_t>(prefix.size()) + 1);
    g_prefixLength = static_cast<size_t>(prefix.size());
    std::memcpy(g_executable, name.constData(), static_cast<size_t>(name.size()) + 1);

    if (g_spareFd < 0) g_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    // The first backtrace loads the unwinder; a signal handler must not be the one to do that.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    // A stack overflow leaves no room on the thread's own stack.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    bool ok = true;
    for (int sig : kSignals) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}
