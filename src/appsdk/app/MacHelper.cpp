/*
 * Gives the rest of the framework one static entry to the desktop: most calls pass straight on to
 * BundleInfo, the platform classes, Qt or OpenSSL. Transcoder launches run from transcoderPath
 * through transcoderArguments to startNewProcess, and log lines go through logInfo to the shared
 * MacLogger. The state held here is the background check, a callback guarded by its own mutex
 * because it can be set and asked from different threads.
 */
#include "MacHelper.h"

#include <mutex>

#include "BundleInfo.h"
#include "MacLogger.h"
#include "ZUVApp.h"

#include "system/HelperPrograms.h"
#include "system/NotificationCenter.h"
#include "system/Process.h"
#include "system/UserDefaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>
#include <QWidget>

#include <openssl/rand.h>

QString MacHelper::getBundleVersion() { return BundleInfo::version(); }

QString MacHelper::getBundleName() { return BundleInfo::name(); }

QString MacHelper::getExecutableName() { return BundleInfo::executableName(); }

QString MacHelper::getCrashFolder() { return BundleInfo::crashFolder(); }

QString MacHelper::getLogFolder() { return BundleInfo::logFolder(); }

QString MacHelper::getAppdataFolder() { return BundleInfo::appdataFolder(); }

void MacHelper::activeApp()
{
    // activeWindow() is null while no window of this application has the focus; the call then does
    // nothing.
    if (QWidget* w = QApplication::activeWindow()) {
        w->activateWindow();
    }
}

// The macOS 10.13 test: never true on this desktop.
bool MacHelper::isOS13() { return false; }

void MacHelper::postNotification(const QString& name, const QMap<QString, QString>& info)
{
    QVariantMap userInfo;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        userInfo.insert(it.key(), it.value());
    }
    zuv::platform::NotificationCenter::defaultCenter().post(name, userInfo);
}

void MacHelper::startNewProcess(const QString& program, const QStringList& arguments)
{
    // A failed launch is logged and not reported to the caller.
    if (!zuv::platform::Process::launch(program, arguments)) {
        logInfo(QStringLiteral("startNewProcess failed:") + program);
    }
}

QString MacHelper::transcoderPath()
{
    return zuv::platform::HelperPrograms::find(QStringLiteral("zuvtranscode"));
}

QStringList MacHelper::transcoderArguments(const QString& recordName, const QString& recordFolder, int language,
                                           const QString& logFolder)
{
    // Base64 over UTF-8 turns each text into plain ASCII, so spaces and Chinese characters in a
    // record name or folder reach the transcoder unchanged.
    const auto base64 = [](const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); };
    // The transcoder joins names straight onto the folder, so it goes out ending in "//".
    return {base64(recordName), base64(recordFolder + QStringLiteral("//")), QString::number(language),
            base64(logFolder)};
}

void MacHelper::startTranscoder(const QString& recordName, const QString& recordFolder)
{
    const QString program = transcoderPath();
    if (program.isEmpty()) {
        logInfo(QStringLiteral("transcoder zuvtranscode is not installed"));
        return;
    }
    startNewProcess(program, transcoderArguments(recordName, recordFolder, ZUVApp::getInstance()->isChinese() ? 2 : 1,
                                                 getLogFolder()));
}

// Each character carries 6 bits, so four characters fill the 24 bits of a group and give three
// bytes. "TWE=" has the values 19, 22 and 4 before "=" ends the loop; the 18 bits collected yield
// 77 and 97, which is "Ma". The result may hold zero bytes, so use its size and not a terminator.
std::string MacHelper::base64_decode(const char* text)
{
    std::string out;
    if (!text) {
        return out;
    }
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    uint32_t group = 0;
    int count = 0;
    for (const char* p = text; *p; ++p) {
        const int v = value(*p);
        if (v < 0) {
            break;  // "=" or any character outside the alphabet ends the text
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xff));
            out.push_back(static_cast<char>((group >> 8) & 0xff));
            out.push_back(static_cast<char>(group & 0xff));
            group = 0;
            count = 0;
        }
    }
    // An unfinished group still holds whole bytes: two characters are 12 bits, one byte and 4
    // spare bits; three are 18 bits, two bytes and 2 spare bits. A single left-over character has
    // too few bits for a byte and is dropped.
    if (count == 2) {
        out.push_back(static_cast<char>((group >> 4) & 0xff));
    } else if (count == 3) {
        out.push_back(static_cast<char>((group >> 10) & 0xff));
        out.push_back(static_cast<char>((group >> 2) & 0xff));
    }
    return out;
}

int64_t MacHelper::getFreeSpace(const QString& path)
{
    QStorageInfo info(path);
    // 0 stands for a volume that Qt cannot find or read as well as for a full one, so a caller
    // cannot tell the two apart.
    if (!info.isValid()) {
        return 0;
    }
    return info.bytesAvailable();
}

uint32_t MacHelper::randomNumber(uint32_t n)
{
    // Zero must not reach the modulo below, and for 1 the sole possible result is 0.
    if (n <= 1) {
        return 0;
    }
    // Rejection sampling keeps the draw uniform.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % n);
    for (;;) {
        uint32_t v = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
            return 0;
        }
        // With n = 10 the limit is 4294967290. The six values from there up to 4294967295 are
        // drawn again, because taking them would make 0 to 5 slightly more likely than 6 to 9.
        if (v < limit) {
            return v % n;
        }
    }
}

QString MacHelper::uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

void MacHelper::bringWidgetToBottom(QWidget* widget)
{
    if (widget) {
        widget->lower();
    }
}

void MacHelper::bringWidgetToTop(QWidget* widget)
{
    if (widget) {
        widget->raise();
    }
}

void MacHelper::bringToolWidgetToTop(QWidget* widget)
{
    if (!widget) {
        return;
    }
    // isHidden() tells whether the widget itself is hidden, so a tool widget that was closed or
    // never shown is raised in the stacking order but not made to appear.
    const bool hidden = widget->isHidden();
    widget->raise();
    if (!hidden) {
        widget->show();
    }
}

// Every Qt widget paints into a backing store already.
void MacHelper::makeWidgetWithLayer(QWidget* /*widget*/) {}

void MacHelper::activeWidget(QWidget* widget)
{
    // Restores a minimised window; one that is not minimised is left alone, neither raised nor
    // given the focus.
    if (widget && widget->isMinimized()) {
        widget->showNormal();
    }
}

void MacHelper::saveStorage(const QString& key, const QString& value)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    defaults.setValue(key, value);
    defaults.sync();
}

QString MacHelper::getStorage(const QString& key)
{
    return zuv::platform::UserDefaults::standard().value(key).toString();
}

QString MacHelper::installDeviceId()
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    const QString key = QStringLiteral("Bridge/DeviceId");
    QString id = defaults.value(key).toString();
    if (id.isEmpty()) {
        // The chat pages kept an id of their own in the application's settings before: they keep it.
        id = QSettings().value(QStringLiteral("chat/deviceId")).toString();
        if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // An id taken over from the old setting is stored under the new key too, so later calls
        // end at the first lookup and the id stays the same even if the old setting goes.
        defaults.setValue(key, id);
        defaults.sync();
    }
    return id;
}

void MacHelper::initAppLogger()
{
    // Each start gets a folder named by its local time to the second, with the fields from year
    // down to second, so sorting by name also sorts by time.
    const QString dir = getLogFolder() + QStringLiteral("/main/") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    MacLogger::shareInstance()->init(dir);
}

void MacHelper::logInfo(const QString& text) { MacLogger::shareInstance()->logInfo(text.toStdString()); }

void MacHelper::initMatrixMonitor() {}

namespace {
std::mutex g_backgroundCheckMutex;
std::function<bool()> g_backgroundCheck;
}  // namespace

bool MacHelper::canReplaceBackground()
{
    // The check is copied under the lock and called after its release. It may therefore take its
    // time, or call setBackgroundReplaceCheck itself, without blocking on a mutex that is not
    // recursive.
    std::function<bool()> check;
    {
        std::lock_guard lock(g_backgroundCheckMutex);
        check = g_backgroundCheck;
    }
    // An empty std::function throws when called, hence the test before the call.
    return check && check();
}

void MacHelper::setBackgroundReplaceCheck(std::function<bool()> check)
{
    // Passing an empty function withdraws the check, and canReplaceBackground answers false again.
    std::lock_guard lock(g_backgroundCheckMutex);
    g_backgroundCheck = std::move(check);
}

bool MacHelper::isMChip()
{
    // This asks for the processor of the running machine, not the one the program was built for.
    // Qt names it "arm64", which matches after toUpper(); any 64-bit ARM machine with that name
    // gives true.
    const QString arch = QSysInfo::currentCpuArchitecture().toUpper();
    return arch.contains(QStringLiteral("ARM64"));
}
