#pragma once

// One ZUVMeeting per user: the first launch listens on a local socket in the user's runtime
// folder; a later launch hands its URL arguments over and ends. Main thread.

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstanceGuard(const QString& name, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the first instance (and now listens); false when another one
    // runs, in which case the messages were handed to it.
    bool claim(const QStringList& messages);

    static QString defaultName();

signals:
    void messageReceived(QString message);

private:
    void onNewConnection();

    QString name;
    QLocalServer* server = nullptr;
};
