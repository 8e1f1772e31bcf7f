#include "ZUVDialogExt.h"

#include "util/UiLog.h"
#include "util/Utils.h"

#include <QCloseEvent>
#include <QLayout>
#include <QAbstractButton>

#include <algorithm>

ZUVDialogExt::ZUVDialogExt(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(400, 300);
    setProperty("osProperty", "mac");
}

int ZUVDialogExt::exec()
{
    UiOutputLog(3, "[exec]");
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    return QDialog::exec();
}

void ZUVDialogExt::onDPIChanged(int dpi)
{
    handleDPIChanged(this, dpi);
}

void ZUVDialogExt::showEvent(QShowEvent*)
{
    handleDPIChanged(this, 1);
    fitContents();
    setDialogCenter(this, nullptr);
}

void ZUVDialogExt::fitContents()
{
    QLayout* box = layout();
    if (!box)
        return;
    // Measured with the sheet just loaded. A sheet's "min-width" is a button's minimum to its layout,
    // which then squeezes the button below its text in a box too narrow for the row's spacing;
    // a fixed size chosen for the English texts would cut a longer translation.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->minimumWidth() > 0 && button->minimumWidth() < button->sizeHint().width())
            button->setMinimumWidth(button->sizeHint().width());
    }
    // Anew, the nested rows' caches too.
    box->invalidate();
    box->activate();
    QSize need = box->totalMinimumSize();
    if (box->hasHeightForWidth())
        need.setHeight(std::max(need.height(), box->totalHeightForWidth(std::max(width(), need.width()))));
    const QSize fitted = size().expandedTo(need);
    if (fitted == size())
        return;
    UiOutputLog(3, QString("[ZUVDialogExt::fitContents] %1x%2 to %3x%4")
                       .arg(width()).arg(height()).arg(fitted.width()).arg(fitted.height()));
    if (minimumSize() == maximumSize())
        setFixedSize(fitted);
    else
        resize(fitted);
}

void ZUVDialogExt::closeEvent(QCloseEvent* event)
{
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    UiOutputLog(3, QString("[ZUVDialogExt::closeEvent],delete on close:%1.").arg(deleteOnClose ? 1 : 0));
    if (deleteOnClose) {
        UiOutputLog(3, "should close");
        event->accept();
        return;
    }
    UiOutputLog(3, "just hide");
    event->ignore();
    hide();
}
