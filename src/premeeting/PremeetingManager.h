#pragma once

#include <QObject>
#include <QString>

// The pre-meeting client's entry on the Qt side: turns bus notifications into calls on the
// pre-meeting window and its page service. Main thread only; one instance per process.
class PremeetingManager : public QObject
{
    Q_OBJECT

public:
    // Created on first use (thread-safe), destroyed at process exit; never null.
    static PremeetingManager* getInstance();

    // Connects to ZUVApp's bus (before the in-meeting manager does) and installs the
    // pre-meeting translation. Start-up calls it once; later calls do nothing.
    void init();

public slots:
    void on_sig_notify(QString name, QString notify);

private:
    PremeetingManager();
    ~PremeetingManager() override;

    bool joined = false;
    bool initialised = false;
};
