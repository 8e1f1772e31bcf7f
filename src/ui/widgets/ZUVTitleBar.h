#pragma once

#include "ZUVWidget.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

// Title row of a frameless window: icon, title, an owner area and the system buttons. Installed by
// the framed window as event filter on itself and its content; runs the close protocol. Main thread.
class ZUVTitleBar : public ZUVWidget {
    Q_OBJECT
public:
    explicit ZUVTitleBar(QWidget* parent = nullptr);

    void initWidgets();
    QHBoxLayout* titleBarLayout() const;
    void setReloadVisible(bool visible);
    void setCloseVisible(bool visible);
    void setMaxVisible(bool visible);
    void setRestoreVisible(bool visible);
    void setMiniVisible(bool visible);
    void setWindowIcon(const QPixmap& icon);
    void updateView();
    bool tryClose();
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void finish(bool& ok);
    void reload();

protected slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QWidget* titledWindow() const;

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_restoreButton = nullptr;
    QToolButton* m_minimizeButton = nullptr;
    QToolButton* m_maximizeButton = nullptr;
    QToolButton* m_reloadButton = nullptr;
    QHBoxLayout* m_ownerLayout = nullptr;
};
