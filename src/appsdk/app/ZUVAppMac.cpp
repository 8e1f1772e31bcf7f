/*
 * Shows a modal warning box with a single accept button, both texts taken from the "InfoPlist"
 * strings, and blocks until the user dismisses it.
 */
#include "ZUVAppMac.h"

#include "BundleStrings.h"

#include <QMessageBox>
#include <QPushButton>

void ZUVAppMac::showStartFromApplicationHint()
{
    QMessageBox box(QMessageBox::Warning, QString(),
                    BundleStrings::localized(QStringLiteral("InfoPlist"), QStringLiteral("ShowFromApplicationHint")));
    box.addButton(BundleStrings::localized(QStringLiteral("InfoPlist"), QStringLiteral("OK")),
                  QMessageBox::AcceptRole);
    box.exec();
}
