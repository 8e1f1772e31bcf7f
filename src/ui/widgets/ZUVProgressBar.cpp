/*
 * Shows progress either as one plain bar or as a small panel of child widgets inside the same
 * QProgressBar. setStyle() makes updateStyle() tear down the children, build those the style needs
 * and fill them from the values kept in the private object, so these can be set before or after
 * the style. Value and range calls are passed to an inner bar where one exists, and a value change
 * refreshes the two texts. Button clicks only emit signals; the state itself changes through
 * setState().
 */
#include "ZUVProgressBar.h"

#include "ZUVLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {
// Known by name from the start, as the theme's types are.
[[maybe_unused]] const bool g_progressTypesRegistered = [] {
    qRegisterMetaType<ZUVProgressBar::Style>();
    qRegisterMetaType<ZUVProgressBar::Result>();
    qRegisterMetaType<ZUVProgressBar::State>();
    return true;
}();
} // namespace

using ZUVDpl::ZUVTheme;

class ZUVProgressBarPrivate {
public:
    explicit ZUVProgressBarPrivate(ZUVProgressBar* owner) : owner(owner) {}
    void updateStyle();
    void updateState();
    void applyTexts();
    // The calls are qualified because ZUVProgressBar::style() hides QWidget::style() and returns
    // the enum. Unpolishing and polishing makes the style sheet evaluate its property selectors
    // again, which a changed property alone does not do.
    void repolish()
    {
        owner->QWidget::style()->unpolish(owner);
        owner->QWidget::style()->polish(owner);
    }

    ZUVProgressBar* owner;
    QLabel* iconLabel = nullptr;
    ZUVLabel* majorLabel = nullptr;
    ZUVLabel* minorLabel = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* startStopButton = nullptr;
    // Set in ComplexS only; null otherwise.
    ZUVProgressBar* innerBar = nullptr;
    QBoxLayout* layout = nullptr;
    QPixmap icon;
    QString majorInfo;
    QString minorInfo;
    ZUVProgressBar::Style style = ZUVProgressBar::Simple;
    ZUVProgressBar::State state = ZUVProgressBar::Started;
    ZUVProgressBar::Result result = ZUVProgressBar::Success;
};

// The stored texts keep their placeholder and the replacement works on copies, so it can be
// repeated for each value. %p becomes the plain value, not a percentage: "Item %p" at value 40 in
// a range up to 200 reads "Item 40".
void ZUVProgressBarPrivate::applyTexts()
{
    const QString value = QString::number(owner->value());
    if (majorLabel)
        majorLabel->setText(QString(majorInfo).replace("%p", value, Qt::CaseSensitive));
    if (minorLabel)
        minorLabel->setText(QString(minorInfo).replace("%p", value, Qt::CaseSensitive));
}

void ZUVProgressBarPrivate::updateState()
{
    // Simple has no button; the state is kept and shown once updateStyle() has built one.
    if (!startStopButton)
        return;
    switch (state) {
    case ZUVProgressBar::Started:
        // The tool tip names what a click asks for, not the current state.
        startStopButton->show();
        startStopButton->setToolTip(ZUVProgressBar::tr("Stop"));
        startStopButton->setIcon(QIcon(":/ZUVDPL/ZUVProgressBar/Pause.png"));
        break;
    case ZUVProgressBar::Stoped:
        startStopButton->show();
        startStopButton->setToolTip(ZUVProgressBar::tr("Start"));
        startStopButton->setIcon(QIcon(":/ZUVDPL/ZUVProgressBar/Continue.png"));
        break;
    case ZUVProgressBar::Finished: startStopButton->hide(); break;
    }
}

void ZUVProgressBarPrivate::updateStyle()
{
    // A widget takes no second layout while it has one, so the old one goes first. The child
    // widgets belong to the owner and not to the layout, so they are deleted one by one.
    delete layout; // nested boxes go with it
    layout = nullptr;
    delete iconLabel;
    delete majorLabel;
    delete minorLabel;
    delete deleteButton;
    delete startStopButton;
    delete innerBar;
    iconLabel = nullptr;
    majorLabel = minorLabel = nullptr;
    deleteButton = startStopButton = nullptr;
    innerBar = nullptr;

    if (style == ZUVProgressBar::Simple) {
        owner->setFixedHeight(10);
        return;
    }
    if (style != ZUVProgressBar::ComplexR && style != ZUVProgressBar::ComplexS)
        return;
    // ComplexR puts the icon beside two rows of text, ComplexS beside a single one, hence 32
    // against 20.
    const int iconEdge = style == ZUVProgressBar::ComplexR ? 32 : 20;
    iconLabel = new QLabel(owner);
    iconLabel->setPixmap(icon);
    iconLabel->setFixedSize(iconEdge, iconEdge);
    iconLabel->setScaledContents(true);
    // A hidden widget takes no room in the layout, so a missing icon leaves no gap.
    iconLabel->setVisible(!icon.isNull());
    deleteButton = new QToolButton(owner);
    deleteButton->setIconSize(QSize(20, 20));
    deleteButton->setFixedSize(20, 20);
    deleteButton->setToolTip(ZUVProgressBar::tr("Delete"));
    deleteButton->setIcon(QIcon(":/ZUVDPL/ZUVProgressBar/Delete.png"));
    startStopButton = new QToolButton(owner);
    startStopButton->setIconSize(QSize(20, 20));
    startStopButton->setFixedSize(20, 20);
    majorLabel = new ZUVLabel(owner);
    majorLabel->setSize(ZUVTheme::Medium);
    majorLabel->setColor(ZUVTheme::Normal);
    majorLabel->setChroma(ZUVTheme::SuperDark);
    majorLabel->setTextElideMode(Qt::ElideMiddle);
    minorLabel = new ZUVLabel(owner);
    minorLabel->setSize(ZUVTheme::Small);
    minorLabel->setColor(ZUVTheme::Normal);
    minorLabel->setChroma(ZUVTheme::Neutral);
    minorLabel->setTextElideMode(Qt::ElideMiddle);

    if (style == ZUVProgressBar::ComplexR) {
        auto* row = new QHBoxLayout();
        row->setSpacing(5);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(5);
        texts->addWidget(majorLabel);
        texts->addWidget(minorLabel);
        row->addWidget(iconLabel);
        row->addLayout(texts);
        row->addWidget(startStopButton);
        row->addWidget(deleteButton);
        layout = row;
    } else {
        // The inner bar keeps the default Simple style and so builds no children of its own, which
        // ends the nesting.
        innerBar = new ZUVProgressBar(owner);
        innerBar->setFixedHeight(10);
        innerBar->setResult(result);
        // Range before value: a value outside the default range would be dropped.
        innerBar->setMinimum(owner->minimum());
        innerBar->setMaximum(owner->maximum());
        innerBar->setValue(owner->value());
        auto* column = new QVBoxLayout();
        column->setSpacing(5);
        auto* top = new QHBoxLayout();
        top->setSpacing(5);
        top->addWidget(iconLabel);
        top->addWidget(majorLabel);
        top->addWidget(startStopButton);
        top->addWidget(deleteButton);
        auto* bottom = new QHBoxLayout();
        bottom->addWidget(innerBar);
        bottom->addWidget(minorLabel);
        column->addLayout(top);
        column->addLayout(bottom);
        layout = column;
    }
    owner->setFixedHeight(50);
    owner->setLayout(layout);
    // The labels and buttons are new, so the stored texts and state have to be applied again.
    applyTexts();
    updateState();
    QObject::connect(deleteButton, &QToolButton::clicked, owner, &ZUVProgressBar::onClicked);
    QObject::connect(startStopButton, &QToolButton::clicked, owner, &ZUVProgressBar::onClicked);
}

ZUVProgressBar::ZUVProgressBar(QWidget* parent) : QProgressBar(parent), d(new ZUVProgressBarPrivate(this))
{
    setTextVisible(false);
    // valueChanged also fires for values set through a QProgressBar pointer, so the texts follow
    // those too.
    connect(this, &QProgressBar::valueChanged, this, &ZUVProgressBar::onValueChanged);
}

ZUVProgressBar::~ZUVProgressBar() { delete d; }

// reset(), setValue() and the range setters hide slots that are not virtual in QProgressBar:
// called through a base pointer, they run the base version and do not reach the inner bar.
void ZUVProgressBar::reset()
{
    if (d->innerBar)
        d->innerBar->reset();
    QProgressBar::reset();
}
void ZUVProgressBar::setValue(int value)
{
    if (d->innerBar)
        d->innerBar->setValue(value);
    QProgressBar::setValue(value);
}
void ZUVProgressBar::setMinimum(int minimum)
{
    if (d->innerBar)
        d->innerBar->setMinimum(minimum);
    QProgressBar::setMinimum(minimum);
}
void ZUVProgressBar::setMaximum(int maximum)
{
    if (d->innerBar)
        d->innerBar->setMaximum(maximum);
    QProgressBar::setMaximum(maximum);
}
void ZUVProgressBar::setRange(int minimum, int maximum)
{
    if (d->innerBar)
        d->innerBar->setRange(minimum, maximum);
    QProgressBar::setRange(minimum, maximum);
}

QPixmap ZUVProgressBar::icon() const { return d->icon; }
void ZUVProgressBar::setIcon(const QPixmap& icon)
{
    d->icon = icon;
    if (d->iconLabel) {
        d->iconLabel->setPixmap(icon);
        d->iconLabel->setVisible(!icon.isNull());
    }
}
ZUVProgressBar::State ZUVProgressBar::state() const { return d->state; }
void ZUVProgressBar::setState(State state)
{
    d->state = state;
    d->updateState();
}
ZUVProgressBar::Style ZUVProgressBar::style() const { return d->style; }
void ZUVProgressBar::setStyle(Style style)
{
    // A rebuild destroys and recreates the children, so an unchanged style is skipped.
    if (style == d->style)
        return;
    d->style = style;
    d->updateStyle();
    d->repolish();
}
ZUVProgressBar::Result ZUVProgressBar::result() const { return d->result; }
void ZUVProgressBar::setResult(Result result)
{
    d->result = result;
    // In ComplexS the inner bar is the one laid out to show progress, so it needs the result as
    // well.
    if (d->innerBar)
        d->innerBar->setResult(result);
    d->repolish();
}
QString ZUVProgressBar::majorInfo() const { return d->majorInfo; }
void ZUVProgressBar::setMajorInfo(const QString& text)
{
    d->majorInfo = text;
    d->applyTexts();
}
QString ZUVProgressBar::minorInfo() const { return d->minorInfo; }
void ZUVProgressBar::setMinorInfo(const QString& text)
{
    d->minorInfo = text;
    d->applyTexts();
}

void ZUVProgressBar::onValueChanged(int)
{
    d->applyTexts();
}

void ZUVProgressBar::onClicked()
{
    // One slot serves both buttons; sender() tells them apart.
    if (sender() == d->startStopButton) {
        // Finished hides the button, so a click in the other branch comes from Stoped.
        if (d->state == Started)
            emit stoped();
        else
            emit started();
    } else {
        emit deleted();
    }
}
