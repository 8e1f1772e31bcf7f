/*
 * Builds the column of drawing tools and turns clicks and panel choices into calls on a
 * QBrushHelper. Pen, text and eraser each have a settings panel, which opens when the pointer
 * enters the button and closes shortly after it has left both. Panel choices check the owning
 * button, then go to m_board, the helper given through setBrushHelper; tool clicks, deleting and
 * clearing go to the meeting board of the services. In the other direction the mode, colour and
 * width handlers bring the buttons, marks and panels in line with a reported state without
 * clicking anything.
 */
#include "SideBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHideEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "AppConfig.h"
#include "AppData.h"
#include "ClassroomServices.h"
#include "bridge/ClassroomToolPanel.h"
#include "buttons/ZUVMarkButton.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

ClassroomServices* svc()
{
    return ClassroomServices::instance();
}
AppConfig* config()
{
    return Singleton<AppConfig>::instance();
}

// Global top left corner for a panel 20 pixels left of a button and centred on its height. A
// button at (1000, 300) that is 40 high and a panel of 200 by 100 give x = 1000 - 200 - 20 = 780
// and y = 300 + 20 - 50 = 270.
QPoint leftOf(QWidget* button, int panelWidth, int panelHeight)
{
    const QPoint g = button->mapToGlobal(QPoint(0, 0));
    return QPoint(g.x() - panelWidth - 20, g.y() + button->height() / 2 - panelHeight / 2);
}

}  // namespace

SideBar::SideBar(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("SideBar");
    setWindowTitle("SiderBar");
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only checkable buttons join the group: choosing one unchecks the last, while an action such
    // as delete leaves the current tool checked.
    m_group = new QButtonGroup(this);
    m_group->setObjectName("buttonGroup");
    m_group->setExclusive(true);
    const auto add = [&](QToolButton* b, const char* name, bool checkable, const QString& tip) {
        b->setObjectName(name);
        b->setCheckable(checkable);
        if (checkable) m_group->addButton(b);
        if (!tip.isEmpty()) b->setToolTip(tip);
        layout->addWidget(b);
        return b;
    };
    m_mouse = add(new QToolButton(this), "toolButtonMouse", true, tr("Click"));
    m_selection = add(new QToolButton(this), "toolButtonSelection", true, tr("Select & Move"));
    // The lambda returns the base type; the cast is valid because the object made in the same call
    // is a ZUVMarkButton.
    m_pen = static_cast<ZUVMarkButton*>(add(new ZUVMarkButton(this), "toolButtonPen", true, tr("Pen")));
    m_text =
        static_cast<ZUVMarkButton*>(add(new ZUVMarkButton(this), "toolButtonText", true, tr("Text Box")));
    m_eraser = add(new QToolButton(this), "toolButtonEraser", true, tr("Eraser"));
    m_screenShot = add(new QToolButton(this), "toolButtonScreenShot", false, tr("Screenshot"));
    m_delete = add(new QToolButton(this), "toolButtonDelete", false, tr("Delete"));
    m_laser = add(new QToolButton(this), "toolButtonLaser", true, tr("Laser Pointer"));
    m_cloud = add(new QToolButton(this), "toolButtonCloud", false, tr("Cloud"));
    m_toolBox = add(new QToolButton(this), "toolButtonToolBox", false, tr("Teaching Tools"));
    m_roster = add(new QToolButton(this), "toolButtonRoster", false, QString());

    connect(m_pen, &QToolButton::clicked, this, &SideBar::on_toolButtonPen_clicked);
    connect(m_text, &QToolButton::clicked, this, &SideBar::on_toolButtonText_clicked);
    connect(m_mouse, &QToolButton::clicked, this, &SideBar::on_toolButtonMouse_clicked);
    connect(m_delete, &QToolButton::clicked, this, &SideBar::on_toolButtonDelete_clicked);
    connect(m_selection, &QToolButton::clicked, this, &SideBar::on_toolButtonSelection_clicked);
    connect(m_laser, &QToolButton::clicked, this, &SideBar::on_toolButtonLaser_clicked);
    connect(m_eraser, &QToolButton::clicked, this, &SideBar::on_toolButtonEraser_clicked);
    connect(m_cloud, &QToolButton::clicked, this, &SideBar::on_toolButtonCloud_clicked);
    connect(m_toolBox, &QToolButton::clicked, this, &SideBar::on_toolButtonToolBox_clicked);
    connect(m_roster, &QToolButton::clicked, this, &SideBar::on_toolButtonRoster_clicked);
    // Comes last, as it looks up the buttons among the children and hides some of them.
    initWidgets();
}

SideBar::~SideBar()
{
    // A panel being destroyed still sends events to its filters: this bar must not read a
    // half-destroyed panel through its typed pointers.
    for (QWidget* p : std::initializer_list<QWidget*>{m_penPanel, m_fontPanel, m_deletePanel})
        if (p) p->removeEventFilter(this);
    // The panels are created without a parent, so Qt does not delete them along with the bar.
    delete m_penPanel;
    delete m_fontPanel;
    delete m_deletePanel;
}

void SideBar::initWidgets()
{
    for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A click on a tool leaves the keyboard focus where it was.
        if (b != m_roster) b->setFocusPolicy(Qt::NoFocus);
        if (b != m_cloud && b != m_roster) b->installEventFilter(this);
    }
    installEventFilter(this);
    // These start hidden; button() gives access to them by object name.
    for (QToolButton* b : {m_screenShot, m_laser, m_cloud, m_toolBox, m_roster}) b->hide();
    m_pen->setMarkSize(6, 6);
    m_pen->setMarkPos(5, 5, Qt::AlignLeft | Qt::AlignTop);
    m_text->setMarkSize(4, 4);
    m_text->setMarkPos(6, 6, Qt::AlignLeft | Qt::AlignBottom);
    // A starting colour for both marks, until onColorChanged reports the real one.
    m_pen->setMarkColor(QColor(0xFD, 0x2C, 0x0A));
    m_text->setMarkColor(QColor(0xFD, 0x2C, 0x0A));
    // Without this Qt shows tooltips only while the window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // No parent: each panel is a window of its own and can lie outside the bar. In return the bar
    // has to hide and delete them itself.
    m_penPanel = new PenSettingsPanel;
    m_fontPanel = new FontSettingsPanel;
    m_deletePanel = new BrushDeletePanel;
    for (QWidget* p : std::initializer_list<QWidget*>{m_penPanel, m_fontPanel, m_deletePanel}) {
        p->hide();
        p->installEventFilter(this);
    }
    connect(m_deletePanel, &BrushDeletePanel::clear, this, &SideBar::clearBoard);
    // The size is applied to the board but, unlike the pen and font choices below, not stored in
    // AppConfig. The mode is set here as well because ensureChecked does nothing when the eraser
    // is already the current tool.
    connect(m_deletePanel, &BrushDeletePanel::selected, this, [this](int size) {
        ensureChecked(m_eraser);
        if (m_board) {
            m_board->setEraserSize(size);
            m_board->changeMode(QBrushHelper::Eraser);
        }
    });
    // The button is checked first: that may emit its click, whose handler calls resetPenType, and
    // the type just chosen has to be applied after it. Type 0 is the free pen and 1 the line; a
    // higher type picks a shape file numbered one above it, so type 2 loads file 3.
    connect(m_penPanel, &PenSettingsPanel::typeSelected, this, [this](int type) {
        ensureChecked(m_pen);
        if (!m_board) return;
        if (type == 0)
            m_board->changeMode(QBrushHelper::FreePen);
        else if (type == 1)
            m_board->changeMode(QBrushHelper::Line);
        else
            m_board->setSVGFile(type + 1);
    });
    // The width goes to AppConfig even while there is no board, so the choice is not lost; the
    // colour and font handlers do the same.
    connect(m_penPanel, &PenSettingsPanel::widthSelected, this, [this](int width) {
        ensureChecked(m_pen);
        if (m_board) m_board->setPenWidth(width);
        config()->setPenWidth(width);
    });
    connect(m_penPanel, &PenSettingsPanel::colorSelected, this, [this](QColor color) {
        ensureChecked(m_pen);
        if (m_board) m_board->setPenColor(color);
        config()->setPenColor(color);
    });
    connect(m_fontPanel, &FontSettingsPanel::sizeSelected, this, [this](int size) {
        ensureChecked(m_text);
        if (m_board) m_board->setFontSize(size);
        config()->setFontSize(size);
    });
    connect(m_fontPanel, &FontSettingsPanel::colorSelected, this, [this](QColor color) {
        ensureChecked(m_text);
        if (m_board) m_board->setFontColor(color);
        config()->setFontColor(color);
    });

    m_shotMenu = new QMenu(this);
    m_shotMenu->setProperty("class", "brushMenu");
    m_shotMenu->addAction(QIcon(), tr("Screenshot"))->setProperty("id", 610);
    m_shotMenu->addAction(QIcon(), tr("Hide classroom when screenshot"))->setProperty("id", 611);
    m_shotMenu->setFixedSize(m_shotMenu->sizeHint());
    m_shotMenu->installEventFilter(this);
    m_shotMenu->hide();
}

// Only stores the helper. It is sent none of the bar's settings here; applyShownTools does that
// for a given board.
void SideBar::setBrushHelper(QPointer<QBrushHelper> helper)
{
    m_board = helper;
}

// Returns null for an unknown name. Only direct children are searched, by the object names given
// in the constructor.
QToolButton* SideBar::button(const char* objectName) const
{
    return findChild<QToolButton*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

// Offers the clear entry to the host only. It is worked out at the start of the meeting and at
// each host change, not when the panel opens.
void SideBar::updateClearVisible()
{
    if (m_deletePanel) m_deletePanel->setClearVisible(svc()->isMeHost());
}

void SideBar::onMeetingStarted()
{
    updateClearVisible();
}
// The flag is ignored; the role is asked from the services instead.
void SideBar::onHostChanged(bool)
{
    updateClearVisible();
}

// Makes a button the current tool as a user's click would. setChecked alone emits no clicked
// signal, so the handler with its mode change and usage event would not run. Checking comes before
// emitting: a handler that leads back here finds the button checked and stops.
void SideBar::ensureChecked(QToolButton* button)
{
    if (button->isChecked()) return;
    button->setChecked(true);
    emit button->clicked(true);
}

// Clears the board for the host, after a prompt if the configuration asks for one. The eraser
// becomes the current tool first and stays so even when the clearing is refused or cancelled.
void SideBar::clearBoard()
{
    ensureChecked(m_eraser);
    if (!m_board) return;
    // The clear entry's visibility was computed at the last role change: ask again now.
    if (!svc()->isMeHost()) {
        svc()->log(2, QStringLiteral("[%1]:refused, not host.").arg("clearBoard"));
        return;
    }
    if (config()->needPromptWhenClear()) {
        svc()->log(2, QStringLiteral("[%1]:popup dialog[brush clear prompt].").arg("operator()"));
        if (!svc()->confirmBoardClear(Singleton<AppData>::instance()->mainWindow())) return;
    }
    // Fetched after the prompt, since the board may have changed or gone while the user was
    // deciding. The usage event is recorded only when a board was really cleared.
    if (QBrushHelper* board = svc()->meetingBoard()) {
        board->clear();
        svc()->addEvent("com_meeting_clear_blackboard");
    }
}

// Brings a board in line with what the bar shows: first the sizes and colours checked in the
// panels, then the mode of the checked tool. It records no usage event and emits no click.
void SideBar::applyShownTools(QBrushHelper* board)
{
    if (!board || !m_penPanel || !m_fontPanel || !m_deletePanel) return;
    if (const int width = m_penPanel->checkedWidth(); width > 0) board->setPenWidth(width);
    // Black is colour 0, so a colour is skipped only when negative, while a width or size must be
    // above 0. The value must come without an alpha byte: with 0xFF on top it would be a negative
    // int and be skipped.
    if (const int colour = m_penPanel->checkedColor(); colour >= 0) board->setPenColor(QColor::fromRgb(colour));
    if (const int size = m_fontPanel->checkedSize(); size > 0) board->setFontSize(size);
    if (const int colour = m_fontPanel->checkedColor(); colour >= 0) board->setFontColor(QColor::fromRgb(colour));
    if (const int size = m_deletePanel->checkedSize(); size > 0) board->setEraserSize(size);
    const QAbstractButton* tool = m_group->checkedButton();
    if (tool == m_pen) {
        // As the pen panel's type choice does.
        const int type = m_penPanel->checkedType();
        if (type == 0)
            board->changeMode(QBrushHelper::FreePen);
        else if (type == 1)
            board->changeMode(QBrushHelper::Line);
        else if (type > 1)
            board->setSVGFile(type + 1);
        return;
    }
    const std::pair<QToolButton*, QBrushHelper::Mode> modes[] = {{m_text, QBrushHelper::Text},
                                                                 {m_mouse, QBrushHelper::Mouse},
                                                                 {m_selection, QBrushHelper::Select},
                                                                 {m_laser, QBrushHelper::Laser},
                                                                 {m_eraser, QBrushHelper::Eraser}};
    // With no tool checked nothing matches, and the board keeps its mode.
    for (const auto& [button, mode] : modes)
        if (tool == button) board->changeMode(mode);
}

// Without a meeting board neither the mode changes nor an event is recorded. A null record changes
// the mode without an event, as the laser does.
void SideBar::changeBoardMode(QBrushHelper::Mode mode, const char* record)
{
    QBrushHelper* board = svc()->meetingBoard();
    if (!board) return;
    board->changeMode(mode);
    if (record) svc()->addEventValue("com_meeting_change_blackboard_mode", std::string(), "data", record);
}

void SideBar::on_toolButtonMouse_clicked()
{
    changeBoardMode(QBrushHelper::Mouse, "mouse");
}
void SideBar::on_toolButtonSelection_clicked()
{
    changeBoardMode(QBrushHelper::Select, "select");
}
void SideBar::on_toolButtonText_clicked()
{
    changeBoardMode(QBrushHelper::Text, "text");
}
void SideBar::on_toolButtonEraser_clicked()
{
    changeBoardMode(QBrushHelper::Eraser, "eraser");
}
void SideBar::on_toolButtonLaser_clicked()
{
    changeBoardMode(QBrushHelper::Laser, nullptr);
}

// Sets no board mode itself, unlike the other tools: free pen, line and shapes share this button,
// and the panel's typeSelected handler tells them apart.
void SideBar::on_toolButtonPen_clicked()
{
    if (!m_penPanel) return;
    m_penPanel->resetPenType();
    svc()->addEventValue("com_meeting_change_blackboard_mode", std::string(), "data", "pen");
}

void SideBar::on_toolButtonDelete_clicked()
{
    if (QBrushHelper* board = svc()->meetingBoard()) board->del();
}

void SideBar::on_toolButtonClear_clicked()
{
    if (QBrushHelper* board = svc()->meetingBoard()) board->clear();
}

void SideBar::on_toolButtonToolBox_clicked()
{
    ClassroomToolPanel* panel = svc()->toolPanel();
    if (!panel) return;
    panel->setOtherToolsVisible(false);
    // Lines up the bottom edges of panel and button, 20 pixels apart. A button at (1000, 500) that
    // is 40 high and a panel of 300 by 200 give x = 680 and y = 340.
    const auto place = [&] {
        const QPoint g = m_toolBox->mapToGlobal(QPoint(0, 0));
        panel->move(g.x() - panel->width() - 20, g.y() + m_toolBox->height() - panel->height());
    };
    place();
    panel->show();
    // Placed again because showing can change the panel's size; the first placing keeps it from
    // appearing at its old spot.
    place();
}

// Finds the button and panel that belong together from either of the two, so that leaving one is
// handled like leaving the other. For any other object it returns null and leaves owner unset.
QWidget* SideBar::panelOf(QObject* watched, QToolButton** owner) const
{
    if (watched == m_pen || watched == m_penPanel) {
        *owner = m_pen;
        return m_penPanel;
    }
    if (watched == m_text || watched == m_fontPanel) {
        *owner = m_text;
        return m_fontPanel;
    }
    if (watched == m_eraser || watched == m_deletePanel) {
        *owner = m_eraser;
        return m_deletePanel;
    }
    return nullptr;
}

void SideBar::openPanel(QToolButton* owner, QWidget* panel)
{
    // The clear entry comes and goes with the host role, so the delete panel's present width may
    // not fit its content yet.
    const int width = panel == m_deletePanel ? panel->sizeHint().width() : panel->width();
    const QPoint at = leftOf(owner, width, panel->height());
    panel->move(at);
    panel->show();
    // At most one panel stays open, and the screenshot menu gives way to it.
    for (QWidget* other : std::initializer_list<QWidget*>{m_penPanel, m_fontPanel, m_deletePanel})
        if (other != panel) other->hide();
    m_shotMenu->hide();
    panel->move(at);
}

bool SideBar::eventFilter(QObject* watched, QEvent* event)
{
    // The button filters are installed before initWidgets creates the panels, so an event can
    // arrive with no panel to open.
    if (!m_penPanel || !m_fontPanel || !m_deletePanel) return ZUVWidget::eventFilter(watched, event);
    QToolButton* owner = nullptr;
    QWidget* panel = panelOf(watched, &owner);
    if (panel) {
        // Only entering the button opens the panel, and only while the bar is enabled.
        if (event->type() == QEvent::Enter && watched == owner && isEnabled() && panel->isHidden()) {
            openPanel(owner, panel);
        } else if (event->type() == QEvent::Leave && panel->isVisible()) {
            QPointer<QWidget> guardPanel = panel;
            QPointer<QToolButton> guardOwner = owner;
            // Between button and panel lies a gap of 20 pixels, and a pointer on its way across is
            // in neither. So the decision waits, then goes by where the cursor is: inside either
            // rectangle the panel stays open. The bar as context drops the timer if the bar is
            // destroyed, and the guarded pointers cover the button and the panel.
            QTimer::singleShot(kHideDelayMs, this, [guardPanel, guardOwner] {
                if (!guardPanel || !guardOwner) return;
                const QPoint cursor = QCursor::pos();
                const QRect b(guardOwner->mapToGlobal(QPoint(0, 0)), guardOwner->size());
                const QRect p(guardPanel->mapToGlobal(QPoint(0, 0)), guardPanel->size());
                if (!b.contains(cursor) && !p.contains(cursor)) guardPanel->hide();
            });
        }
    }
    return ZUVWidget::eventFilter(watched, event);
}

// The panels are windows of their own beside the bar: the bar hidden (the class over, the drawing
// right taken), an open one would stay over the meeting, its tools at hand, until the pointer left it.
void SideBar::hideEvent(QHideEvent* event)
{
    for (QWidget* p : std::initializer_list<QWidget*>{m_penPanel, m_fontPanel, m_deletePanel})
        if (p) p->hide();
    if (m_shotMenu) m_shotMenu->hide();
    ZUVWidget::hideEvent(event);
}

// Shows a mode reported from outside. setChecked emits no clicked signal, so the mode is not sent
// back to the board and no usage event is recorded.
void SideBar::onModeChanged(QBrushHelper::Mode eMode)
{
    svc()->log(2, QStringLiteral("[%1]:brush mode changed:%2, no need to init brush.")
                      .arg("onModeChanged")
                      .arg(int(eMode)));
    m_bNeedInitBrush = false;
    const std::pair<int, QToolButton*> plainModes[] = {{QBrushHelper::Text, m_text},
                                                       {QBrushHelper::Mouse, m_mouse},
                                                       {QBrushHelper::Select, m_selection},
                                                       {QBrushHelper::Laser, m_laser},
                                                       {QBrushHelper::Eraser, m_eraser}};
    for (const auto& [mode, button] : plainModes)
        if (int(eMode) == mode) button->setChecked(true);
    // The drawing modes share the pen button and must stay one unbroken range from FreePen to
    // Rectangle. Their numbers are also used as MarkGraph values, so the two enums have to agree.
    if (eMode >= QBrushHelper::FreePen && eMode <= QBrushHelper::Rectangle) {
        m_pen->setChecked(true);
        m_pen->setMarkGraph(MarkGraph(int(eMode)));
        if (m_penPanel) m_penPanel->onPenTypeChanged(int(eMode));
    }
}

void SideBar::onColorChanged(QBrushHelper::Mode eMode, int iColor)
{
    // Red is in the lowest byte here: 0x0A2CFD gives red 0xFD, green 0x2C and blue 0x0A.
    // QColor::fromRgb, used in applyShownTools, expects red in the third byte, so the two kinds of
    // value cannot be exchanged.
    const QColor color(iColor & 0xFF, (iColor >> 8) & 0xFF, (iColor >> 16) & 0xFF);
    if (eMode == QBrushHelper::FreePen) {
        if (m_penPanel) m_penPanel->onPenColorChanged(color);
        m_pen->setMarkColor(color);
    } else if (eMode == QBrushHelper::Text) {
        if (m_fontPanel) m_fontPanel->onFontColorChanged(color);
        m_text->setMarkColor(color);
    }
}

void SideBar::onWidthChanged(QBrushHelper::Mode eMode, float fWidth)
{
    // The fraction is cut off, not rounded: 3.9 becomes 3. For text the width is the font size;
    // modes other than the three below are ignored.
    const int width = int(fWidth);
    if (eMode == QBrushHelper::Eraser && m_deletePanel)
        m_deletePanel->onEraserSizeChanged(width);
    else if (eMode == QBrushHelper::FreePen && m_penPanel)
        m_penPanel->onPenWidthChanged(width);
    else if (eMode == QBrushHelper::Text && m_fontPanel)
        m_fontPanel->onFontSizeChanged(width);
}

void SideBar::onDPIChanged(int dpi)
{
    for (QWidget* panel : std::initializer_list<QWidget*>{m_deletePanel, m_penPanel, m_fontPanel}) {
        if (!panel) continue;
        // The style sheet is found by class name, PenSettingsPanel for example loading
        // :/qss/PenSettingsPanel.qss, so renaming a panel class means renaming its resource too.
        ReloadStyleSheet(panel, QStringLiteral(":/qss/%1.qss").arg(panel->metaObject()->className()), dpi);
        panel->setFixedSize(panel->size());
    }
    m_pen->setMarkSize(int(6 * dpi / 96.0), int(4 * dpi / 96.0));
}
