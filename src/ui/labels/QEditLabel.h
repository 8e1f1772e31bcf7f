#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

// A name with an optional suffix that the user can rename in place; the owner decides whether a
// reported new text is applied. Main thread.
class QEditLabel : public QWidget {
    Q_OBJECT
public:
    explicit QEditLabel(QWidget* parent = nullptr);

    void setText(const QString& text, const QString& suffix);
    void setEditable(bool editable);
    void setMaxLength(int length);
    void startEdit();
    void finishEdit();
    void updateDisplay();

    QLabel* nameLabel() const { return m_labelName; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QPushButton* renameButton() const { return m_renameBtn; }
    bool isEditing() const;

signals:
    void sgnNewText(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QStackedWidget> m_stack;
    QPointer<QWidget> m_labelPage;
    QPointer<QLabel> m_labelName;
    QPointer<QPushButton> m_renameBtn;
    QPointer<QWidget> m_editPage;
    QPointer<QLineEdit> m_lineEdit;
    QString m_text;
    QString m_suffix;
    bool m_editable = false;
    bool m_committed = false;
};
