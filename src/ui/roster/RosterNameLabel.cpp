/*
 * Shows a name in one of two stacked pages: an elided label with a more button, or a line edit for
 * renaming. The label text is always derived by updateDisplay from the stored name, the suffix and
 * the current width. startEdit copies the stored name into the field, and finishEdit reports a
 * changed text and returns to the label. The event filter drives the rest: it ends an edit on loss
 * of focus or a closing key, and turns a press on the button into a menu request.
 */
#include "RosterNameLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "CustomMenu.h"
#include "util/Utils.h"
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>

RosterNameLabel::RosterNameLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QEditLabel"));
    auto* display = new QWidget(this);
    auto* row = new QHBoxLayout(display);
    row->setSpacing(6);
    row->setContentsMargins(2, 7, 2, 7);
    m_label = new QLabel(display);
    m_label->setObjectName(QStringLiteral("labelName"));
    // Names are participants' input; as plain text, a name containing tags is shown literally
    // instead of being rendered.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFocusPolicy(Qt::ClickFocus);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_more = new QPushButton(display);
    m_more->setObjectName(QStringLiteral("moreBtn"));
    m_more->hide();
    row->addWidget(m_label);
    row->addWidget(m_more);
    row->addStretch();

    auto* editPage = new QWidget(this);
    auto* editRow = new QHBoxLayout(editPage);
    editRow->setContentsMargins(2, 7, 2, 7);
    m_edit = new QLineEdit(editPage);
    m_edit->setObjectName(QStringLiteral("lineEditName"));
    m_edit->setMaxLength(30);
    // Accepts one or more characters other than angle brackets, the question mark and the percent
    // sign.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\<>?%]+")), m_edit));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    editRow->addWidget(m_edit);

    m_stack = new QStackedWidget(this);
    // The order of insertion fixes the indices used by the other methods: 0 is the label page, 1
    // the edit page.
    m_stack->addWidget(display);
    m_stack->addWidget(editPage);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    installEventFilter(this);
    // Without these filters no press would open the menu and no edit would end, because finishEdit
    // is called only from eventFilter.
    m_more->installEventFilter(this);
    m_edit->installEventFilter(this);
}

// The suffix is kept apart from the name so that it is never elided and never gets into the rename
// field.
void RosterNameLabel::setText(const QString& name, const QString& suffix)
{
    m_name = name;
    m_suffix = suffix;
    updateDisplay();
}

// Only showEdit reads the flag. The switch to page 0 also closes a rename field that is open.
void RosterNameLabel::setEditable(bool editable)
{
    m_editable = editable;
    m_stack->setCurrentIndex(0);
}

bool RosterNameLabel::isEditing() const
{
    return m_stack->currentIndex() == 1;
}

void RosterNameLabel::startEdit()
{
    m_edit->setText(m_name);
    m_stack->setCurrentIndex(1);
    m_edit->setFocus();
    // Cleared last, so that the next finishEdit may report the text once.
    m_finished = false;
}

void RosterNameLabel::finishEdit()
{
    if (!m_finished) {
        // Set before the signal and the page switch: hiding the focused field causes another
        // FocusOut, which re-enters finishEdit and must not report the same text twice.
        m_finished = true;
        const QString text = m_edit->text();
        if (text != m_name) emit sig_textEditFinished(text);
    }
    m_stack->setCurrentIndex(0);
}

void RosterNameLabel::showEdit()
{
    if (m_editable) m_more->show();
    updateDisplay();
}

void RosterNameLabel::hideEdit()
{
    // While the menu is open the button stays as its anchor; the aboutToHide handler hides it
    // later.
    if (!m_menu || !m_menu->isVisible()) m_more->hide();
    updateDisplay();
}

void RosterNameLabel::updateDisplay()
{
    const QFontMetrics fm = m_label->fontMetrics();
    const int suffixWidth = m_suffix.isEmpty() ? 0 : fm.horizontalAdvance(m_suffix);
    // Clamped at 0 for a widget narrower than its fixed parts. At width 200 with a suffix of 30,
    // the name gets 200 - 30 - 42 = 128 pixels.
    const int room = std::max(0, width() - suffixWidth - 42);
    const QString shown = fm.elidedText(m_name, Qt::ElideRight, room) + m_suffix;
    m_label->setText(shown);
    m_label->setToolTip(PlainToolTip(m_name));
    // Exactly as wide as the text, so the more button follows the name directly.
    m_label->setFixedWidth(fm.horizontalAdvance(shown));
}

void RosterNameLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateDisplay();
}

bool RosterNameLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_more && event->type() == QEvent::MouseButtonPress) {
        // A menu is still pending or open: the press is swallowed, so there is one menu at a time.
        if (m_menu) return true;
        auto* menu = new CustomMenu(this);
        menu->setFocusPolicy(Qt::NoFocus);
        // Set before the signal, because a receiver may open the menu at once and hideEdit checks
        // this pointer while it is up.
        m_menu = menu;
        connect(menu, &QMenu::aboutToHide, this, [this] {
            m_menu = nullptr;
            m_more->hide();
            updateDisplay();
        });
        // The menu goes out without having been shown, with the button's top left corner in screen
        // coordinates; filling and opening it is up to the receiver.
        emit sig_moreButtonClicked(menu, m_more->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut) {
            finishEdit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) finishEdit();
        }
    }
    // Focus and key events are not consumed, so the line edit still handles them itself.
    return QWidget::eventFilter(watched, event);
}
