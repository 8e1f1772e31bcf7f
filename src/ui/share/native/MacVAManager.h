#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

// A label that never takes the mouse, so clicks and drags reach the panel behind it.
class ClickThroughTextField : public QLabel {
public:
    explicit ClickThroughTextField(QWidget* parent = nullptr) : QLabel(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Participants choose their names: never read as markup.
        setTextFormat(Qt::PlainText);
    }
};

// The floating panel's content: title bar with the participant count, the borrowed render view,
// and the talking bar; normal, sharing-expanded and sharing-collapsed looks.
class VoiceActiveVC : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 22;
    explicit VoiceActiveVC(QWidget* parent = nullptr);

    void showSharingMode();
    void showNormalMode();
    void updateInfo();
    // Borrows the view into the content; an earlier borrowed view goes back where it came from.
    void layoutRenderView(QWidget* view);
    // The borrowed view back into the window it came from, shown again only if it was shown
    // when borrowed and nobody else hid it meanwhile.
    void giveBackRenderView();
    void collapseBtnClicked();
    void expandBtnClicked();
    void autoHideFired();

    QWidget* titleView = nullptr;
    QLabel* memberLabel = nullptr;
    QPushButton* collapseBtn = nullptr;
    QWidget* contentView = nullptr;
    QWidget* activeView = nullptr;
    QPushButton* expandBtn = nullptr;
    ClickThroughTextField* activeLabel = nullptr;
    QPointer<QWidget> renderView;
    // Where the borrowed view came from.
    QPointer<QWidget> renderHome;
    int expandHeight = 0;
    bool isNormalMode = false;
    bool autoCollapseMode = true;
    bool isDragging = false;
    // The pending title-bar hide; owned by the controller, so it ends with it.
    QTimer autoCollapseTimer;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF m_lastPointer;
    bool m_renderShownAtHome = false;
    Qt::WindowFlags m_renderHomeFlags;
    QRect m_renderHomeGeometry;
    // Our own collapse hid the view, not its owner.
    bool m_hiddenByCollapse = false;
};

// The active-speaker panel kept above everything while the user shares (frameless, top-most, not
// activating, on every desktop).
class MacVAManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static MacVAManager* shareInstance();
    // The participant count; the conference manager's unless a test sets it.
    static void setParticipantCount(std::function<int()> count);

    void initWindows(int screenIndex);
    void showNormal();
    void showVoiceActiveWindow(QWidget* view);
    void hideVoiceActiveWindow();
    void hideShareToolbar();
    void onParticipantNumberChanged();
    void updateHeight(int page);
    void updateSpeakerContent(const QString& text);
    void p_updateTrackingArea();

    // Installs the panel where the meeting reaches it: the native window handlers (participant
    // count, borrowed view, talking name; the share manager shows the sharing look while the own
    // share runs) and a listener of the conference that names who is talking. Once; main thread.
    static void install();
    // The display name of a participant; the conference manager's unless a test sets it.
    static void setNameLookup(std::function<QString(const QString& userId)> lookup);
    // What the listener does with the list of who is talking.
    void onSpeakers(const QStringList& userIds);
    // The talking bar's text for the names of who is talking.
    static QString talkingText(const QStringList& names);

    // Height of the panel for a number of video tiles on the first page.
    static int panelHeight(int participants, int page = 1);

    QWidget* window() const { return m_window; }
    VoiceActiveVC* voiceActiveVC() const { return m_vc; }
    QWidget* originalWindow() const { return m_vc ? m_vc->renderHome.data() : nullptr; }

private:
    MacVAManager();
    QPointer<QWidget> m_window;
    QPointer<VoiceActiveVC> m_vc;
    bool m_hasScreen = false;
};
