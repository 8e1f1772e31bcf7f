#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Message boxes built on CustomMessageDialog, and the dialog registry by the "DlgId" property.
// Main thread. Modal boxes return 1 when confirmed, 0 otherwise (also when not shown).
bool IsDialogExist(const QString& id);
QWidget* GetMessageBoxPtr(const QString& id);

int CustomMessageBox(QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                     QMessageBox::Icon icon, int width, int height, bool modal);
int CustomMessageBox(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons, QMessageBox::Icon icon, int width, int height, bool modal);
int CustomMessageBoxEx(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                       const QString& cancelText, QMessageBox::Icon icon, int width, int height, bool modal);
int CustomMessageBoxEx(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                       const QString& confirmText, const QString& cancelText, QMessageBox::Icon icon, int width,
                       int height, bool modal, Qt::LayoutDirection direction);
