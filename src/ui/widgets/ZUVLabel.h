/*
 * Declares a label whose look is exposed as Qt properties and whose data sits behind one private
 * object, so the data can change without touching this header. Pointer events are overridden to
 * give hover and click behaviour, paint and resize events to place the icon and fit the text.
 * text(), setText() and size() hide base members, so the static type of the pointer decides which
 * version runs.
 */
#pragma once

#include "ZUVTheme.h"

#include <QLabel>
#include <QPixmap>

class ZUVLabelPrivate;

// Themed label: font, colour and icon size from the theme; optional icon left of the text, eliding
// with the full text as tool tip, link look and clicks. Main thread.
class ZUVLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool link READ isLink WRITE setLink)
    Q_PROPERTY(QPixmap icon READ icon WRITE setIcon)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(bool clickable READ isClickable WRITE setClickable)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Chroma chroma READ chroma WRITE setChroma)
    Q_PROPERTY(Qt::TextElideMode textElideMode READ textElideMode WRITE setTextElideMode)
public:
    explicit ZUVLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    explicit ZUVLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~ZUVLabel() override;

    bool isLink() const;
    void setLink(bool link);
    QPixmap icon() const;
    void setIcon(const QPixmap& icon);
    QString text() const;
    void setText(const QString& text);
    // The theme's size step; the widget's geometry needs QWidget::size().
    ZUVDpl::ZUVTheme::Size size() const;
    void setSize(ZUVDpl::ZUVTheme::Size size);
    bool isClickable() const;
    void setClickable(bool clickable);
    ZUVDpl::ZUVTheme::Color color() const;
    void setColor(ZUVDpl::ZUVTheme::Color color);
    ZUVDpl::ZUVTheme::Chroma chroma() const;
    void setChroma(ZUVDpl::ZUVTheme::Chroma chroma);
    Qt::TextElideMode textElideMode() const;
    void setTextElideMode(Qt::TextElideMode mode);

signals:
    // Emitted only while the label is a link or clickable.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Owned; the destructor deletes it.
    ZUVLabelPrivate* d;
};
