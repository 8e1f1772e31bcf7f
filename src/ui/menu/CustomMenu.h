#pragma once

// The meeting window's pop-up menu look: a frameless translucent menu deleted when it closes and
// tied to the button that opened it, rows with a text and a help icon, and a style whose small
// icon size can be set.

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QToolButton>
#include <QWidgetAction>

class QHBoxLayout;

class CustomIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    CustomIconStyle();
    void SetCustomSize(int size) { m_customSize = size; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    int m_customSize = 16;
};

class CustomMenu : public QMenu {
    Q_OBJECT
public:
    explicit CustomMenu(QWidget* parent = nullptr, QToolButton* anchor = nullptr, int dpi = -1);

public slots:
    void on_sig_aboutToHide();

protected:
    bool event(QEvent* event) override { return QMenu::event(event); }

private:
    QPointer<QToolButton> m_anchor;
};

class CustomMenuItem : public QWidget {
    Q_OBJECT
public:
    explicit CustomMenuItem(QWidget* parent = nullptr);
    void setText(const QString& text) { m_text->setText(text); }
    void setIcon(const QPixmap& pixmap);
    bool isHovered() const { return m_hovered; }
    QLabel* textLabel() const { return m_text; }
    QLabel* iconLabel() const { return m_icon; }

signals:
    void hovered(QPoint globalPos);
    void leaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
    QHBoxLayout* m_layout = nullptr;
    bool m_hovered = false;
};

class CustomMenuItemAction : public QWidgetAction {
    Q_OBJECT
public:
    CustomMenuItemAction(const QString& text, QObject* parent);
    void setText(const QString& text) { m_row->setText(text); }
    void setIcon(const QPixmap& pixmap) { m_row->setIcon(pixmap); }
    CustomMenuItem* row() const { return m_row; }

signals:
    void hovered(QPoint globalPos);
    void leaved();

private:
    CustomMenuItem* m_row = nullptr;
};
