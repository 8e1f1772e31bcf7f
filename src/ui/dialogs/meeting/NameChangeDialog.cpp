#include "NameChangeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ConferenceManager.h"

NameChangeDialog::NameChangeDialog(QString currentName, QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("NameChangeDialog");
    setWindowTitle(tr("Dialog"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addItem(new QSpacerItem(20, 15), 0, 0);
    lineEditName = new QLineEdit(this);
    lineEditName->setObjectName("lineEditName");
    grid->addWidget(lineEditName, 1, 0);
    grid->addItem(new QSpacerItem(20, 16), 2, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addStretch();
    btnConfirm = new QPushButton(tr("OK"), this);
    btnConfirm->setObjectName("btnConfirm");
    btnConfirm->setDefault(true);
    btnConfirm->setProperty("role", "confirm");
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setProperty("role", "cancel");
    row->addWidget(btnConfirm);
    row->addWidget(btnCancel);
    row->addStretch();
    grid->addLayout(row, 3, 0);
    QMetaObject::connectSlotsByName(this);
    lineEditName->setMaxLength(30);
    lineEditName->setText(currentName);
    resize(400, 160);
}

QString NameChangeDialog::getNewName() const
{
    return lineEditName->text();
}

void NameChangeDialog::on_lineEditName_textChanged(const QString& text)
{
    btnConfirm->setEnabled(!text.isEmpty());
}

void NameChangeDialog::on_btnConfirm_clicked()
{
    accept();
}

void NameChangeDialog::on_btnCancel_clicked()
{
    reject();
}

ReclaimDialog::ReclaimDialog(QWidget* parent, QString hostName) : ZUVDialogExt(parent)
{
    setObjectName("ReclaimDialog");
    setWindowTitle(tr("Dialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_3");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bgFrame = new QFrame(this);
    bgFrame->setObjectName("bgFrame");
    outer->addWidget(bgFrame);
    auto* column = new QVBoxLayout(bgFrame);
    column->setSpacing(30);
    column->setContentsMargins(30, 30, 30, 30);
    auto* texts = new QVBoxLayout;
    lbText = new QLabel(bgFrame);
    lbText->setObjectName("lbText");
    // It carries the host's name as typed: never markup.
    lbText->setTextFormat(Qt::PlainText);
    lbText->setAlignment(Qt::AlignCenter);
    lbText->setWordWrap(true);
    lbDetail = new QLabel(bgFrame);
    lbDetail->setObjectName("lbDetail");
    lbDetail->setTextFormat(Qt::PlainText);
    lbDetail->setAlignment(Qt::AlignCenter);
    texts->addWidget(lbText);
    texts->addWidget(lbDetail);
    column->addLayout(texts, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnConfirm = new QPushButton(tr("Ok"), bgFrame);
    btnConfirm->setObjectName("btnConfirm");
    row->addWidget(btnConfirm);
    row->addStretch();
    btnCancel = new QPushButton(tr("No"), bgFrame);
    btnCancel->setObjectName("btnCancel");
    row->addWidget(btnCancel);
    row->addStretch();
    column->addLayout(row);
    QMetaObject::connectSlotsByName(this);
    setHostName(hostName);
    btnCancel->setProperty("role", "cancel");
    btnConfirm->setProperty("role", "confirm");
}

void ReclaimDialog::setHostName(const QString& hostName)
{
    if (ConferenceManager::getInstance()->roomMode() == 2) {
        lbDetail->setText(tr("AlsoInRoster"));
        lbText->setText(tr("Are you sure to reclaim lecturer?").replace("%1", hostName));
    } else {
        lbDetail->setText(tr("AlsoInMemberlist"));
        lbText->setText(tr("Are you sure to reclaim host?").replace("%1", hostName));
    }
}

void ReclaimDialog::on_btnConfirm_clicked()
{
    emit sgnAccepted();
    accept();
}

void ReclaimDialog::on_btnCancel_clicked()
{
    reject();
}
