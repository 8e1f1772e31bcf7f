/*
 * Builds a message window with two texts, a check box and two buttons, and lets callers switch
 * these parts on and off through setters. The constructor starts with the texts and the check box
 * hidden, and setMessage fixes the window to the size its content needs at that moment, so content
 * changed later does not resize it. A click runs a slot that sends the check box state in a signal
 * and then ends the dialog with accept or reject.
 */
#include "CustomMessageDialog.h"

#include "util/UiLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

CustomMessageDialog::CustomMessageDialog(QWidget* parent) : ZUVDialogExt(parent)
{
    if (objectName().isEmpty())
        setObjectName("CustomMessageDialog");
    setStyleSheet(QString());
    setWindowTitle(tr("Message Dialog"));

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName("verticalLayout");
    m_verticalLayout->setSpacing(20);
    m_verticalLayout->setContentsMargins(24, 24, 24, 24);

    auto* textRow = new QHBoxLayout();
    textRow->setObjectName("horizontalLayout_3");
    textRow->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* texts = new QVBoxLayout();
    texts->setObjectName("verticalLayout_2");
    texts->setSpacing(20);
    m_lbText = new QLabel(this);
    m_lbText->setObjectName("lbText");
    m_lbText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Plain text, so that a message holding < or & is shown as it stands and not read as markup.
    m_lbText->setTextFormat(Qt::PlainText);
    m_lbText->setAlignment(Qt::AlignCenter);
    m_lbText->setWordWrap(true);
    m_lbText->setText(tr("All participants will be muted"));
    texts->addWidget(m_lbText);
    m_labSubText = new QLabel(this);
    m_labSubText->setObjectName("labSubText");
    m_labSubText->setAlignment(Qt::AlignCenter);
    m_labSubText->setWordWrap(true);
    texts->addWidget(m_labSubText);
    m_frameCheckbox = new QFrame(this);
    m_frameCheckbox->setObjectName("frameCheckbox");
    m_frameCheckbox->setFrameShape(QFrame::StyledPanel);
    m_frameCheckbox->setFrameShadow(QFrame::Raised);
    auto* checkRow = new QHBoxLayout(m_frameCheckbox);
    checkRow->setObjectName("horizontalLayout");
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->addItem(new QSpacerItem(13, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_checkBox = new QCheckBox(m_frameCheckbox);
    m_checkBox->setObjectName("checkBox");
    m_checkBox->setText(tr("Allow participants to unmute themselves"));
    checkRow->addWidget(m_checkBox);
    checkRow->addItem(new QSpacerItem(13, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    texts->addWidget(m_frameCheckbox);
    textRow->addLayout(texts);
    textRow->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_verticalLayout->addLayout(textRow);

    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setObjectName("horizontalLayout_2");
    m_buttonRow->setSpacing(30);
    m_buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName("btnCancel");
    m_btnCancel->setText(tr("Cancel"));
    m_buttonRow->addWidget(m_btnCancel);
    m_btnConfirm = new QPushButton(this);
    m_btnConfirm->setObjectName("btnConfirm");
    m_btnConfirm->setText(tr("Confirm"));
    m_buttonRow->addWidget(m_btnConfirm);
    m_buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_buttonRow);

    // Links children to slots by object name (btnConfirm to on_btnConfirm_clicked), so it must
    // follow the naming above. Renaming a button or a slot breaks the link without a compile
    // error.
    QMetaObject::connectSlotsByName(this);

    // Hidden parts take no room in the layout. setMessage, setSubTextVisible and setCheckboxText
    // bring them back.
    m_lbText->hide();
    m_labSubText->hide();
    m_frameCheckbox->hide();
    m_checkBox->setChecked(true);
    m_btnCancel->setProperty("role", "cancel");
    m_btnConfirm->setProperty("role", "confirm");
    // The dialog must be on the heap, since closing deletes it. QDialog::exec() also deletes it
    // before returning, so a caller is left with the result code and what the signals carried.
    setAttribute(Qt::WA_DeleteOnClose);
    UiOutputLog(3, "[CustomMessageDialog]:popup a dialog");
}

// The label can still be read here: Qt deletes child widgets in the base destructor, after this
// body.
CustomMessageDialog::~CustomMessageDialog()
{
    UiOutputLog(3, QString("[CustomMessageDialog][%1]:close").arg(m_lbText->text()));
}

// An empty title falls back to the translated "Warning"; an empty text hides its label.
void CustomMessageDialog::setMessage(const QString& title, const QString& text, bool checked)
{
    setWindowTitle(QApplication::translate("QApplication", "Warning"));
    if (!title.isEmpty())
        setWindowTitle(title);
    m_lbText->setVisible(!text.isEmpty());
    m_lbText->setText(text);
    m_checkBox->setChecked(checked);
    // Measured last, once the label is filled and shown or hidden. The other setters leave this
    // size alone.
    setFixedSize(sizeHint());
    UiOutputLog(3, "[CustomMessageDialog::setMessage]:text:" + text);
}

// Compares the whole set, not single flags: Ok shows confirm alone, Yes|No shows both, and a mix
// such as Ok|No leaves both hidden. The captions stay as they are.
void CustomMessageDialog::setStandardButtons(QMessageBox::StandardButtons buttons)
{
    m_btnCancel->hide();
    m_btnConfirm->hide();
    if (buttons == QMessageBox::Ok || buttons == QMessageBox::Yes) {
        m_btnConfirm->show();
    } else if (buttons == (QMessageBox::Ok | QMessageBox::Cancel) || buttons == (QMessageBox::Yes | QMessageBox::No)) {
        m_btnCancel->show();
        m_btnConfirm->show();
    }
}

void CustomMessageDialog::setCheckboxText(const QString& text)
{
    m_checkBox->setText(text);
    m_frameCheckbox->setVisible(!text.isEmpty());
}

bool CustomMessageDialog::isBoxChecked() const { return m_checkBox->isChecked(); }

// An empty text keeps the present caption, whereas setBtnCancelText hides its button for one.
void CustomMessageDialog::setBtnConfirmText(const QString& text)
{
    if (!text.isEmpty())
        m_btnConfirm->setText(text);
}

// A non-empty text shows the button again even if setStandardButtons hid it, so the order of the
// two calls matters.
void CustomMessageDialog::setBtnCancelText(const QString& text)
{
    m_btnCancel->setText(text);
    m_btnCancel->setVisible(!text.isEmpty());
}

void CustomMessageDialog::setSubText(const QString& text) { m_labSubText->setText(text); }
void CustomMessageDialog::setSubTextVisible(bool visible) { m_labSubText->setVisible(visible); }
void CustomMessageDialog::setTitleBarVisible(bool) {}
// Must come before the window is shown, as Qt applies modality on showing. QDialog::exec() runs
// modally regardless.
void CustomMessageDialog::setNonModal() { setWindowModality(Qt::NonModal); }

void CustomMessageDialog::setBtnLayoutDirection(Qt::LayoutDirection direction)
{
    if (direction != Qt::LeftToRight && direction != Qt::RightToLeft)
        return;
    // Without confirm the row is spacer 0, cancel 1, spacer 2. Inserting at 1 puts confirm left of
    // cancel, at 2 right of it, as the constructor had it. Removing first keeps these indexes
    // right on repeated calls.
    m_buttonRow->removeWidget(m_btnConfirm);
    m_buttonRow->insertWidget(direction == Qt::LeftToRight ? 1 : 2, m_btnConfirm);
}

void CustomMessageDialog::on_btnConfirm_clicked()
{
    UiOutputLog(3, "[CustomMessageDialog::accept]");
    // Sent before accept(), while the dialog and its check box are sure to exist.
    emit sgnAccepted(isBoxChecked());
    accept();
}

void CustomMessageDialog::on_btnCancel_clicked()
{
    UiOutputLog(3, "[CustomMessageDialog::reject]");
    emit sgnRejected(isBoxChecked());
    reject();
}

// Same outcome as cancel. No btnClose is made in this class, so the link by name needs a child of
// that name from the base.
void CustomMessageDialog::on_btnClose_clicked()
{
    UiOutputLog(3, "[CustomMessageDialog::close]");
    emit sgnRejected(isBoxChecked());
    reject();
}
