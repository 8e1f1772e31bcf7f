/*
 * Builds the title row and ties it to its window in both directions. Button clicks, and double
 * clicks on the bar, act on the window through onClicked. Events of the watched widgets arrive in
 * eventFilter, which refreshes the buttons, carries titles over and can stop a close. Which system
 * buttons show follows from the window's flags and state in updateView. The close button merely
 * calls close on the window, so a watched window still meets the tryClose check.
 */
#include "ZUVTitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

ZUVTitleBar::ZUVTitleBar(QWidget* parent) : ZUVWidget(parent)
{
    initWidgets();
}

// The constructor runs this once; another call would create a second set of child widgets.
void ZUVTitleBar::initWidgets()
{
    m_iconLabel = new QLabel(this);
    m_titleLabel = new QLabel(this);
    m_closeButton = new QToolButton(this);
    m_restoreButton = new QToolButton(this);
    m_minimizeButton = new QToolButton(this);
    m_maximizeButton = new QToolButton(this);
    m_reloadButton = new QToolButton(this);
    // Has no parent yet; addLayout below makes it part of the row, which then owns it. Callers add
    // their own widgets here through titleBarLayout.
    m_ownerLayout = new QHBoxLayout();
    m_ownerLayout->setSpacing(0);

    // The tooltips are looked up in the translation context QApplication, so their translations
    // must be filed there and not under ZUVTitleBar.
    m_closeButton->setToolTip(QApplication::translate("QApplication", "Close"));
    m_restoreButton->setToolTip(QApplication::translate("QApplication", "Restore"));
    m_minimizeButton->setToolTip(QApplication::translate("QApplication", "Minimize"));
    m_maximizeButton->setToolTip(QApplication::translate("QApplication", "Maximize"));
    m_reloadButton->setToolTip(QApplication::translate("QApplication", "Reload"));

    m_iconLabel->hide();
    m_iconLabel->setScaledContents(true);
    // With NoFocus, a click on a system button leaves the keyboard focus where it was.
    for (QToolButton* b : {m_closeButton, m_restoreButton, m_minimizeButton, m_maximizeButton, m_reloadButton})
        b->setFocusPolicy(Qt::NoFocus);
    m_reloadButton->hide();

    // Style sheets can select the parts by these names, as in #SysClose; renaming one detaches any
    // rule written for it.
    m_titleLabel->setObjectName("SysTitle");
    m_closeButton->setObjectName("SysClose");
    m_restoreButton->setObjectName("SysRestore");
    m_minimizeButton->setObjectName("SysMinimize");
    m_maximizeButton->setObjectName("SysMaximize");
    m_reloadButton->setObjectName("SysReload");

    m_rowLayout = new QHBoxLayout();
    m_rowLayout->addSpacing(10);
    m_rowLayout->addWidget(m_iconLabel);
    m_rowLayout->addWidget(m_titleLabel);
    m_rowLayout->addLayout(m_ownerLayout);
    m_rowLayout->addWidget(m_reloadButton);
    m_rowLayout->addWidget(m_minimizeButton);
    m_rowLayout->addWidget(m_restoreButton);
    m_rowLayout->addWidget(m_maximizeButton);
    m_rowLayout->addWidget(m_closeButton);
    m_rowLayout->setSpacing(0);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_rowLayout);

    // Reload is left out because it does nothing to the window: its click is passed on as the
    // reload signal.
    for (QToolButton* b : {m_closeButton, m_restoreButton, m_minimizeButton, m_maximizeButton})
        connect(b, &QToolButton::clicked, this, &ZUVTitleBar::onClicked);
    connect(m_reloadButton, &QToolButton::clicked, this, &ZUVTitleBar::reload);
}

QHBoxLayout* ZUVTitleBar::titleBarLayout() const { return m_ownerLayout; }
// updateView does not touch the reload button, so this setting lasts. The other four buttons are
// set again from the window flags each time updateView runs.
void ZUVTitleBar::setReloadVisible(bool v) { if (m_reloadButton) m_reloadButton->setVisible(v); }
void ZUVTitleBar::setCloseVisible(bool v) { if (m_closeButton) m_closeButton->setVisible(v); }
void ZUVTitleBar::setMaxVisible(bool v) { if (m_maximizeButton) m_maximizeButton->setVisible(v); }
void ZUVTitleBar::setRestoreVisible(bool v) { if (m_restoreButton) m_restoreButton->setVisible(v); }
void ZUVTitleBar::setMiniVisible(bool v) { if (m_minimizeButton) m_minimizeButton->setVisible(v); }

void ZUVTitleBar::setWindowIcon(const QPixmap& icon)
{
    m_iconLabel->setPixmap(icon);
    // A null pixmap hides the label, so that it takes no room in the row.
    m_iconLabel->setVisible(!icon.isNull());
}

QWidget* ZUVTitleBar::titledWindow() const
{
    QWidget* w = window();
    // Callers treat null as having no window to act on.
    return (w && w->windowFlags().testFlag(Qt::Window)) ? w : nullptr;
}

void ZUVTitleBar::onClicked()
{
    QWidget* w = titledWindow();
    // The sender tells the buttons apart. It is null when the slot is called directly, and then
    // only the view is refreshed.
    auto* button = qobject_cast<QToolButton*>(sender());
    if (w && button) {
        if (button == m_closeButton)
            w->close();
        else if (button == m_restoreButton)
            w->showNormal();
        else if (button == m_minimizeButton)
            w->showMinimized();
        else if (button == m_maximizeButton)
            w->showMaximized();
    }
    updateView();
}

void ZUVTitleBar::updateView()
{
    QWidget* w = titledWindow();
    if (!w)
        return;
    const Qt::WindowFlags flags = w->windowFlags();
    const bool maximizable = flags.testFlag(Qt::WindowMaximizeButtonHint);
    m_closeButton->setVisible(flags.testFlag(Qt::WindowCloseButtonHint));
    m_minimizeButton->setVisible(flags.testFlag(Qt::WindowMinimizeButtonHint));
    // At most one of restore and maximize shows: a maximized window with the maximize hint offers
    // restore, a normal one offers maximize, and without the hint both stay hidden.
    m_restoreButton->setVisible(maximizable && w->isMaximized());
    m_maximizeButton->setVisible(maximizable && !w->isMaximized());
}

// Asks the listeners of finish whether the window may close. They get ok by reference and can set
// it to false; with no listener it stays true. They must be connected directly, because ok is read
// as soon as the emit returns.
bool ZUVTitleBar::tryClose()
{
    if (!titledWindow())
        return true;
    bool ok = true;
    emit finish(ok);
    return ok;
}

void ZUVTitleBar::mousePressEvent(QMouseEvent* event)
{
    // The QWidget handler leaves the press unaccepted, so it goes on to the parent widget.
    QWidget::mousePressEvent(event);
}

void ZUVTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget* w = titledWindow();
    if (w && event->button() == Qt::LeftButton && w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        // Emitting the button's own signal makes that button the sender in onClicked, so a double
        // click takes the same path as a button click.
        if (w->isMaximized())
            emit m_restoreButton->clicked(false);
        else
            emit m_maximizeButton->clicked(false);
        event->ignore();
    }
    ZUVWidget::mouseDoubleClickEvent(event);
}

bool ZUVTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Escape stops here before the watched widget handles it; a watched QDialog would
        // otherwise reject itself and close.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // The window manager can also change size or state, so the buttons follow these events and
        // not only clicks.
        updateView();
        break;
    case QEvent::Close:
        if (titledWindow()) {
            // On a refusal, the ignored event tells QWidget::close that the window stays open, and
            // returning true keeps the event from the widget's closeEvent.
            if (!tryClose()) {
                event->ignore();
                return true;
            }
        }
        break;
    case QEvent::WindowTitleChange:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // A title set on the content is copied to the window. That raises a title event for
            // the window itself, and if the window is watched too, the second pass puts the text
            // into the label.
            if (QWidget* w = window(); widget == w)
                m_titleLabel->setText(widget->windowTitle());
            else if (w)
                w->setWindowTitle(widget->windowTitle());
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
