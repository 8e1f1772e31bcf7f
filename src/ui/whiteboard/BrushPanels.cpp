#include "BrushPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "AppConfig.h"
#include "util/Singleton.h"

namespace {

void popupWindow(QWidget* w)
{
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
}

// Each button's click reads its value back from the property, so a re-emitted click counts too.
QButtonGroup* choiceRow(QWidget* owner, QBoxLayout* row, const QList<int>& values, const char* property,
                        const std::function<void(int)>& chosen)
{
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (int v : values) {
        auto* b = new QToolButton(owner);
        b->setCheckable(true);
        b->setProperty(property, v);
        group->addButton(b, v);
        row->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, owner,
                         [b, property, chosen] { chosen(b->property(property).toInt()); });
    }
    return group;
}

QButtonGroup* colorGrid(QWidget* owner, QGridLayout* grid, const char* property,
                        const std::function<void(QColor)>& chosen)
{
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    const QList<int>& colors = boardColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* b = new QPushButton(owner);
        b->setCheckable(true);
        b->setProperty(property, colors[i]);
        group->addButton(b, colors[i]);
        grid->addWidget(b, i / 4, i % 4);
        QObject::connect(b, &QPushButton::clicked, owner,
                         [b, property, chosen] { chosen(QColor(QRgb(b->property(property).toInt()))); });
    }
    return group;
}

void checkId(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

int rgbId(const QColor& c)
{
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

}  // namespace

const QList<int>& boardColors()
{
    static const QList<int> colors{0xFFFFFF, 0xBFBFBF, 0x6E6E6E, 0x000000, 0xFD2C0A, 0xFF7108,
                                   0xFFD400, 0x99E91D, 0x18FFBB, 0x2736FF, 0x871DFF, 0xFF1CB1};
    return colors;
}

PenSettingsPanel::PenSettingsPanel(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("PenSettingsPanel");
    setWindowTitle(tr("PenSettingsPanel"));
    auto* v = new QVBoxLayout(this);
    v->setSpacing(6);
    v->setContentsMargins(10, 10, 10, 10);
    auto* typeRow = new QHBoxLayout;
    auto* widthRow = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    v->addLayout(typeRow);
    v->addLayout(widthRow);
    v->addLayout(grid);
    m_types = choiceRow(this, typeRow, {0, 1, 2, 3}, "penType", [this](int v) { emit typeSelected(v); });
    m_widths =
        choiceRow(this, widthRow, {4, 8, 12, 16}, "penWidth", [this](int v) { emit widthSelected(v); });
    m_colors = colorGrid(this, grid, "penColor", [this](QColor c) { emit colorSelected(c); });
    m_types->button(0)->setChecked(true);
    popupWindow(this);
    setFixedSize(sizeHint());
}

void PenSettingsPanel::onPenTypeChanged(int mode)
{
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
    v->setSpacing(10);
    v->setContentsMargins(10, 10, 10, 10);
    auto* sizeRow = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    v->addLayout(sizeRow);
    v->addLayout(grid);
    m_sizes = choiceRow(this, sizeRow, {20, 30, 40, 50}, "fontSize", [this](int v) { emit sizeSelected(v); });
    m_colors = colorGrid(this, grid, "fontColor", [this](QColor c) { emit colorSelected(c); });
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
    auto* h = new QHBoxLayout(this);
    h->setSpacing(4);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSizeConstraint(QLayout::SetFixedSize);
    m_clear = new QToolButton(this);
    m_clear->setObjectName("toolButtonClear");
    m_clear->setToolTip(tr("Clear all"));
    m_line = new QLabel(this);
    m_line->setObjectName("lineA");
    h->addWidget(m_clear);
    h->addWidget(m_line);
    auto* group = new QButtonGroup(this);
    const struct {
        const char* name;
        const char* tip;
        int size;
    } erasers[] = {{"toolButtonSmallEraser", "Small", 30},
                   {"toolButtonMiddleEraser", "Middle", 40},
                   {"toolButtonBigEraser", "Big", 50}};
    for (const auto& e : erasers) {
        auto* b = new QToolButton(this);
        b->setObjectName(e.name);
        b->setToolTip(tr(e.tip));
        b->setCheckable(true);
        group->addButton(b);
        h->addWidget(b);
        const int size = e.size;
        connect(b, &QToolButton::clicked, this, [this, b, size] {
            b->setChecked(true);
            emit selected(size);
        });
    }
    group->buttons().first()->setChecked(true);
    connect(m_clear, &QToolButton::clicked, this, &BrushDeletePanel::on_toolButtonClear_clicked);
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
    return !m_clear->isHidden();
}

void BrushDeletePanel::on_toolButtonClear_clicked()
{
    hide();
    emit clear();
}

BrushClearPromptDlg::BrushClearPromptDlg(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("BrushClearPromptDlg");
    setWindowTitle(tr("Prompt"));
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Blackboard content cannot be recovered upon clearing. Are you sure you "
                                "wanted to clear all content?"),
                             this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto* yes = new QPushButton(tr("Yes"), this);
    yes->setObjectName("pushButtonYes");
    yes->setProperty("role", "cancel");
    auto* no = new QPushButton(tr("No"), this);
    no->setObjectName("pushButtonNo");
    no->setProperty("role", "confirm");
    m_notAgain = new QCheckBox(tr("Don't show again"), this);
    m_notAgain->setObjectName("checkBoxNotShowAgain");
    m_notAgain->setChecked(!Singleton<AppConfig>::instance()->needPromptWhenClear());
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes);
    row->addStretch();
    row->addWidget(no);
    row->addStretch();
    v->addWidget(label);
    v->addLayout(row);
    v->addWidget(m_notAgain);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_notAgain, &QCheckBox::clicked, this,
            [](bool checked) { Singleton<AppConfig>::instance()->setPromptWhenClear(!checked); });
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(sizeHint());
}
