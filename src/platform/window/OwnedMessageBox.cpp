#include "OwnedMessageBox.h"

#include <QGridLayout>
#include <QSpacerItem>

#include "window/MappedPlace.h"

namespace zuv::platform {

void OwnedMessageBox::showEvent(QShowEvent* event)
{
    // The box lays itself out anew as its texts change: the room goes in as it shows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !grid->property("zuvTextRoom").toBool()) {
        grid->addItem(new QSpacerItem(kTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
        grid->setProperty("zuvTextRoom", true);
    }
    // Sizes the box.
    QMessageBox::showEvent(event);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    const QRect area = frameOf(owner);
    const QSize size = frameOf(this).size();
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

}  // namespace zuv::platform
