/*
 * Builds a small two-button window in code and turns each click into a signal followed by closing.
 * The buttons' object names tie it together: the style sheet picks the images by them and Qt finds
 * the click slots by them.
 */
#include "ScreenShotControl.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QToolButton>

ScreenShotControl::ScreenShotControl(QWidget* parent) : QWidget(parent)
{
    setObjectName("ScreenShotControl");
    resize(92, 25);
    setStyleSheet("QToolButton{\n\tmax-width:30px;\n\tmin-width:30px;\n\tmin-height:23px;\n\tmax-height:23px;\n}\n"
                  "#toolButtonCancel{\n\tbackground-image: url(:/Resources/theme1/chat/shot_cancel.jpg);\n}\n"
                  "#toolButtonSaveShot{\n\tbackground-image: url(:/Resources/theme1/chat/shot_ok.jpg);\n}");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QToolButton(this);
    cancel->setObjectName("toolButtonCancel");
    cancel->setAutoRaise(true);
    auto* save = new QToolButton(this);
    save->setObjectName("toolButtonSaveShot");
    save->setAutoRaise(true);
    layout->addWidget(cancel);
    layout->addWidget(save);
    setWindowTitle(QCoreApplication::translate("ScreenShotControl", "ScreenShotControl"));
    // Must run after the buttons exist and are named: it links clicked() of toolButtonCancel to
    // on_toolButtonCancel_clicked(), so renaming one side alone breaks the link.
    QMetaObject::connectSlotsByName(this);
    setFixedSize(sizeHint());
    // Qt::ToolTip makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
}

void ScreenShotControl::on_toolButtonCancel_clicked()
{
    // Emitted before close(), so directly connected receivers run first and must not delete the
    // control outright.
    emit sigCancel();
    close();
}

void ScreenShotControl::on_toolButtonSaveShot_clicked()
{
    emit sigConfirm();
    close();
}
