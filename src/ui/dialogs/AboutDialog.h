#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The about box: application name and version, the licence folder and Qt's own about box. Main thread.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QLabel* versionLabel() const { return m_labelVersion; }
    // The shipped licence texts: <application folder>/../Resources/Licenses.
    static QString licenceFolder();

    QString licences = licenceFolder();
    // How the licence folder is shown: the desktop's file manager, else a box naming the folder.
    std::function<bool(const QString& folder)> openFolder;
    std::function<void(QWidget* parent, const QString& text)> showMessage;

public slots:
    void on_toolButtonClose_clicked();
    void on_pushButton_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonAboutQt_clicked();

private:
    QLabel* m_labelName = nullptr;
    QLabel* m_labelVersion = nullptr;
};
