#pragma once

// Turns SIGTERM and SIGINT into a Qt signal on the main thread (self-pipe).

#include <QObject>

class QSocketNotifier;

class UnixSignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalBridge(QObject* parent = nullptr);
    ~UnixSignalBridge() override;

signals:
    void quitRequested(int signalNumber);

private:
    QSocketNotifier* notifier = nullptr;
};
