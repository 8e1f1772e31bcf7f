#include "ModalAlert.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

ModalAlert::Handler& handler()
{
    static ModalAlert::Handler h;
    return h;
}

} // namespace

void ModalAlert::show(const QString& message, const QString& informative, QWidget* parent)
{
    qInfo().noquote() << "alert:" << message << informative;
    if (handler()) {
        handler()(message, informative);
        return;
    }
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informative);
    box.addButton(QCoreApplication::translate("QApplication", "Ok"), QMessageBox::AcceptRole);
    box.exec();
}

void ModalAlert::setHandler(Handler h)
{
    handler() = std::move(h);
}
