#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

class QPushButton;
class QStackedWidget;

// A participant's name with its role suffix, a more button and an inline rename field. The label
// never changes its own text on an edit: the owner applies what the roster reports. Main thread.
class RosterNameLabel : public QWidget {
    Q_OBJECT
public:
    explicit RosterNameLabel(QWidget* parent = nullptr);

    void setText(const QString& name, const QString& suffix);
    void setEditable(bool editable);
    void startEdit();
    void showEdit();
    void hideEdit();
    void updateDisplay();

    QLabel* nameLabel() const { return m_label; }
    QLineEdit* lineEdit() const { return m_edit; }
    QPushButton* moreButton() const { return m_more; }
    bool isEditing() const;

signals:
    void sig_moreButtonClicked(QMenu* menu, QPoint pos);
    void sig_textEditFinished(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void finishEdit();

    QString m_name;
    QString m_suffix;
    QLabel* m_label = nullptr;
    QPushButton* m_more = nullptr;
    QLineEdit* m_edit = nullptr;
    QStackedWidget* m_stack = nullptr;
    bool m_editable = false;
    bool m_finished = true;
    QPointer<QMenu> m_menu;
};
