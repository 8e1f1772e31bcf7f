#pragma once

#include "ZUVTheme.h"

#include <QPushButton>

class ZUVSwitchPrivate;

// On/off switch over a checkable push button: paints an on or off image, shows one text per state
// and reports user toggles as stateChanged. Main thread.
class ZUVSwitch : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QString textOn READ textOn WRITE setTextOn)
    Q_PROPERTY(QString textOff READ textOff WRITE setTextOff)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
public:
    explicit ZUVSwitch(QWidget* parent = nullptr);
    ~ZUVSwitch() override;

    void setCheckable(bool checkable);
    bool isOn() const;
    bool isOff() const;
    void setOn(bool on);
    void setOff(bool off);
    QString textOn() const;
    void setTextOn(const QString& text);
    QString textOff() const;
    void setTextOff(const QString& text);
    ZUVDpl::ZUVTheme::Size size() const;
    void setSize(ZUVDpl::ZUVTheme::Size size);

signals:
    void stateChanged(bool checked);

protected slots:
    void updateText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZUVSwitchPrivate* d;
};
