/*
 * Shows a warning box without blocking the caller, or passes its texts to a replacement handler,
 * in which case closed has already run when show returns.
 */
#include "ModalAlert.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "window/OwnedMessageBox.h"

namespace {

ModalAlert::Handler& handler()
{
    // Built at first use, so it does not depend on the order in which other statics are set up.
    static ModalAlert::Handler h;
    return h;
}

} // namespace

void ModalAlert::show(const QString& message, const QString& informative, QWidget* parent,
                      std::function<void()> closed)
{
    qInfo().noquote() << "alert:" << message << informative;
    if (handler()) {
        handler()(message, informative);
        if (closed)
            closed();
        return;
    }
    // Not run in a loop of its own: the caller (a page's bridge call) returns while the box is open.
    auto* box = new zuv::platform::OwnedMessageBox(parent);
    box->setObjectName(QStringLiteral("ModalAlert"));
    // Nothing here keeps the pointer, so the box frees itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(message);
    box->setIcon(QMessageBox::Warning);
    box->setText(message);
    box->setInformativeText(informative);
    box->addButton(QCoreApplication::translate("QApplication", "Ok"), QMessageBox::AcceptRole);
    if (closed)
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)](int) { closed(); });
    box->open();
}

void ModalAlert::setHandler(Handler h)
{
    handler() = std::move(h);
}
