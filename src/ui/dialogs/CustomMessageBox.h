#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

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
// A question modal to its window that returns at once: `answered` gets 1 when confirmed, 0 when it
// is closed any other way (also when its window goes first). For callers that must not wait, as a
// page's bridge call.
void OpenMessageBoxEx(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                      const QString& cancelText, int width, int height, std::function<void(int)> answered);
