#include "TranscodeDialogs.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* kFrameStyle =
    "#bgFrame { background: white; border-radius: 5px; border: 1px solid #e6e8eb; }"
    "#lbText { font-size: 16px; color: #333333; }"
    "#btnConfirm { color: #ffffff; font-size: 14px; border-radius: 18px; border: 1px solid #D0D0D0;"
    " background: #3560ff; }"
    "#btnConfirm:hover { background: #3158eb; } #btnConfirm:pressed { background: #2d52d9; }"
    "#btnCancel { color: #272B45; font-size: 14px; border-radius: 18px; border: 1px solid #cfcfcf;"
    " background: #ffffff; }"
    "#btnCancel:hover { background: #ebebeb; } #btnCancel:pressed { background: #d9d9d9; }";

// The shared form: a framed panel with a centred text above a centred row of buttons.
QLabel* BuildForm(QDialog* dialog, const QString& text, const QList<QPushButton*>& buttons)
{
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("bgFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(30, 30, 30, 30);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QStringLiteral("lbText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setParent(frame);
        b->setFixedSize(150, 36);
        row->addWidget(b);
        row->addStretch();
    }
    layout->addLayout(row);
    dialog->setStyleSheet(QString::fromLatin1(kFrameStyle));
    return label;
}

}  // namespace

MessageDialog::MessageDialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageDialog"));
    // Kept on top like the meeting program's boxes: one of those may stand when the note comes
    // (the crash report's question, the host's end of the meeting), and the note would lie under it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::WindowStaysOnTopHint);
    // The smallest it gets; a longer text (a deep folder path) makes it grow.
    setMinimumSize(400, 200);
    auto* confirm = new QPushButton(tr("OK"));
    confirm->setObjectName(QStringLiteral("btnConfirm"));
    m_text = BuildForm(this, text, {confirm});
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(tr("Notice"));
}

QString MessageDialog::text() const { return m_text->text(); }

void MessageDialog::showEvent(QShowEvent* event)
{
    fitText();
    QDialog::showEvent(event);
}

void MessageDialog::fitText()
{
    // Wide enough for the text's longest unbreakable run (a folder's name), tall enough for its
    // lines at that width, within the screen it opens on.
    QLayout* box = layout();
    box->invalidate();
    box->activate();
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize room = on ? on->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize least = box->totalMinimumSize().expandedTo(minimumSize());
    const int width = std::min(least.width(), room.width());
    const int height = std::min(std::max(least.height(), box->totalHeightForWidth(width)), room.height());
    setFixedSize(width, height);
}

void MessageDialog::on_btnConfirm_clicked() { accept(); }

TranscodingCloseDialog::TranscodingCloseDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TranscodingCloseDialog"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    resize(420, 213);
    auto* confirm = new QPushButton(tr("Abandon"));
    confirm->setObjectName(QStringLiteral("btnConfirm"));
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    BuildForm(this, tr("Abandon the conversion?"), {confirm, cancel});
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(tr("End the conversion"));
}

void TranscodingCloseDialog::on_btnConfirm_clicked() { accept(); }

void TranscodingCloseDialog::on_btnCancel_clicked() { reject(); }
