#pragma once

#include <QFileDialog>

class QLineEdit;
class QPushButton;

// Dialog for choosing existing files: Qt's own widgets, picks only in the views, closes only when a
// picked path still exists; selectedFiles() returns existing paths only. Main thread.
class ZUVFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit ZUVFileDialog(QWidget* parent = nullptr);
    ~ZUVFileDialog() override;

    void initWidgets();
    QStringList selectedFiles() const;
    QLineEdit* nameField() const { return m_nameField; }

public slots:
    void onChoosed();
    void onFilesSelected();

private:
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_acceptButton = nullptr;
};
