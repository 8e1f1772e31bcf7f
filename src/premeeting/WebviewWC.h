#pragma once

#include <QPointer>
#include <QWidget>

class WebviewDelegate;
class WebviewVC;

// A secondary web window opened by the portal page. Main thread; owned by its owner's registry.
class WebviewWC : public QWidget
{
    Q_OBJECT

public:
    WebviewWC();
    ~WebviewWC() override;

    void setMeetingAuth(const QString& token) { meetingAuth = token; }
    void loadURL(const QString& url, const QString& ctrId, const QString& userId, const QString& title,
                 WebviewDelegate* delegate);
    void showWebview();
    WebviewVC* vc() const { return viewController; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WebviewVC* viewController = nullptr;
    QString meetingAuth;
    WebviewDelegate* webviewdelegate = nullptr;
    bool closing = false;
};
