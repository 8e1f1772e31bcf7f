#pragma once

#include "PreMeetingService.h"
#include "PreMeetingVC.h"
#include "PreMeetingWC.h"
#include "WebView.h"
#include "WritableConfig.h"
#include "ZUVApp.h"
#include "system/HelperPrograms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace premeeting_test {

// The cap only bounds a failing wait: a web page's first load on a loaded machine (a whole test
// run beside a build) took longer than 15 s.
inline bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline QVariant evaluate(zuv::platform::WebView* view, const QString& script)
{
    QVariant result;
    bool got = false;
    view->evaluateJavaScript(script, [&](const QVariant& v, bool) { result = v; got = true; });
    waitFor([&] { return got; });
    return result;
}

// Writes an "AppSettings.ini" for the test and opens it, with the writable settings beside it.
inline void configure(const QString& portal, const QStringList& extra = {})
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/s43-test";
    QDir().mkpath(dir);
    QFile f(dir + "/AppSettings.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The product environment unless an extra line names another.
    const bool ownEnv = std::any_of(extra.begin(), extra.end(), [](const QString& l) { return l.startsWith("ENV="); });
    QString text = "[APP]\nAPPID=6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826\n" + QString(ownEnv ? "" : "ENV=1\n")
                   + "PORTAL_VERSION=5\nMEETING_PORTAL=" + portal + "\n";
    for (const QString& line : extra)
        text += line + "\n";
    f.write(text.toUtf8());
    // Qt keeps a settings file it has read while its size and time stay the same; two files of one
    // size written within the clock's tick would read as the first. Each write gets a time of its own.
    static int writes = 0;
    f.flush();  // the time is set after the last write, which would set it again
    f.setFileTime(QDateTime::currentDateTime().addSecs(++writes), QFileDevice::FileModificationTime);
    f.close();
    ZUVApp::getInstance()->openSettings(dir + "/AppSettings.ini");
    WritableConfig::getInstance()->initWithPath(dir + "/ZUVMeeting.ini");
}

// Every bus notification, in order.
struct BusRecorder
{
    std::vector<std::pair<QString, QString>> seen;
    QMetaObject::Connection c;
    BusRecorder()
    {
        c = QObject::connect(ZUVApp::getInstance(), &ZUVApp::sig_notify,
                             [this](QString n, QString j) { seen.emplace_back(n, j); });
    }
    ~BusRecorder() { QObject::disconnect(c); }
    int count(const QString& name) const
    {
        int n = 0;
        for (const auto& [k, v] : seen)
            n += k == name;
        return n;
    }
    QString last(const QString& name) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }
};

// Stands in for a helper program (the log uploader, the transcoder) in an install tree of its own
// (<root>/bin for the application): appends its arguments, one per line, to a file.
struct StubProgram
{
    QTemporaryDir root;
    QString path;
    QString record;
    StubProgram(const QString& recordFile, const QString& folder, const QString& name = "trailpost")
        : path(root.filePath(folder + "/" + name)), record(recordFile)
    {
        QDir().mkpath(root.filePath("bin"));
        zuv::platform::HelperPrograms::setApplicationDirForTests(root.filePath("bin"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\necho --- >> '" + record + "'\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~StubProgram() { zuv::platform::HelperPrograms::setApplicationDirForTests({}); }
    // Only the runs whose --fileUrl lies on this test's service count (all runs when empty).
    QString fileUrlPrefix;
    QList<QStringList> runs() const
    {
        QFile f(record);
        QList<QStringList> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        QStringList current;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line == "---") {
                if (current.value(current.indexOf("--fileUrl") + 1).startsWith(fileUrlPrefix))
                    out.append(current);
                current.clear();
            } else if (!line.isEmpty() || !current.isEmpty()) {
                current.append(QString::fromUtf8(line));
            }
        }
        return out;
    }
};

} // namespace premeeting_test
