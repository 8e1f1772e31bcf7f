/*
 * Registers the mode type and gives the base board empty operations for a derived board to
 * override.
 */
#include "QBrushHelper.h"

QBrushHelper::QBrushHelper(QObject* parent) : QObject(parent)
{
    // Registered under the name the signals use, so that a mode can travel through a queued
    // connection.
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
