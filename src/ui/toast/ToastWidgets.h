/*
 * Declares widgets that reach the meeting through a shared ToastRoad, except the exit hint, which
 * needs none. CommonToastWidget has two entry points named showToast, one for an immediate text
 * and one for tips with an id, which removeTip later uses to withdraw them. RaiseHandToastWidget
 * is fed by addNewUser and removeUser and answers through its two buttons.
 */
#pragma once

// The toast windows: the common text toast (also the queue of tool tips), the raise-hand bubble
// and the exit-full-screen hint. Each deletes itself when it closes; main thread.

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class ToastRoad;

// The number is handed to the style sheet as the property iconType of the icon label.
enum IconType { ICON_NORMAL = 0, ICON_SUCCESS = 1 };

// One notice of the queue: icon is a path to a picture, and data is what SgnOpenBtnClicked
// delivers when the button is pressed.
struct ToastTip {
    QString id, icon, text, data;
    bool showButton = false;
};

class CommonToastWidget : public QWidget {
    Q_OBJECT
public:
    explicit CommonToastWidget(QWidget* parent = nullptr, std::shared_ptr<ToastRoad> road = {});
    ~CommonToastWidget() override;

    QString currentTipId() const { return m_currentTipId; }
    // Changes just the id that removeTip compares with; the text on screen and the queue stay as
    // they are.
    void setCurrentTipId(const QString& id) { m_currentTipId = id; }
    QTimer* closeTimer() const { return m_closeTimer; }
    QTimer* queueTimer() const { return m_queueTimer; }
    int queuedTips() const { return m_tips.size(); }

signals:
    // Sent when the button is clicked on a tip whose data is not empty, before that tip is
    // removed.
    void SgnOpenBtnClicked(const QString& data);

public slots:
    void showToast(const QString& text, bool autoClose, IconType icon);
    void showToast(const QString& id, const QString& icon, const QString& text, const QString& data,
                   bool showButton);
    void removeTip(const QString& id);
    void on_pushButtonOpen_clicked();
    void onQueueTimeout();
    void fadeOut();

private:
    void showTipNow(const ToastTip& tip);
    void cancelFade();

    std::shared_ptr<ToastRoad> m_road;
    QFrame* m_frame = nullptr;
    QLabel* m_labelIcon = nullptr;
    QLabel* m_labelIconEx = nullptr;
    QLabel* m_labelText = nullptr;
    QPushButton* m_open = nullptr;
    QTimer* m_closeTimer = nullptr;
    QTimer* m_queueTimer = nullptr;
    // Null when no fade runs; a QPointer, because the animation deletes itself when it stops.
    QPointer<QPropertyAnimation> m_fade;
    // Tips still waiting, oldest first; the one on screen is not among them.
    QList<ToastTip> m_tips;
    QString m_currentTipId;
    // Milliseconds on the clock of ToastRoad::now(); 0 until the first tip.
    qint64 m_lastTipShownAt = 0;
};

class RaiseHandToastWidget : public QWidget {
    Q_OBJECT
public:
    RaiseHandToastWidget(Qt::Alignment alignment, QWidget* parent, std::shared_ptr<ToastRoad> road = {});
    ~RaiseHandToastWidget() override;

    void addNewUser(const QString& userId);
    // The number of users left.
    int removeUser(const QString& userId);
    void check2ShowNoteLabel() {}
    QString text() const;
    QString allowSpeakText() const;
    int userCount();

public slots:
    void on_btnHandDown_clicked();
    void on_btnAllowSpeak_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setTexts(const QString& name);

    std::shared_ptr<ToastRoad> m_road;
    QLabel* m_lbText = nullptr;
    QPushButton* m_btnHandDown = nullptr;
    QPushButton* m_btnAllowSpeak = nullptr;
    Qt::Alignment m_alignment;
    // Guards m_users and is not recursive. The road is called while it is held, so a road must not
    // call back into this widget from there.
    QMutex m_mutex;
    // User id to display name as it was when the hand went up, sorted by id and not by time.
    QMap<QString, QString> m_users;
};

class ExitScreenToastWidget : public QWidget {
    Q_OBJECT
public:
    // In a class the hint names the videos: a double click on the board is the board's.
    explicit ExitScreenToastWidget(QWidget* parent, bool inClass = false);
    ~ExitScreenToastWidget() override;

public slots:
    void showToast();

private:
    QTimer* m_closeTimer = nullptr;
};
