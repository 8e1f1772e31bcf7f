/*
 * Builds one fixed-size question box whose texts, alignment and button look depend on the
 * LeaveInfoType and on whether the room mode is 2. The constructor creates the widgets, connects
 * them by object name, fills them for the case at hand, then refreshes their styles and fixes the
 * size. Both button slots store the no-prompt choice before closing. Confirming emits sgnAccepted,
 * and the leaving itself is left to whoever listens.
 */
#include "MeetingCloseDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppConfig.h"
#include "AppData.h"
#include "ConferenceManager.h"
#include "util/Singleton.h"
#include "util/Utils.h"

MeetingCloseDialog::MeetingCloseDialog(LeaveInfoType kind, QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("MeetingCloseDialog");
    setWindowTitle(tr("Dialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(30);
    outer->setContentsMargins(30, 40, 30, 30);
    auto* inner = new QVBoxLayout;
    lbText = new QLabel(tr("Are you sure to leave this meeting?"), this);
    lbText->setObjectName("lbText");
    // The text can contain the meeting creator's name, so markup in it is shown literally rather
    // than rendered.
    lbText->setTextFormat(Qt::PlainText);
    lbText->setWordWrap(true);
    lbText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lbText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    inner->addWidget(lbText);
    checkBoxNoPrompt = new QCheckBox(tr("No prompt"), this);
    checkBoxNoPrompt->setObjectName("checkBoxNoPrompt");
    inner->addWidget(checkBoxNoPrompt);
    outer->addLayout(inner, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    row->addWidget(btnCancel);
    row->addStretch();
    btnConfirm = new QPushButton(tr("Leave Meeting"), this);
    btnConfirm->setObjectName("btnConfirm");
    row->addWidget(btnConfirm);
    row->addStretch();
    outer->addLayout(row);
    // Works by object name on children of this dialog, so it must run after the buttons have been
    // created and named.
    QMetaObject::connectSlotsByName(this);
    onDPIChanged(Singleton<AppData>::instance()->GetDPI(this));

    // Offered for the two cases where somebody else records. checkPromptSetting() relies on this
    // visibility to tell whether there is a choice to store.
    checkBoxNoPrompt->setVisible(kind == OtherLocalRecording || kind == OtherCloudRecording);
    const bool cls = ConferenceManager::getInstance()->roomMode() == 2;
    const QString confirm = cls ? tr("ExitClass") : tr("LeaveMeeting");
    const QString title = cls ? tr("ExitClassTitle") : tr("LeaveMeetingTitle");
    // Dynamic properties are picked up by style sheets when a widget is restyled, hence the
    // updateStyle() loop after the switch.
    lbText->setProperty("majorText", "1");
    btnCancel->setProperty("warnProperty", "1");
    btnConfirm->setProperty("warnProperty", "1");
    const QString stay = cls ? tr("BtnStayInClass") : tr("BtnStayInMeet");
    switch (kind) {
        case CloseNoRecording:
            setWindowTitle(title);
            lbText->setText(cls ? tr("ExitClassWhenNoRecording") : tr("CloseWhenNoRecording"));
            lbText->setAlignment(Qt::AlignCenter);
            btnCancel->setText(tr("Cancel"));
            btnConfirm->setText(confirm);
            // Takes back the warning look set above: leaving with no recording running is the
            // plain case.
            btnCancel->setProperty("warnProperty", "0");
            btnConfirm->setProperty("warnProperty", "0");
            break;
        case CloseWhileRecording:
            setWindowTitle(tr("EndRecordingTitle"));
            lbText->setText(tr("CloseWhenRecording"));
            lbText->setAlignment(Qt::AlignCenter);
            btnCancel->setText(tr("Cancel"));
            btnConfirm->setText(tr("EndRecording"));
            break;
        // Sets no label text, so the question and the left alignment given at creation remain.
        case CloseDefault:
            setWindowTitle(title);
            btnCancel->setText(tr("Cancel"));
            btnConfirm->setText(confirm);
            break;
        case OtherLocalRecording:
        case OtherCloudRecording:
            setWindowTitle(QCoreApplication::translate("QApplication", "hint"));
            if (kind == OtherLocalRecording) {
                lbText->setText(tr("OtherIsLocalRecording"));
            } else {
                QString text = cls ? tr("OtherIsCloudRecordingClass") : tr("OtherIsCloudRecordingMeeting");
                // Inserts the name in place of the "%1" marker; replace() does not scan the
                // inserted name again, so a "%1" inside it stays.
                lbText->setText(text.replace("%1", ConferenceManager::getInstance()->getMeetingCreatorName()));
            }
            btnCancel->setText(stay);
            btnConfirm->setText(confirm);
            break;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lbText, btnCancel, btnConfirm}) updateStyle(w);
    setProperty("macProperty", "1");
    // Comes after texts and styles are set, because sizeHint() depends on both; the centring then
    // uses the final size.
    setFixedSize(sizeHint());
    setDialogCenter(this, nullptr);
}

void MeetingCloseDialog::checkPromptSetting()
{
    // isHidden() reports the box's own hidden state, so the test also holds while the dialog
    // itself is not on screen. Without the box, the stored setting is left alone.
    if (checkBoxNoPrompt->isHidden()) return;
    Singleton<AppConfig>::instance()->setNoPromptWhenOtherRecording(checkBoxNoPrompt->isChecked());
}

void MeetingCloseDialog::on_btnCancel_clicked()
{
    // Cancelling stores the choice too, and an unticked box stores false.
    checkPromptSetting();
    reject();
}

void MeetingCloseDialog::on_btnConfirm_clicked()
{
    checkPromptSetting();
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    emit sgnAccepted();
    accept();
}
