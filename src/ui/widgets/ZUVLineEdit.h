#pragma once

#include "ZUVTheme.h"

#include <QLineEdit>

class QModelIndex;
class ZUVLineEditPrivate;

// Themed line edit: theme font, size, frame, shape and colours; selects all on click focus,
// reports focus changes and offers a drop-down of keywords containing the typed text. Main thread.
class ZUVLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(QStringList keywords READ keywords WRITE setKeywords)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Border border READ border WRITE setBorder)
    Q_PROPERTY(bool focusSelectAll READ isFocusSelectAll WRITE setFocusSelectAll)
public:
    explicit ZUVLineEdit(QWidget* parent = nullptr);
    explicit ZUVLineEdit(const QString& text, QWidget* parent = nullptr);
    ~ZUVLineEdit() override;

    ZUVDpl::ZUVTheme::Size size() const;
    void setSize(ZUVDpl::ZUVTheme::Size size);
    QStringList keywords() const;
    void setKeywords(const QStringList& keywords);
    ZUVDpl::ZUVTheme::Color color() const;
    void setColor(ZUVDpl::ZUVTheme::Color color);
    ZUVDpl::ZUVTheme::Shape shape() const;
    void setShape(ZUVDpl::ZUVTheme::Shape shape);
    ZUVDpl::ZUVTheme::Border border() const;
    void setBorder(ZUVDpl::ZUVTheme::Border border);
    bool isFocusSelectAll() const;
    void setFocusSelectAll(bool on);
    // The keyword drop-down, or null while there are no keywords.
    QWidget* popup() const;

signals:
    void focusIn();
    void focusOut();

public slots:
    void onSetCompleter(const QString& text);
    void onCompleteText(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZUVLineEditPrivate* d;
};
