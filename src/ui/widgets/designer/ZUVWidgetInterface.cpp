/*
 * Holds what Designer is told about each widget and creates the widgets on request. Each subclass
 * constructor calls describe once, which fills the stored texts and builds the placement XML; the
 * getters then return those members unchanged. createWidget is separate from this: it makes a new
 * widget under the parent that Designer passes in.
 */
#include "ZUVWidgetInterface.h"

#include "ZUVButton.h"
#include "ZUVCheckBox.h"
#include "ZUVLabel.h"
#include "ZUVLineEdit.h"
#include "ZUVProgressBar.h"
#include "ZUVRadioButton.h"
#include "ZUVSwitch.h"

namespace ZUVDpl {

ZUVWidgetInterface::ZUVWidgetInterface(QObject* parent) : QObject(parent) {}
ZUVWidgetInterface::~ZUVWidgetInterface() = default;

// No subclass here changes the flag, so Designer treats all of these widgets as unable to hold
// children.
bool ZUVWidgetInterface::isContainer() const { return m_container; }
bool ZUVWidgetInterface::isInitialized() const { return m_initialized; }
// Only records that Designer has called; the texts are complete since construction, and the form
// editor pointer is not used.
void ZUVWidgetInterface::initialize(QDesignerFormEditorInterface*)
{
    if (!m_initialized)
        m_initialized = true;
}
QIcon ZUVWidgetInterface::icon() const { return m_icon; }
QString ZUVWidgetInterface::name() const { return m_name; }
// The widgets share this heading in Designer's widget box.
QString ZUVWidgetInterface::group() const { return "ZUVDpl Widgets"; }
QString ZUVWidgetInterface::domXml() const { return m_domXml; }
QString ZUVWidgetInterface::toolTip() const { return m_toolTip; }
QString ZUVWidgetInterface::whatsThis() const { return m_whatsThis; }
QString ZUVWidgetInterface::includeFile() const { return m_include; }

QString ZUVWidgetInterface::makeDomXml(const QString& className, const QString& objectName, const QRect& g,
                                       const QString& text)
{
    QString xml;
    // Names and text are inserted as they are, without XML escaping, so they must not contain
    // characters such as < or &.
    xml += QString("<widget class=\"%1\" name=\"%2\">\n").arg(className, objectName);
    xml += " <property name=\"geometry\">\n";
    xml += "  <rect>\n";
    xml += QString("   <x>%1</x>\n").arg(g.x());
    xml += QString("   <y>%1</y>\n").arg(g.y());
    xml += QString("   <width>%1</width>\n").arg(g.width());
    xml += QString("   <height>%1</height>\n").arg(g.height());
    xml += "  </rect>\n";
    xml += " </property>\n";
    // An empty text leaves the whole property out, so the new widget keeps the text its
    // constructor gave it and not an explicit empty one.
    if (!text.isEmpty()) {
        xml += " <property name=\"text\">\n";
        xml += QString("  <string>%1</string>\n").arg(text);
        xml += " </property>\n";
    }
    xml += "</widget>\n";
    return xml;
}

void ZUVWidgetInterface::describe(const QString& className, const QString& objectName, const QRect& geometry,
                                  const QString& text)
{
    // Designer needs name() to equal the class in the XML; taking both from className keeps them
    // equal.
    m_name = className;
    m_include = className;
    m_toolTip = className;
    m_whatsThis = className;
    m_domXml = makeDomXml(className, objectName, geometry, text);
}

ZUVLabelInterface::ZUVLabelInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    // Must happen in the constructor, as nothing later fills the texts.
    describe("ZUVLabel", "cmlabel", QRect(0, 0, 100, 20), "ZUVLabel");
}
QWidget* ZUVLabelInterface::createWidget(QWidget* parent) { return new ZUVLabel(parent); }

ZUVButtonInterface::ZUVButtonInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    describe("ZUVButton", "cmbutton", QRect(0, 0, 100, 30), QString());
}
QWidget* ZUVButtonInterface::createWidget(QWidget* parent) { return new ZUVButton(parent); }

ZUVSwitchInterface::ZUVSwitchInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    // The 60 by 30 box is only a starting size: ZUVSwitch fixes its width and height on resize
    // wherever the theme gives a non-zero value.
    describe("ZUVSwitch", "cmswitch", QRect(0, 0, 60, 30), QString());
}
QWidget* ZUVSwitchInterface::createWidget(QWidget* parent) { return new ZUVSwitch(parent); }

ZUVLineEditInterface::ZUVLineEditInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    describe("ZUVLineEdit", "cmlineedit", QRect(0, 0, 100, 30), QString());
}
QWidget* ZUVLineEditInterface::createWidget(QWidget* parent) { return new ZUVLineEdit(parent); }

ZUVCheckBoxInterface::ZUVCheckBoxInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    // The XML sets the class name as text, so a freshly dropped check box shows a caption.
    describe("ZUVCheckBox", "cmCheckBox", QRect(0, 0, 100, 30), "ZUVCheckBox");
}
QWidget* ZUVCheckBoxInterface::createWidget(QWidget* parent) { return new ZUVCheckBox(parent); }

ZUVRadioButtonInterface::ZUVRadioButtonInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    describe("ZUVRadioButton", "cmRadioButton", QRect(0, 0, 100, 30), "ZUVRadioButton");
}
QWidget* ZUVRadioButtonInterface::createWidget(QWidget* parent) { return new ZUVRadioButton(parent); }

ZUVProgressBarInterface::ZUVProgressBarInterface(QObject* parent) : ZUVWidgetInterface(parent)
{
    // The XML carries geometry alone, 250 by 50 at the origin; the progress value is set in
    // createWidget.
    describe("ZUVProgressBar", "cmZUVProgressBar", QRect(0, 0, 250, 50), QString());
}
QWidget* ZUVProgressBarInterface::createWidget(QWidget* parent)
{
    auto* bar = new ZUVProgressBar(parent);
    // Applies to every instance made through this interface, before Designer sets any properties
    // on it.
    bar->setValue(80);
    return bar;
}

} // namespace ZUVDpl
