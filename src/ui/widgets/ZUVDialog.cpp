#include "ZUVDialog.h"

#include "ZUVBorder.h"
#include "ZUVTitleBar.h"
#include "ZUVWidget.h"

#include <QPointer>

ZUVDialog::ZUVDialog(QWidget* parent, QWidget* titleBar, QWidget* leftBar)
    : QDialog(nullptr), m_parent(parent), m_leftBar(leftBar), m_titleBar(titleBar ? titleBar : new ZUVTitleBar(nullptr))
{
    border();
}

ZUVDialog::~ZUVDialog()
{
    if (m_border) {
        ZUVBorder* border = m_border.data();
        m_border.clear();
        // This dialog lives inside the border's frame: detach it before the border goes.
        setParent(nullptr);
        border->deleteLater();
    }
}

ZUVBorder* ZUVDialog::border()
{
    if (!m_border) {
        m_border = new ZUVBorder(this, m_leftBar, m_titleBar, m_parent);
        m_border->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                                 Qt::WindowCloseButtonHint);
    }
    return m_border;
}

void ZUVDialog::show() { border()->show(); }
void ZUVDialog::hide() { border()->hide(); }

void ZUVDialog::setVisible(bool visible)
{
    if (m_border)
        m_border->setVisible(visible);
    QDialog::setVisible(visible);
}

void ZUVDialog::adjust() { ZUVWidget::adjust(border()); }
int ZUVDialog::exec() { return exec(Qt::WindowModal); }

int ZUVDialog::exec(Qt::WindowModality modality)
{
    ZUVBorder* b = border();
    b->setWindowModality(modality);
    QDialog::setVisible(true); // the content shows inside the border
    return b->exec();
}

int ZUVDialog::exec(QWidget* content, QWidget* parent)
{
    return exec(content, parent, Qt::WindowModal);
}

int ZUVDialog::exec(QWidget* content, QWidget* parent, Qt::WindowModality modality)
{
    auto* titleBar = new ZUVTitleBar(parent);
    // On the heap and guarded: the parent may be destroyed inside the modal loop and take the border,
    // and the content within it, along.
    QPointer<ZUVBorder> border = new ZUVBorder(content, nullptr, titleBar, parent);
    QPointer<QWidget> guardedContent = content;
    border->setWindowModality(modality);
    const int result = border->exec();
    if (guardedContent)
        guardedContent->setParent(nullptr);
    delete border.data();
    return result;
}

void ZUVDialog::resize(int w, int h) { border()->resize(w, h); }
void ZUVDialog::resize(const QSize& size) { border()->resize(size); }
void ZUVDialog::setBaseSize(int w, int h) { border()->setBaseSize(w, h); }
void ZUVDialog::setBaseSize(const QSize& size) { border()->setBaseSize(size); }
void ZUVDialog::setMinimumSize(int w, int h) { border()->setMinimumSize(w, h); }
void ZUVDialog::setMinimumSize(const QSize& size) { border()->setMinimumSize(size); }
void ZUVDialog::setMaximumSize(int w, int h) { border()->setMaximumSize(w, h); }
void ZUVDialog::setMaximumSize(const QSize& size) { border()->setMaximumSize(size); }

void ZUVDialog::setFixedWidth(int w)
{
    setBorderHint(Qt::WindowMaximizeButtonHint, false);
    border()->setFixedWidth(w);
}
void ZUVDialog::setFixedHeight(int h)
{
    setBorderHint(Qt::WindowMaximizeButtonHint, false);
    border()->setFixedHeight(h);
}
void ZUVDialog::setFixedSize(const QSize& size)
{
    setBorderHint(Qt::WindowMaximizeButtonHint, false);
    border()->setFixedSize(size);
}
void ZUVDialog::setFixedSize(int w, int h) { setFixedSize(QSize(w, h)); }

void ZUVDialog::setBorderHint(Qt::WindowType hint, bool on)
{
    ZUVBorder* b = border();
    const bool visible = b->isVisible();
    b->setWindowFlag(hint, on);
    if (visible)
        b->show();
}

void ZUVDialog::setWindowFlag(Qt::WindowType flag) { setBorderHint(flag, true); }
void ZUVDialog::setCloseable(bool on) { setBorderHint(Qt::WindowCloseButtonHint, on); }
void ZUVDialog::setMinimizable(bool on) { setBorderHint(Qt::WindowMinimizeButtonHint, on); }
void ZUVDialog::setMaximizable(bool on) { setBorderHint(Qt::WindowMaximizeButtonHint, on); }
bool ZUVDialog::isCloseable() { return border()->windowFlags().testFlag(Qt::WindowCloseButtonHint); }
bool ZUVDialog::isMinimizable() { return border()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint); }
bool ZUVDialog::isMaximizable() { return border()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint); }
void ZUVDialog::setPullOverable(bool on) { border()->setPullOverable(on); }
