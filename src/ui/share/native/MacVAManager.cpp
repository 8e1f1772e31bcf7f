/*
 * Runs a small top-most panel that borrows a video view from another window, shows the participant
 * count and names who is talking. install connects it: window handlers and the conference listener
 * call the manager, which sizes the panel and passes view and text to the controller inside it.
 * initWindows with a valid screen index has to come before either show method, which otherwise
 * does nothing. A borrowed view carries its old parent, flags and geometry along in the controller
 * until it is given back or replaced.
 */
#include "MacVAManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "ConferenceManager.h"
#include "ISDKMeetingEventWrapper.h"
#include "util/MacWidgetHelper.h"
#include "window/TranslucentWindow.h"

namespace {

// Guards both replaceable functions below. Readers copy the function under the lock and call it
// after releasing it, so a function that calls a setter here does not deadlock.
std::mutex g_countMutex;
std::function<int()> g_count;

std::function<QString(const QString&)> g_names;

QString nameOf(const QString& userId)
{
    std::function<QString(const QString&)> lookup;
    {
        std::lock_guard lock(g_countMutex);
        lookup = g_names;
    }
    // Without an override, the conference manager's user list supplies the name.
    return lookup ? lookup(userId) : ConferenceManager::getInstance()->getUserNameFromList(userId.toStdWString());
}

// Hears who is talking for the panel; the reports may come from any thread, the panel is touched
// on the main thread only.
class ActiveSpeakerListener : public ISDKMeetingEventWrapper {
public:
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* speakers) override
    {
        if (!speakers) return;
        // The ids are copied into Qt strings before posting, because the queued call runs after
        // this callback has returned and its list may be gone.
        QStringList ids;
        for (int i = 0; i < speakers->count(); ++i)
            if (const wchar_t* id = speakers->item(i)) ids << QString::fromWCharArray(id);
        MacVAManager* va = MacVAManager::shareInstance();
        QMetaObject::invokeMethod(va, [va, ids] { va->onSpeakers(ids); }, Qt::QueuedConnection);
    }
};

int participants()
{
    std::function<int()> count;
    {
        std::lock_guard lock(g_countMutex);
        count = g_count;
    }
    return count ? count() : ConferenceManager::getInstance()->getParticipantsCount();
}

void darkBackground(QWidget* w)
{
    // The controller is translucent, so a bar without its own filled background would let the
    // desktop show through.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(27, 32, 34));
    w->setPalette(p);
    // Its lines are light on it ("talking:", the count, the names), whatever the sheets around say.
    w->setStyleSheet(QStringLiteral("QLabel { color: #ebebeb; background: transparent; }"));
}

}  // namespace

// --- controller ---------------------------------------------------------------------------------

VoiceActiveVC::VoiceActiveVC(QWidget* parent) : QWidget(parent)
{
    setObjectName("VoiceActiveVC");
    zuv::platform::makeTranslucentWindow(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleView = new QWidget(this);
    titleView->setObjectName("titleView");
    // Title bar and talking bar share this height; the collapsed panel is just the two of them, 2
    // * 22 = 44 pixels.
    titleView->setFixedHeight(kTitleHeight);
    darkBackground(titleView);
    auto* title = new QHBoxLayout(titleView);
    title->setContentsMargins(6, 0, 6, 0);
    memberLabel = new QLabel(titleView);
    memberLabel->setObjectName("memberLabel");
    title->addWidget(memberLabel, 1);
    collapseBtn = new QPushButton(QIcon(QStringLiteral(":/images/va_mini.png")), QString(), titleView);
    collapseBtn->setObjectName("collapseBtn");
    title->addWidget(collapseBtn);
    column->addWidget(titleView);
    contentView = new QWidget(this);
    contentView->setObjectName("contentView");
    darkBackground(contentView);
    auto* content = new QVBoxLayout(contentView);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(contentView, 1);
    activeView = new QWidget(this);
    activeView->setObjectName("activeView");
    activeView->setFixedHeight(kTitleHeight);
    darkBackground(activeView);
    auto* active = new QHBoxLayout(activeView);
    active->setContentsMargins(6, 0, 6, 0);
    expandBtn = new QPushButton(QIcon(QStringLiteral(":/images/va_talking.png")), QString(), activeView);
    expandBtn->setObjectName("expandBtn");
    active->addWidget(expandBtn);
    activeLabel = new ClickThroughTextField(activeView);
    activeLabel->setObjectName("activeLabel");
    activeLabel->setText(MacVAManager::talkingText({}));
    active->addWidget(activeLabel, 1);
    column->addWidget(activeView);
    connect(collapseBtn, &QPushButton::clicked, this, &VoiceActiveVC::collapseBtnClicked);
    connect(expandBtn, &QPushButton::clicked, this, &VoiceActiveVC::expandBtnClicked);
    // A single shot, started when the pointer leaves and stopped when it enters, so the title bar
    // goes only after three seconds without the pointer.
    autoCollapseTimer.setSingleShot(true);
    autoCollapseTimer.setInterval(3000);
    connect(&autoCollapseTimer, &QTimer::timeout, this, &VoiceActiveVC::autoHideFired);
    autoCollapseMode = true;
}

void VoiceActiveVC::showSharingMode()
{
    isNormalMode = false;
    contentView->show();
    activeView->hide();
    autoCollapseMode = true;
    // Lays out the view already held: after a collapse it is hidden and out of the layout, and
    // this brings it back.
    layoutRenderView(renderView);
}

void VoiceActiveVC::showNormalMode()
{
    titleView->hide();
    activeView->show();
    contentView->hide();
    isNormalMode = true;
    // With this off, leaving the panel starts no hide timer and the collapse button does nothing.
    autoCollapseMode = false;
}

void VoiceActiveVC::updateInfo()
{
    memberLabel->setText(QCoreApplication::translate("QApplication", "Participants(%1)").arg(participants()));
}

void VoiceActiveVC::layoutRenderView(QWidget* view)
{
    // There is room to remember one home only, so an earlier view goes back before the fields are
    // overwritten.
    if (renderView && renderView != view) giveBackRenderView();
    // Skipped for the view already held, as its parent is now contentView and that would be
    // recorded as its home.
    if (view && view != renderView) {
        renderHome = view->parentWidget();
        // Saved because setParent without flags turns a window into a plain child and drops them.
        m_renderHomeFlags = view->windowFlags();
        m_renderHomeGeometry = view->geometry();
        // isHidden tells whether the view itself was hidden; isVisible would also be false when
        // merely its parent was not shown.
        m_renderShownAtHome = !view->isHidden();
    }
    renderView = view;
    m_hiddenByCollapse = false;
    // A null view just leaves the content empty, after any earlier view has been given back.
    if (!view) return;
    view->setParent(contentView);
    contentView->layout()->addWidget(view);
    // A view of fixed size (the float window) sits at the top of the content.
    contentView->layout()->setAlignment(view, Qt::AlignTop | Qt::AlignHCenter);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    view->show();
}

void VoiceActiveVC::giveBackRenderView()
{
    QWidget* view = renderView;
    if (view) {
        // A view shown when borrowed and then hidden by our collapse is shown again at home; one
        // hidden by its owner in the meantime stays hidden, as does one that was hidden from the
        // start.
        const bool show = m_renderShownAtHome && (!view->isHidden() || m_hiddenByCollapse);
        contentView->layout()->removeWidget(view);
        // A window (the float window) becomes a window again, with its own flags.
        view->setParent(renderHome, m_renderHomeFlags);
        // A home with a layout places the view itself; otherwise the geometry from before the
        // borrowing is restored.
        if (renderHome && renderHome->layout())
            renderHome->layout()->addWidget(view);
        else
            view->setGeometry(m_renderHomeGeometry);
        view->setVisible(show);
    }
    // Also reached when the view was destroyed while borrowed, so no stale home is left for the
    // next one.
    renderView = nullptr;
    renderHome = nullptr;
    m_hiddenByCollapse = false;
}

void VoiceActiveVC::collapseBtnClicked()
{
    // Guards against a second collapse, which would store the collapsed height as the one to
    // expand to.
    if (!autoCollapseMode) return;
    QWidget* panel = window();
    titleView->show();
    if (renderView) {
        contentView->layout()->removeWidget(renderView);
        renderView->hide();
        // Tells giveBackRenderView that this hiding was ours and must not count as the owner's
        // wish.
        m_hiddenByCollapse = true;
    }
    contentView->hide();
    activeView->show();
    autoCollapseMode = false;
    // Taken before the panel shrinks: with four tiles it goes from 532 to 44 pixels, and
    // expandBtnClicked returns it to 532.
    expandHeight = panel->height();
    // The top edge stays where it is.
    panel->setFixedSize(panel->width(), 2 * kTitleHeight);
}

void VoiceActiveVC::expandBtnClicked()
{
    if (autoCollapseMode) return;
    QWidget* panel = window();
    contentView->show();
    activeView->hide();
    autoCollapseMode = true;
    panel->setFixedSize(panel->width(), expandHeight);
    // Puts the view back into the layout, shows it and clears the collapse mark.
    layoutRenderView(renderView);
}

void VoiceActiveVC::autoHideFired()
{
    titleView->hide();
    update();
}

void VoiceActiveVC::enterEvent(QEnterEvent* event)
{
    autoCollapseTimer.stop();
    // In the normal look the title bar stays hidden even under the pointer.
    if (!isNormalMode) {
        titleView->show();
        update();
    }
    QWidget::enterEvent(event);
}

void VoiceActiveVC::leaveEvent(QEvent* event)
{
    // While collapsed the flag is off, so the title bar stays and the collapsed panel keeps both
    // its bars.
    if (autoCollapseMode) autoCollapseTimer.start();
    QWidget::leaveEvent(event);
}

void VoiceActiveVC::mousePressEvent(QMouseEvent* event)
{
    isDragging = true;
    // Global coordinates are needed, as the panel moves under the pointer and local ones would
    // shift with it.
    m_lastPointer = event->globalPosition();
}

void VoiceActiveVC::mouseMoveEvent(QMouseEvent* event)
{
    if (!isDragging) return;
    // Each step is relative to the last event: a pointer going from (500, 300) to (510, 295) moves
    // the panel by (10, -5).
    const QPointF delta = event->globalPosition() - m_lastPointer;
    m_lastPointer = event->globalPosition();
    window()->move(window()->pos() + delta.toPoint());
}

void VoiceActiveVC::mouseReleaseEvent(QMouseEvent*)
{
    isDragging = false;
}

// --- manager ------------------------------------------------------------------------------------

MacVAManager* MacVAManager::shareInstance()
{
    static MacVAManager* instance = nullptr;
    static std::once_flag once;
    // The constructor creates a widget, so the first call has to be on the main thread once the
    // application object exists.
    std::call_once(once, [] { instance = new MacVAManager(); });
    return instance;
}

void MacVAManager::setParticipantCount(std::function<int()> count)
{
    std::lock_guard lock(g_countMutex);
    g_count = std::move(count);
}

void MacVAManager::setNameLookup(std::function<QString(const QString&)> lookup)
{
    std::lock_guard lock(g_countMutex);
    g_names = std::move(lookup);
}

void MacVAManager::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        MacVAManager* va = shareInstance();
        // Starts from the handlers already installed and replaces only some, so those set
        // elsewhere survive.
        NativeWindowHandlers handlers = MacWidgetHelper::nativeWindowHandlers();
        handlers.participantNumberChanged = [va] { va->onParticipantNumberChanged(); };
        handlers.showVoiceActiveWindow = [va](QWidget* view) {
            // The panel is created at the first request to show it, not at install.
            if (!va->window()) va->initWindows(0);
            va->showVoiceActiveWindow(view);
        };
        handlers.hideVoiceActiveWindow = [va] { va->hideVoiceActiveWindow(); };
        handlers.updateSpeakerContent = [va](const QString& text) { va->updateSpeakerContent(text); };
        MacWidgetHelper::setNativeWindowHandlers(std::move(handlers));
        // Kept for the process, like the panel.
        ConferenceManager::getInstance()->addSDKWrapperEventListener(new ActiveSpeakerListener);
    });
}

QString MacVAManager::talkingText(const QStringList& names)
{
    const QString format = QCoreApplication::translate("QApplication", "talking:");
    const QString joined = names.join(QStringLiteral(", "));
    // A translation may place the names itself: "%1 speaks" with Ann and Bob gives "Ann, Bob
    // speaks". Trimming removes the gap left when nobody talks. Without a placeholder the names
    // follow the text, as in "talking: Ann, Bob".
    if (format.contains(QLatin1String("%1"))) return format.arg(joined).trimmed();
    return joined.isEmpty() ? format : format + QLatin1Char(' ') + joined;
}

void MacVAManager::onSpeakers(const QStringList& userIds)
{
    QStringList names;
    for (const QString& id : userIds) {
        const QString name = nameOf(id);
        // Participants without a known name are left out, so the joined text has no empty entries;
        // an empty list resets the bar.
        if (!name.isEmpty()) names << name;
    }
    updateSpeakerContent(talkingText(names));
}

// The controller exists before the panel does, so counts and speaker texts arriving early are kept
// in its labels.
MacVAManager::MacVAManager() : m_vc(new VoiceActiveVC) {}

void MacVAManager::initWindows(int screenIndex)
{
    const auto screens = QGuiApplication::screens();
    // An index outside the screen list, such as -1, takes the panel down, and the show methods
    // then do nothing.
    if (screenIndex < 0 || screenIndex >= screens.size()) {
        // Deleting the panel also deletes the controller inside it; both guarded pointers become
        // null, which is why a new controller may be needed below.
        delete m_window.data();
        m_hasScreen = false;
        return;
    }
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus);
        m_window->setObjectName("VoiceActivePanel");
        // Showing the panel must not take the focus from the window the user is working in.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        zuv::platform::makeTranslucentWindow(m_window, 8);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!m_vc) m_vc = new VoiceActiveVC;
        m_vc->setParent(m_window);
        layout->addWidget(m_vc);
    }
    m_window->setScreen(screens.first());
    m_hasScreen = true;
}

void MacVAManager::showNormal()
{
    if (!m_window || !m_hasScreen) return;
    const QRect screen = m_window->screen() ? m_window->screen()->geometry() : QRect();
    m_window->setFixedSize(kWidth, 80);
    // QRect::right() is one less than left plus width, hence the + 1: on a 1920 pixel wide screen
    // at 0, 1919 + 1 - 200 puts the panel at 1720, flush with the right edge.
    m_window->move(screen.right() + 1 - 200, screen.top() + 80);
    m_window->show();
    m_vc->showNormalMode();
    p_updateTrackingArea();
}

void MacVAManager::showVoiceActiveWindow(QWidget* view)
{
    if (!m_window || !m_hasScreen) return;
    m_vc->updateInfo();
    // Has to come before updateHeight, which reads the minimum width of the view now held.
    m_vc->layoutRenderView(view);
    updateHeight(1);
    m_vc->showSharingMode();
    m_window->show();
}

void MacVAManager::hideVoiceActiveWindow()
{
    // The view goes home before the panel is hidden; hideShareToolbar, in contrast, hides the
    // panel and keeps the view borrowed.
    if (m_vc) m_vc->giveBackRenderView();
    if (m_window) m_window->hide();
}

void MacVAManager::hideShareToolbar()
{
    if (m_window) {
        m_window->hide();
        m_window->clearFocus();
    }
}

void MacVAManager::onParticipantNumberChanged()
{
    if (m_vc) m_vc->updateInfo();
}

int MacVAManager::panelHeight(int count, int page)
{
    // Page 1 shows at most four tiles: six participants give 4 * 122 + 44 = 532, while another
    // page counts all six and gives 776. With nobody, the 44 pixels of the bars remain.
    const int tiles = page == 1 ? std::min(count, 4) : count;
    return tiles * 122 + 44;
}

void MacVAManager::updateHeight(int page)
{
    if (!m_window) return;
    // The panel keeps its left and top edges; it is never narrower than the view it holds.
    const int viewWidth = m_vc && m_vc->renderView ? m_vc->renderView->minimumWidth() : 0;
    // A view at least 320 wide widens the panel to 320; a narrower one, or none, leaves it at 200.
    m_window->setFixedSize(std::max(kWidth, viewWidth), panelHeight(participants(), page));
    p_updateTrackingArea();
}

void MacVAManager::updateSpeakerContent(const QString& text)
{
    if (m_vc) m_vc->activeLabel->setText(text);
}

void MacVAManager::p_updateTrackingArea()
{
    // Enter and leave events of the controller cover the whole panel: nothing to renew.
}
