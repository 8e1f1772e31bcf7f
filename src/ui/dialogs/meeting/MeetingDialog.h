#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The window that hosts one content widget (chat, roster, web pages, tool pages, live settings):
// a title, a button bar whose buttons the opener enables, sizes that follow the screen's DPI, the
// content popped out on top, and a reload that is held back for 2 s.
class MeetingDialog : public QDialog {
    Q_OBJECT
public:
    MeetingDialog(QWidget* content, QString title, QWidget* parent = nullptr, bool h5 = false);
    ~MeetingDialog() override;

    // The DPI a widget's screen has; tests set their own.
    static void setDpiSource(std::function<int(QWidget*)> source);

    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setReloadable(bool on);
    void setMinimizable(bool on);
    void setMaximizable(bool on);
    void setResizable(bool) {}
    void setChatWndStyle();
    void setCloudDriveWndStyle();
    void setResCenterWndStyle();
    void updateChatMuteTooltip(bool muted);

    QWidget* content() const { return m_content; }
    QSize logicalSize() const { return m_logicalSize; }
    float dpiScale() const { return m_dpiScale; }
    QTimer* reloadTimer() { return &m_reloadTimer; }

    QFrame* bgFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* titleBarWidget = nullptr;
    QLabel* labTitle = nullptr;
    QFrame* line = nullptr;
    QToolButton *toolButtonChatMuteAll = nullptr, *toolButtonMoveOutside = nullptr, *toolButtonReload = nullptr,
                *toolButtonMini = nullptr, *toolButtonRestore = nullptr, *toolButtonMaximize = nullptr,
                *toolButtonClose = nullptr;

signals:
    void closed();
    void Reload();
    void visibleChanged(bool visible);
    void allChatMuted(bool muted);
    void viewMoveOutside(bool outside);

public slots:
    void onExtendButtonShowed(bool show);
    void on_allMuteState_changed(bool muted);
    void onSlotSetTitleText(QString title);
    void onSetAlwaysOnTop(bool onTop);
    void onDPIChanged(int dpi);
    void on_sig_toolButtonReload_clicked();

    void on_toolButtonClose_clicked();
    void on_toolButtonReload_clicked();
    void on_toolButtonMini_clicked();
    void on_toolButtonRestore_clicked();
    void on_toolButtonMaximize_clicked();
    void on_toolButtonChatMuteAll_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QSize m_logicalSize{0, 0};
    float m_dpiScale = 1.0f;
    bool m_firstShow = true;
    QTimer m_reloadTimer;
};
