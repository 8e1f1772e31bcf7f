#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "ChatTooltip.h"

class ChatMsgItem;

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The bar's child widgets, by the object names its slots and style sheet use.
struct ChatOverlayViewClass {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frameInput = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* toolButtonHide = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* line = nullptr;
    QToolButton* toolButtonSend = nullptr;
    void setupUi(QWidget* bar);
};

// The chat overlay: a 32-pixel bar (hide toggle, input, send button) with the latest chat
// messages floating above it as bubbles, newest lowest, at most six. Main thread.
class ChatOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit ChatOverlayView(QWidget* parent = nullptr);
    ~ChatOverlayView() override;

    // {"messages": [...]} shows a batch; otherwise {"chatMute": bool} mutes or unmutes the input.
    void handleReceivedData(const QJsonObject& event);
    void showChatMsg(const QString& key, const QString& name, const QString& content);

    // The bubbles' width at a screen's logical DPI.
    static int bubbleWidth(int dpi) { return dpi * 340 / 96 - 20; }
    const QList<ChatMsgItem*>& messages() const { return m_messages; }
    const ChatOverlayViewClass& form() const { return ui; }

signals:
    void SgnSendMsg(const QString& uid, const QString& type, const QString& content);

protected slots:
    void on_toolButtonHide_clicked(bool checked);
    void on_toolButtonSend_clicked();
    void on_lineEdit_textChanged(const QString& text);
    void p_updateRect();
    void p_repositionMessages();

private slots:
    void onScreenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeTip();
    void fitInput(bool hasFocus);
    int focusedInputWidth() const;

    ChatOverlayViewClass ui;
    QPointer<ChatTooltip> m_tip;
    bool m_firstShow = true;
    // Where the bar stood as it was shown, until it is on screen.
    std::optional<QPoint> m_placeToHold;
    int m_dpi = 96;
    QTimer m_repositionTimer;
    QList<ChatMsgItem*> m_messages;
};
