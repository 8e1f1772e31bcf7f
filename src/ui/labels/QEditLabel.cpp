/*
 * Switches between two stacked pages, page 0 with the name and a rename button, page 1 with a line
 * edit. An event filter on the child widgets starts and ends the editing. finishEdit only reports
 * the new text through sgnNewText; the label shows the old name until the owner answers with
 * setText.
 */
#include "QEditLabel.h"
#include "util/Utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

QEditLabel::QEditLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName("QEditLabel");
    m_stack = new QStackedWidget(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_labelPage = new QWidget(m_stack);
    auto* labelRow = new QHBoxLayout(m_labelPage);
    labelRow->setSpacing(2);
    labelRow->setContentsMargins(2, 7, 2, 7);
    m_labelName = new QLabel(m_labelPage);
    m_labelName->setObjectName("labelName");
    m_labelName->setTextFormat(Qt::PlainText);
    m_labelName->setWordWrap(false);
    m_labelName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labelName->setFocusPolicy(Qt::ClickFocus);
    m_labelName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_renameBtn = new QPushButton(m_labelPage);
    m_renameBtn->setObjectName("renameBtn");
    // Hidden until the pointer enters the label page of an editable name.
    m_renameBtn->hide();
    labelRow->addWidget(m_labelName);
    labelRow->addWidget(m_renameBtn);
    // The stretch takes up the spare width and keeps the button right beside the name.
    labelRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_editPage = new QWidget(m_stack);
    auto* editRow = new QHBoxLayout(m_editPage);
    editRow->setContentsMargins(2, 7, 2, 7);
    m_lineEdit = new QLineEdit(m_editPage);
    m_lineEdit->setObjectName("lineEditName");
    m_lineEdit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    editRow->addWidget(m_lineEdit);

    m_stack->addWidget(m_labelPage);
    m_stack->addWidget(m_editPage);
    m_stack->setCurrentIndex(0);

    for (QObject* watched : {static_cast<QObject*>(m_labelName.data()), static_cast<QObject*>(m_lineEdit.data()),
                             static_cast<QObject*>(m_labelPage.data()), static_cast<QObject*>(m_renameBtn.data())})
        watched->installEventFilter(this);
}

bool QEditLabel::isEditing() const
{
    return m_stack && m_stack->currentIndex() == 1;
}

// During an edit this changes the stored name but not the typed text; finishEdit then compares
// against the new name.
void QEditLabel::setText(const QString& text, const QString& suffix)
{
    m_text = text;
    m_suffix = suffix;
    updateDisplay();
}

// Goes back to the label page whichever value is passed.
void QEditLabel::setEditable(bool editable)
{
    m_editable = editable;
    m_stack->setCurrentIndex(0);
}

void QEditLabel::setMaxLength(int length)
{
    m_lineEdit->setMaxLength(length);
}

// The edit starts from the bare name; the suffix is not part of what the user can change.
void QEditLabel::startEdit()
{
    m_lineEdit->setText(m_text);
    m_stack->setCurrentIndex(1);
    m_lineEdit->setFocus(Qt::OtherFocusReason);
    m_committed = false;
}

void QEditLabel::finishEdit()
{
    const QString edited = m_lineEdit->text();
    // Can run twice for one edit: leaving the edit page takes the focus from the line edit, and
    // that FocusOut calls it again. m_committed is set before the signal, so neither this nor a
    // slot that moves the focus causes a second report.
    if (!m_committed && edited != m_text) {
        m_committed = true;
        emit sgnNewText(edited);
    }
    m_stack->setCurrentIndex(0);
}

void QEditLabel::updateDisplay()
{
    if (!m_labelName)
        return;
    const QFontMetrics metrics = m_labelName->fontMetrics();
    const int a = m_text.isEmpty() ? 0 : metrics.horizontalAdvance(m_text);
    const int b = m_suffix.isEmpty() ? 0 : metrics.horizontalAdvance(m_suffix);
    // The button's width is reserved even while it is hidden, so the name need not be shortened
    // again when it appears. With a width of 200 and a 30 px button, room is 162.
    const int room = width() - m_renameBtn->width() - 8;
    if (a + b > room) {
        m_labelName->setFixedWidth(std::max(0, room));
        // Only the name is shortened, the suffix stays whole. With room 162, a 150 px name and a
        // 30 px suffix, the name is elided to 132. The tool tip carries the full name.
        m_labelName->setText(metrics.elidedText(m_text, Qt::ElideRight, room - b) + m_suffix);
        m_labelName->setToolTip(PlainToolTip(m_text));
    } else {
        m_labelName->setText(m_text + m_suffix);
        m_labelName->setToolTip(PlainToolTip(m_text));
        m_labelName->setFixedWidth(a + b + 4);
    }
}

bool QEditLabel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_labelName) {
        if (type == QEvent::Resize)
            updateDisplay();
        else if (type == QEvent::MouseButtonDblClick && m_editable)
            startEdit();
    } else if (watched == m_renameBtn) {
        if (type == QEvent::MouseButtonPress)
            startEdit();
    } else if (watched == m_labelPage) {
        if (type == QEvent::Enter && m_editable)
            m_renameBtn->show();
        else if (type == QEvent::Leave && m_editable)
            m_renameBtn->hide();
    } else if (watched == m_lineEdit) {
        if (type == QEvent::FocusOut) {
            finishEdit();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                finishEdit();
        }
    }
    // The events are observed, not consumed: the base filter returns false and the watched widget
    // still handles them.
    return QWidget::eventFilter(watched, event);
}
