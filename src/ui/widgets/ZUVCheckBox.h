#pragma once

#include "ZUVTheme.h"

#include <QCheckBox>

class ZUVCheckBoxPrivate;

// Themed check box: font size from the theme size, text colour from colour and chroma. Main thread.
class ZUVCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Chroma chroma READ chroma WRITE setChroma)
public:
    explicit ZUVCheckBox(QWidget* parent = nullptr);
    explicit ZUVCheckBox(const QString& text, QWidget* parent = nullptr);
    ~ZUVCheckBox() override;

    ZUVDpl::ZUVTheme::Size size() const;
    void setSize(ZUVDpl::ZUVTheme::Size size);
    ZUVDpl::ZUVTheme::Color color() const;
    void setColor(ZUVDpl::ZUVTheme::Color color);
    ZUVDpl::ZUVTheme::Chroma chroma() const;
    void setChroma(ZUVDpl::ZUVTheme::Chroma chroma);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZUVCheckBoxPrivate* d;
};
