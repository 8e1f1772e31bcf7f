#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPropertyAnimation;
class QTextEdit;
class QVBoxLayout;

// One chat message above the chat bar: a frameless window that fades out 5 s after its last text
// (1 s fade), then closes and says so.
class ChatMsgItem : public QWidget {
    Q_OBJECT
public:
    explicit ChatMsgItem(QWidget* parent = nullptr);
    ~ChatMsgItem() override;

    // The sender's name is cut at 10 characters; name and content are shown as plain text.
    void setMsg(const QString& key, QString name, const QString& content);
    void setMaxWidth(int width);
    QString getMsgId() const { return m_msgId; }
    bool isFading() const;
    // Makes the bubble a translucent window that, without a compositor, shows its text's plate
    // alone: the rest of its width would be black over the windows beside it.
    void showOnlyTheText();

signals:
    void closed();

private slots:
    void on_slot_rangeChanged(int min, int max);
    void on_slot_textAreaChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFade();
    void shapeToText();
    QSize textChrome() const;

    QVBoxLayout* m_layout = nullptr;
    QTextEdit* m_textEdit = nullptr;
    QString m_msgId;
    int m_maxWidth = 0;
    int m_minTextHeight = 32;
    bool m_shaped = false;
    QTimer m_fadeTimer;
    QPointer<QPropertyAnimation> m_fade;
};
