#pragma once

#include <QList>
#include <QPixmap>
#include <QToolButton>

#include <optional>

class QLabel;

// Tool button with state images (normal, hover, pressed, disabled; a second row while checked),
// a text badge and a red dot in its top-right corner. Main thread.
class IconButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int curIndex READ curIndex WRITE setCurIndex)
public:
    explicit IconButton(QWidget* parent = nullptr);

    void setImage(QList<QString>& paths, const QString& extra);
    void setImage(const QString& sheet, int columns, int rows, const QString& extra);
    void setChkImage(const QString& sheet, int columns, int rows, const QString& extra);
    void setImageSize(int width, int height);
    void setChecked(bool checked);
    void showCornerMark(const QString& text);
    QString getCornerMark() const;
    void hideCornerMark();
    void showCornerDot();
    void hideCornerDot();
    void setMarkColor(const QColor& text, const QColor& back);
    int curIndex() const { return m_state; }
    void setCurIndex(int index);

    // The cells of a sprite sheet, column by column (the list index is the state index).
    static QList<QPixmap> cutSheet(const QPixmap& sheet, int columns, int rows);
    QLabel* cornerMark() const { return m_mark; }
    QLabel* cornerDot() const { return m_dot; }

public slots:
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateIcon(int state);
    void placeCornerLabels();

    QList<QPixmap> m_normal;
    QList<QPixmap> m_checked;
    std::optional<QPixmap> m_extra;
    std::optional<QPixmap> m_extraChecked;
    int m_state = 0;
    int m_imageWidth = 24;
    int m_imageHeight = 24;
    QLabel* m_mark = nullptr;
    QLabel* m_dot = nullptr;
};
