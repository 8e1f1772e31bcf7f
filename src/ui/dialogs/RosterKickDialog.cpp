/*
 * Builds a question with two answers and stores the choice in kickForever before ending the
 * dialog. Both answers accept, so the result code tells an answer from a dismissal and kickForever
 * tells the answers apart. The constructor does not set WA_DeleteOnClose, because the opener reads
 * the field after exec() has returned.
 */
#include "RosterKickDialog.h"

#include <AppData.h>
#include <util/Singleton.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RosterKickDialog::RosterKickDialog(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName(QStringLiteral("RosterKickDialog"));
    resize(396, 149);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bgFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);

    auto* body = new QVBoxLayout(frame);
    body->setObjectName(QStringLiteral("verticalLayout_3"));
    body->setSpacing(0);
    // The style's default margins are read before they are replaced, then used for the frame and
    // again for the text box. With a default of 9 the text sits 18 pixels in from the sides and
    // the buttons 9.
    const QMargins m = body->contentsMargins();
    body->setContentsMargins(m.left(), 25, m.right(), 25);
    auto* textBox = new QVBoxLayout;
    textBox->setObjectName(QStringLiteral("verticalLayout_2"));
    textBox->setSpacing(38);
    // The bottom 40 is the gap between text and buttons, as the body's own spacing is 0.
    textBox->setContentsMargins(m.left(), m.top(), m.right(), 40);
    m_text = new QLabel(
        QCoreApplication::translate("RosterKickDialog", "How do you want to remove this participant?"),
        frame);
    m_text->setObjectName(QStringLiteral("lbText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    textBox->addWidget(m_text);
    body->addLayout(textBox);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(24);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_kickForever =
        new QPushButton(QCoreApplication::translate("RosterKickDialog", "Remove for Good"), frame);
    m_kickForever->setObjectName(QStringLiteral("btnKickForever"));
    m_kick =
        new QPushButton(QCoreApplication::translate("RosterKickDialog", "Remove from This Meeting"), frame);
    m_kick->setObjectName(QStringLiteral("btnKick"));
    buttons->addWidget(m_kickForever);
    buttons->addWidget(m_kick);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    body->addLayout(buttons);

    // Needs the object names set above: btnKick and btnKickForever find their slots through them.
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(QCoreApplication::translate("QApplication", "hint"));
    // The role does not decide the result: the "cancel" button accepts too.
    m_kickForever->setProperty("role", QStringLiteral("cancel"));
    m_kick->setProperty("role", QStringLiteral("confirm"));
    onDPIChanged(Singleton<AppData>::instance()->GetDPI(parent));
    // Comes last, so that 400 by 150 holds over the earlier resize and over any size set during
    // the DPI call.
    setFixedSize(400, 150);
}

RosterKickDialog::~RosterKickDialog() = default;

// Writes false explicitly, so a dialog run again does not keep an earlier "for good" answer.
void RosterKickDialog::on_btnKick_clicked()
{
    kickForever = false;
    accept();
}

void RosterKickDialog::on_btnKickForever_clicked()
{
    kickForever = true;
    accept();
}

// Leaves kickForever untouched. Its default, false, also means "this meeting", so the opener must
// check the result first.
void RosterKickDialog::on_btnClose_clicked()
{
    reject();
}
