#pragma once

#include <QDialog>

// Top-level dialog that frames a content widget under a title bar, mirrors the content's dialog
// results, reports its window events, resizes from its outermost pixel row or column and can hold
// a width:height rule. Main thread.
class ZUVBorder : public QDialog {
    Q_OBJECT
public:
    enum Pos { Top, Bottom, Left, Right, TopLeft, BottomLeft, TopRight, BottomRight, None };

    ZUVBorder(QWidget* content = nullptr, QWidget* leftBar = nullptr, QWidget* titleBar = nullptr,
              QWidget* parent = nullptr);
    ~ZUVBorder() override;

    void updatePos(const QPoint& globalPos);
    void setResizeRule(float ratio, const QSize& size);
    void adaptResizeRule(const QSize& size);
    void setRuleGeometry(const QRect& rect, Pos pos);
    void setPullOverable(bool pullOverable);
    Pos pos() const { return m_pos; }
    QWidget* content() const { return m_content; }

    // The resize rules as pure functions of their inputs.
    static Pos classify(const QPoint& global, const QRect& frame);
    static Qt::CursorShape cursorFor(Pos pos);
    static QRect dragRect(const QRect& frame, Pos pos, const QPoint& pointer, const QSize& minimum,
                          const QSize& maximum);
    static QRect ruleRect(const QRect& rect, Pos pos, float ratio, int ruleWidth, int ruleHeight);
    static QSize ruleSize(const QSize& size, float ratio, int ruleWidth, int ruleHeight);

signals:
    void moved();
    void resized();
    void activated();
    void deactivated();
    void visibleChanged(bool visible);
    void dpiChanged(int dpi, QRect rect);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect globalFrame() const;

    Pos m_pos = None;
    int m_ruleWidth = -1;
    int m_ruleHeight = -1;
    float m_ratio = -1.0f;
    QWidget* m_content = nullptr;
    QWidget* m_titleBar = nullptr;
};
