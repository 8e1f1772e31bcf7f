/*
 * Declares a dialog whose window calls are redeclared so that they can act on a separate frame
 * widget. setVisible() and exec() without arguments override virtuals, so they are reached through
 * a base pointer too. Methods such as show() and resize() are not virtual in QWidget, so the
 * static type of the pointer decides whether this class's version runs.
 */
#pragma once

#include <QDialog>
#include <QPointer>

class ZUVBorder;

// Framed dialog of the ZUVDpl set: puts itself as content into its own ZUVBorder, which is the
// real window; showing, sizing, flags and modal runs go to the border. Main thread.
class ZUVDialog : public QDialog {
    Q_OBJECT
public:
    ZUVDialog(QWidget* parent = nullptr, QWidget* titleBar = nullptr, QWidget* leftBar = nullptr);
    ~ZUVDialog() override;

    ZUVBorder* border();
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* leftBar() const { return m_leftBar; }

    void show();
    void hide();
    void setVisible(bool visible) override;
    void adjust();
    int exec() override;
    int exec(Qt::WindowModality modality);
    // Static, so the content can be a plain widget and need not be a ZUVDialog.
    static int exec(QWidget* content, QWidget* parent);
    static int exec(QWidget* content, QWidget* parent, Qt::WindowModality modality);

    void resize(int w, int h);
    void resize(const QSize& size);
    void setBaseSize(int w, int h);
    void setBaseSize(const QSize& size);
    void setMinimumSize(int w, int h);
    void setMinimumSize(const QSize& size);
    void setMaximumSize(int w, int h);
    void setMaximumSize(const QSize& size);
    void setFixedWidth(int w);
    void setFixedHeight(int h);
    void setFixedSize(const QSize& size);
    void setFixedSize(int w, int h);
    void setWindowFlag(Qt::WindowType flag);
    void setCloseable(bool on);
    void setMinimizable(bool on);
    void setMaximizable(bool on);
    bool isCloseable();
    bool isMinimizable();
    bool isMaximizable();
    void setPullOverable(bool on);

private:
    void setBorderHint(Qt::WindowType hint, bool on);

    QWidget* m_parent = nullptr;
    QWidget* m_leftBar = nullptr;
    QWidget* m_titleBar = nullptr;
    // A QPointer turns null by itself when the border is destroyed elsewhere, so the member cannot
    // dangle.
    QPointer<ZUVBorder> m_border;
};
