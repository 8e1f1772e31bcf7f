/*
 * Declares the common Designer description and, through a macro, one subclass per widget. The base
 * answers Designer's questions from its members, and a subclass supplies only a constructor that
 * fills them and a createWidget. The base leaves createWidget pure virtual, so it cannot be
 * created by itself.
 */
#pragma once

#include <QIcon>
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace ZUVDpl {

// Describes one widget of the set to Qt Designer; subclasses fill the texts and create the widget.
class ZUVWidgetInterface : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    explicit ZUVWidgetInterface(QObject* parent = nullptr);
    ~ZUVWidgetInterface() override;

    bool isContainer() const override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QIcon icon() const override;
    QString name() const override;
    QString group() const override;
    QString domXml() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;

    // The placement XML of a widget: class, object name, geometry and an optional text property.
    static QString makeDomXml(const QString& className, const QString& objectName, const QRect& geometry,
                              const QString& text);

protected:
    // To be called from the subclass constructor. It sets name, include, tooltip and help text to
    // the class name and builds the XML; the icon and the container flag keep their defaults.
    void describe(const QString& className, const QString& objectName, const QRect& geometry, const QString& text);

    // A subclass for a widget that takes children has to set this itself.
    bool m_container = false;
    QIcon m_icon;
    QString m_name;
    QString m_domXml;
    QString m_include;
    QString m_toolTip;
    QString m_whatsThis;
    // Becomes true on the first initialize call and is not reset.
    bool m_initialized = false;
};

// Declares the parts that differ between widgets. Each use needs a constructor and a createWidget
// defined in the source file, and the new class must also be added to the list in
// ZUVWidgetCollectionInterface, or Designer will not see it. The macro is undefined after its last
// use, so it does not leak into files that include this header.
#define ZUVDPL_DECLARE_INTERFACE(Name)                                                                                 \
    class Name : public ZUVWidgetInterface {                                                                           \
        Q_OBJECT                                                                                                       \
        Q_INTERFACES(QDesignerCustomWidgetInterface)                                                                   \
    public:                                                                                                            \
        explicit Name(QObject* parent = nullptr);                                                                      \
        QWidget* createWidget(QWidget* parent) override;                                                               \
    };

ZUVDPL_DECLARE_INTERFACE(ZUVLabelInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVButtonInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVSwitchInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVLineEditInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVCheckBoxInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVRadioButtonInterface)
ZUVDPL_DECLARE_INTERFACE(ZUVProgressBarInterface)

#undef ZUVDPL_DECLARE_INTERFACE

// The name the form-designer table of the set uses for the progress-bar interface.
using VUZProgressBarInterface = ZUVProgressBarInterface;

} // namespace ZUVDpl
