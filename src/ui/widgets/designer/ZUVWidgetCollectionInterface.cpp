/*
 * Loads the theme and then creates the interface objects that Designer asks for through
 * customWidgets.
 */
#include "ZUVWidgetCollectionInterface.h"

#include "ZUVTheme.h"
#include "ZUVWidgetInterface.h"

#include <QCoreApplication>

namespace ZUVDpl {

ZUVWidgetCollectionInterface::ZUVWidgetCollectionInterface(QObject*) : QObject(nullptr)
{
    // applicationDirPath needs an application object; without one no theme is loaded.
    if (QCoreApplication::instance())
        ZUVTheme::load(QString("%1/ZUVDpl.rcc").arg(QCoreApplication::applicationDirPath()));
    // As children of this object, the interfaces are deleted with it; customWidgets hands out
    // pointers without giving up ownership.
    m_widgets << new ZUVLabelInterface(this) << new ZUVButtonInterface(this) << new ZUVSwitchInterface(this)
              << new ZUVLineEditInterface(this) << new ZUVCheckBoxInterface(this) << new ZUVRadioButtonInterface(this)
              << new ZUVProgressBarInterface(this);
}

QList<QDesignerCustomWidgetInterface*> ZUVWidgetCollectionInterface::customWidgets() const
{
    return m_widgets;
}

} // namespace ZUVDpl
