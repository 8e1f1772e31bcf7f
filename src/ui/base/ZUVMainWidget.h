#pragma once

#include "ZUVWidgetExt.h"

#include <QIcon>

class FramelessHelper;
class QBoxLayout;
class QScreen;

// Base of the meeting's main and secondary windows: a titled top-level window with a minimum
// size, a frameless helper and lifecycle signals. Main thread.
class ZUVMainWidget : public ZUVWidgetExt {
    Q_OBJECT
public:
    explicit ZUVMainWidget(QWidget* parent = nullptr);

    void addCentralView(QWidget* view);
    void resetMinimumSize(QScreen* screen);
    // The minimum size resetMinimumSize gives for a screen's available size (current minimum otherwise).
    static QSize minimumSizeFor(const QSize& available, const QSize& currentMinimum);
    void setAppIconAndTitle(QIcon icon, const QString& title);

    QWidget* centralView = nullptr;
    QObject* viewEventFilter = nullptr;
    QBoxLayout* contentLayout = nullptr;
    FramelessHelper* framelessHelper = nullptr;

signals:
    void moved();
    void resized();
    void activated();
    void deactivated();
    void visibleChanged(bool visible);
    void windowStateChanged();
    void screenChanged(QScreen* screen);

public slots:
    void onResolutionChanged(int value);
    void onScreenChanged(QScreen* screen);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
