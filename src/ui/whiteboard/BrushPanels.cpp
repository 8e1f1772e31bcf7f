/*
 * Builds the pop-ups for pen, font and eraser settings and the dialog that confirms clearing the
 * board. In the pen and font panels a click reads the value stored on the button and emits it as a
 * signal, while the on...Changed methods move the check mark without emitting, so state coming
 * back from the board cannot loop. The eraser panel and the dialog instead find their slots by
 * object name, which makes those names part of the wiring. The choice helpers and popupWindow are
 * shared so that the panels behave alike.
 */
#include "BrushPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "AppConfig.h"
#include "util/Singleton.h"
#include "window/TranslucentWindow.h"

namespace {

// Each choice's button style sheet, by its position and value.
using Sheet = std::function<QString(int index, int value)>;

// Each button's click reads its value back from the property, so a re-emitted click counts too.
QButtonGroup* choiceRow(QWidget* owner, QBoxLayout* row, const QList<int>& values, const char* property,
                        const Sheet& sheet, const std::function<void(int)>& chosen)
{
    // The value doubles as the group id, which lets checkId find a button by value and checkedId
    // return the value directly. Values must therefore be distinct and not -1, which QButtonGroup
    // uses for "none".
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < values.size(); ++i) {
        const int v = values[i];
        auto* b = new QToolButton(owner);
        // "penWidth_8": found by name by the road tests and the style sheets.
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(property)).arg(v));
        b->setProperty(property, v);
        b->setStyleSheet(sheet(i, v));
        b->setCheckable(true);
        group->addButton(b, v);
        row->addWidget(b);
        // The lambda keeps the bare property pointer, so callers must pass a string that outlives
        // the buttons, such as a literal; chosen is copied. clicked does not fire on setChecked,
        // so checking a button from code stays silent.
        QObject::connect(b, &QToolButton::clicked, owner,
                         [b, property, chosen] { chosen(b->property(property).toInt()); });
    }
    return group;
}

QString colorName(int rgb)
{
    // The name is part of an icon path and of the object name, so it needs all six digits: black
    // is 0, which gives "0" and is padded to "000000".
    return QString::number(rgb, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

QButtonGroup* colorGrid(QWidget* owner, QGridLayout* grid, const char* property,
                        const std::function<void(QColor)>& chosen)
{
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    const QList<int>& colors = boardColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* b = new QPushButton(owner);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(property), colorName(colors[i])));
        // The stored number has no alpha byte. The QColor(QRgb) constructor used on click ignores
        // alpha, so the emitted colour is opaque all the same.
        b->setProperty(property, colors[i]);
        b->setStyleSheet(
            QStringLiteral("QPushButton { qproperty-icon: url(:/res/tools/color/%1.png); }").arg(colorName(colors[i])));
        b->setCheckable(true);
        group->addButton(b, colors[i]);
        // Fills row by row: index 5 lands in row 1, column 1.
        grid->addWidget(b, i / 4, i % 4);
        QObject::connect(b, &QPushButton::clicked, owner,
                         [b, property, chosen] { chosen(QColor(QRgb(b->property(property).toInt()))); });
    }
    return group;
}

QLabel* separator(QWidget* owner, const char* name)
{
    auto* line = new QLabel(owner);
    line->setObjectName(name);
    return line;
}

void checkId(QButtonGroup* group, int id)
{
    // An id without a button, such as a width that is not offered or a colour outside the palette,
    // leaves the present check mark in place. setChecked does not emit clicked, so no selection
    // signal follows.
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

int rgbId(const QColor& c)
{
    // Builds the id without alpha, as the palette stores it: red 253, green 44, blue 10 give
    // 0xFD2C0A. QColor::rgb() would put 0xFF on top and match no button.
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

}  // namespace

const QList<int>& boardColors()
{
    // The order fixes each colour's place in the grid, and each value needs an icon named after
    // its six hex digits.
    static const QList<int> colors{0xFFFFFF, 0xBFBFBF, 0x6E6E6E, 0x000000, 0xFD2C0A, 0xFF7108,
                                   0xFFD400, 0x99E91D, 0x18FFBB, 0x2736FF, 0x871DFF, 0xFF1CB1};
    return colors;
}

void popupWindow(QWidget* w)
{
    zuv::platform::makeTranslucentWindow(w, 8);
    // Qt::ToolTip makes the widget a top-level window even when it has a parent. Changing window
    // flags hides a widget, so one that was visible must be shown again after this call.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
}

PenSettingsPanel::PenSettingsPanel(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("PenSettingsPanel");
    setWindowTitle(tr("PenSettingsPanel"));
    auto* v = new QVBoxLayout(this);
    v->setObjectName("verticalLayout");
    v->setSpacing(6);
    v->setContentsMargins(10, 10, 10, 10);
    auto* typeRow = new QHBoxLayout;
    typeRow->setObjectName("horizontalLayoutType");
    auto* widthRow = new QHBoxLayout;
    widthRow->setObjectName("horizontalLayoutWidth");
    auto* grid = new QGridLayout;
    grid->setObjectName("gridLayoutColor");
    for (QLayout* l : {static_cast<QLayout*>(typeRow), static_cast<QLayout*>(widthRow)}) l->setSpacing(10);
    grid->setSpacing(10);
    v->addLayout(typeRow);
    v->addWidget(separator(this, "lineT"));
    v->addLayout(widthRow);
    v->addWidget(separator(this, "line"));
    v->addLayout(grid);
    // Static because the style lambda below uses the array without capturing it. The order matches
    // the type ids 0 to 3.
    static const char* const icons[] = {":/res/tools/pen/Curve.png", ":/res/tools/pen/Line.png",
                                        ":/res/tools/pen/Ellipse.png", ":/res/tools/pen/Rectangle.png"};
    m_types = choiceRow(
        this, typeRow, {0, 1, 2, 3}, "penType",
        [](int i, int) { return QStringLiteral("QToolButton { border: none; image: url(%1); }").arg(icons[i]); },
        [this](int v) { emit typeSelected(v); });
    // Ids equal array positions here, so the id can index icons directly.
    for (QAbstractButton* b : m_types->buttons()) b->setProperty("svgFile", QString::fromLatin1(icons[m_types->id(b)]));
    // The icon is named after half the width: 16 loads "8x8.png".
    m_widths = choiceRow(
        this, widthRow, {4, 8, 12, 16}, "penWidth",
        [](int, int w) { return QStringLiteral("QToolButton { image: url(:/res/tools/pen/%1x%2.png); }").arg(w / 2).arg(w / 2); },
        [this](int v) { emit widthSelected(v); });
    m_colors = colorGrid(this, grid, "penColor", [this](QColor c) { emit colorSelected(c); });
    // Checks the first type without emitting typeSelected. Widths and colours start with nothing
    // checked, so their getters return -1 until a click or an on...Changed call.
    m_types->button(0)->setChecked(true);
    popupWindow(this);
    // Comes after all buttons are in the layouts, because the size is frozen at what the layout
    // asks for at this moment.
    setFixedSize(sizeHint());
}

void PenSettingsPanel::onPenTypeChanged(int mode)
{
    // Modes are counted one higher than the type ids, so mode 1 checks button 0. A mode whose id
    // has no button changes nothing.
    checkId(m_types, mode - 1);
}
void PenSettingsPanel::onPenWidthChanged(int width)
{
    checkId(m_widths, width);
}
void PenSettingsPanel::onPenColorChanged(const QColor& color)
{
    checkId(m_colors, rgbId(color));
}

void PenSettingsPanel::resetPenType()
{
    // Does not change the check mark: it replays the click of the checked button, so typeSelected
    // goes out again with the current type. With nothing checked it does nothing.
    if (QAbstractButton* b = m_types->checkedButton()) emit b->clicked(true);
}

int PenSettingsPanel::checkedType() const
{
    return m_types->checkedId();
}
int PenSettingsPanel::checkedWidth() const
{
    return m_widths->checkedId();
}
int PenSettingsPanel::checkedColor() const
{
    return m_colors->checkedId();
}

FontSettingsPanel::FontSettingsPanel(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("FontSettingsPanel");
    setWindowTitle(tr("FontSettingsPanel"));
    auto* v = new QVBoxLayout(this);
    v->setObjectName("verticalLayout");
    v->setSpacing(10);
    v->setContentsMargins(10, 10, 10, 10);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setObjectName("horizontalLayoutSize");
    sizeRow->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setObjectName("gridLayoutColor");
    grid->setSpacing(10);
    v->addLayout(sizeRow);
    v->addWidget(separator(this, "line"));
    v->addLayout(grid);
    // The icons are numbered by position, not by size: 20 loads "1.png" and 50 loads "4.png".
    m_sizes = choiceRow(
        this, sizeRow, {20, 30, 40, 50}, "fontSize",
        [](int i, int) { return QStringLiteral("QToolButton { border: none; image: url(:/res/tools/text/%1.png); }").arg(i + 1); },
        [this](int v) { emit sizeSelected(v); });
    m_colors = colorGrid(this, grid, "fontColor", [this](QColor c) { emit colorSelected(c); });
    // No size or colour is checked at this point, so both getters return -1 until a choice is made
    // or reported.
    popupWindow(this);
    setFixedSize(sizeHint());
}

void FontSettingsPanel::onFontSizeChanged(int size)
{
    checkId(m_sizes, size);
}
void FontSettingsPanel::onFontColorChanged(const QColor& color)
{
    checkId(m_colors, rgbId(color));
}
int FontSettingsPanel::checkedSize() const
{
    return m_sizes->checkedId();
}
int FontSettingsPanel::checkedColor() const
{
    return m_colors->checkedId();
}

BrushDeletePanel::BrushDeletePanel(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("BrushDeletePanel");
    resize(123, 30);
    auto* h = new QHBoxLayout(this);
    h->setObjectName("horizontalLayout_3");
    h->setSpacing(4);
    h->setContentsMargins(4, 4, 4, 4);
    // Ties the panel's size to the layout's size hint, so it shrinks and grows when
    // setClearVisible hides or shows the clear button and its line.
    h->setSizeConstraint(QLayout::SetFixedSize);
    auto* clearRow = new QHBoxLayout;
    clearRow->setObjectName("horizontalLayout");
    m_clear = new QToolButton(this);
    m_clear->setObjectName("toolButtonClear");
    m_clear->setToolTip(tr("Clear all"));
    clearRow->addWidget(m_clear);
    m_line = separator(this, "lineA");
    auto* eraserRow = new QHBoxLayout;
    eraserRow->setObjectName("horizontalLayout_2");
    h->addLayout(clearRow);
    h->addWidget(m_line);
    h->addLayout(eraserRow);
    m_group = new QButtonGroup(this);
    m_group->setObjectName("buttonGroup");
    const struct {
        const char* name;
        const char* tip;
    } erasers[] = {{"toolButtonSmallEraser", QT_TR_NOOP("Small")},
                   {"toolButtonMiddleEraser", QT_TR_NOOP("Middle")},
                   {"toolButtonBigEraser", QT_TR_NOOP("Big")}};
    for (const auto& e : erasers) {
        auto* b = new QToolButton(this);
        b->setObjectName(e.name);
        b->setToolTip(tr(e.tip));
        b->setCheckable(true);
        // Added without an id, so the group hands out negative ids of its own. Unlike in the other
        // panels the id is not the value; checkedSize goes by object name instead.
        m_group->addButton(b);
        eraserRow->addWidget(b);
    }
    // The small eraser starts checked, so checkedSize returns 30 at first, and selected is not
    // emitted for it.
    m_group->buttons().first()->setChecked(true);
    // Must follow the creation and naming of the buttons: it connects each on_<name>_clicked slot
    // to the child of that name. Renaming a button or a slot alone silently cuts the connection.
    QMetaObject::connectSlotsByName(this);
    popupWindow(this);
}

void BrushDeletePanel::initWidget()
{
    popupWindow(this);
}

void BrushDeletePanel::setClearVisible(bool visible)
{
    m_clear->setVisible(visible);
    m_line->setVisible(visible);
    adjustSize();
}

bool BrushDeletePanel::isClearVisible() const
{
    // Asks for the button's own hidden flag. isVisible() would also be false whenever the whole
    // panel is closed.
    return !m_clear->isHidden();
}

void BrushDeletePanel::on_toolButtonClear_clicked()
{
    // Hides first, so the pop-up is already gone when directly connected receivers of clear run,
    // for instance to ask a question.
    hide();
    emit clear();
}

namespace {
// These names must match the object names set in the constructor; pickEraser and checkedSize both
// look sizes up here.
const std::pair<const char*, int> kEraserSizes[] = {
    {"toolButtonSmallEraser", 30}, {"toolButtonMiddleEraser", 40}, {"toolButtonBigEraser", 50}};
}

void BrushDeletePanel::pickEraser(const char* name)
{
    // A real click has checked the button already; this line matters when a slot is called from
    // code. With "toolButtonMiddleEraser" the loop then emits selected(40).
    if (auto* b = findChild<QToolButton*>(QLatin1String(name))) b->setChecked(true);
    for (const auto& [button, size] : kEraserSizes)
        if (qstrcmp(button, name) == 0) emit selected(size);
}

int BrushDeletePanel::checkedSize() const
{
    const QAbstractButton* checked = m_group->checkedButton();
    for (const auto& [button, size] : kEraserSizes)
        if (checked && checked->objectName() == QLatin1String(button)) return size;
    return -1;
}

void BrushDeletePanel::on_toolButtonSmallEraser_clicked()
{
    pickEraser("toolButtonSmallEraser");
}
void BrushDeletePanel::on_toolButtonMiddleEraser_clicked()
{
    pickEraser("toolButtonMiddleEraser");
}
void BrushDeletePanel::on_toolButtonBigEraser_clicked()
{
    pickEraser("toolButtonBigEraser");
}

BrushClearPromptDlg::BrushClearPromptDlg(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("BrushClearPromptDlg");
    setWindowTitle(tr("Prompt"));
    auto* v = new QVBoxLayout(this);
    v->setObjectName("verticalLayout");
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    v->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName("verticalLayout_3");
    auto* label = new QLabel(tr("Blackboard content cannot be recovered upon clearing. Are you sure you "
                                "wanted to clear all content?"),
                             frame);
    label->setObjectName("label");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    inner->addWidget(label);
    auto* buttons = new QVBoxLayout;
    buttons->setObjectName("verticalLayout_2");
    inner->addLayout(buttons);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    auto* yes = new QPushButton(tr("Yes"), frame);
    yes->setObjectName("pushButtonYes");
    // The role properties do not decide the result: Yes carries "cancel" yet its slot accepts the
    // dialog.
    yes->setProperty("role", "cancel");
    auto* no = new QPushButton(tr("No"), frame);
    no->setObjectName("pushButtonNo");
    no->setProperty("role", "confirm");
    row->addStretch();
    row->addWidget(yes);
    row->addStretch();
    row->addWidget(no);
    row->addStretch();
    buttons->addLayout(row);
    m_notAgain = new QCheckBox(tr("Don't show again"), frame);
    m_notAgain->setObjectName("checkBoxNotShowAgain");
    // The box shows the opposite of the setting: prompting on means unchecked. Setting it from
    // code does not emit clicked, so opening the dialog writes nothing back.
    m_notAgain->setChecked(!Singleton<AppConfig>::instance()->needPromptWhenClear());
    buttons->addWidget(m_notAgain);
    QMetaObject::connectSlotsByName(this);
    // The dialog deletes itself once it is closed, so it must be created with new and its pointer
    // not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(sizeHint());
}

void BrushClearPromptDlg::on_pushButtonYes_clicked()
{
    accept();
}
void BrushClearPromptDlg::on_pushButtonNo_clicked()
{
    reject();
}
void BrushClearPromptDlg::on_checkBoxNotShowAgain_clicked(bool checked)
{
    // Stored at the click, whichever answer follows: ticking the box and then pressing No still
    // turns the prompt off.
    Singleton<AppConfig>::instance()->setPromptWhenClear(!checked);
}
