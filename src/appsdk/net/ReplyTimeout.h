#pragma once

// Watchdog of one running reply: aborts it when it takes too long. A child of the reply, so it
// goes away with it.

#include <QObject>

class QNetworkReply;

class ReplyTimeout : public QObject
{
    Q_OBJECT

public:
    ReplyTimeout(QNetworkReply* reply, int milliseconds);

signals:
    void requestFailed();

private slots:
    void onTimeout();
};
