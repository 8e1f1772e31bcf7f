#include "ZUVDialogExt.h"

#include "util/UiLog.h"
#include "util/Utils.h"

#include <QCloseEvent>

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
    setDialogCenter(this, nullptr);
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
