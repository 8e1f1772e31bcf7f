#pragma once

#include <QDialog>

// Dialog of the UI library: stays on top, deletes itself when closed unless run modally, loads its
// class style sheet, grows to what its contents need (a size its caller fixed included) and centres
// itself over its parent window each time it is shown. Main thread.
class ZUVDialogExt : public QDialog {
    Q_OBJECT
public:
    explicit ZUVDialogExt(QWidget* parent = nullptr);

    int exec() override;
    void onDPIChanged(int dpi);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitContents();
};
