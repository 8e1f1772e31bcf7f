#include "QBrushHelper.h"

#include <QWidget>

QBrushHelper::QBrushHelper(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QBrushHelper::Mode>("QBrushHelper::Mode");
}

void QBrushHelper::changeMode(Mode) {}
void QBrushHelper::clear() {}
void QBrushHelper::del() {}
void QBrushHelper::setEraserSize(int) {}
void QBrushHelper::setPenWidth(int) {}
void QBrushHelper::setPenColor(const QColor&) {}
void QBrushHelper::setFontSize(int) {}
void QBrushHelper::setFontColor(const QColor&) {}
void QBrushHelper::setSVGFile(int) {}

QSketchSdk* QSketchSdk::instance()
{
    static QSketchSdk sdk;
    return &sdk;
}

QBrushHelper* QSketchSdk::createBrushHelper(const QString& boardId, bool synergy, int canvasSizeHint, QWidget* parent)
{
    if (m_maker) return m_maker(boardId, synergy, canvasSizeHint, parent);
    return new QBrushHelper(parent);
}
