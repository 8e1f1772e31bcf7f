// A Qt plug-in whose root object is no tool.
#include <QObject>
#include <QtPlugin>

class NoIidTool : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.zuvmeeting.NotATool")
};

#include "NoIidTool.moc"
