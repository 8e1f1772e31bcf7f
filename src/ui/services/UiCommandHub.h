#pragma once

#include <QUIService.h>

#include <QUrl>
#include <functional>

// The values that go into the feedback page's address.
struct FeedbackValues {
    QString address;
    QString userId;
    QString meetingUid;
    QString moxAppId;
    QString conferenceId;
    QString version;
    QString environment;
};

// The switchboard of user commands, and the computer-audio flags of the application data. Main thread.
class UiCommandHub : public QUIService {
    Q_OBJECT
public:
    explicit UiCommandHub(QObject* parent = nullptr);

    // The process-wide hub, installed as QUIService on first use.
    static UiCommandHub* instance();

    // The feedback page; an empty address gives an empty URL. Values are query-encoded, so a "&" in
    // one of them cannot start another parameter.
    static QUrl feedbackUrl(const FeedbackValues& values);

    void notifyPCAudioConnected() override;
    void onHelpBtnClicked() override;
    void notifyPCAudioDisconnected(bool flag) override;

    // Seams for tests: where the values come from and how the page is opened.
    std::function<FeedbackValues()> feedbackSource;
    std::function<void(const QUrl&)> urlOpener;
    std::function<void(bool)> disconnectPCAudio;
};
