/*
 * Swaps a tool button's icon as the mouse, the enabled flag and the check mark change, and lays a
 * text badge and a dot over its top-right corner. Each event handler or setter sets m_state (0
 * normal, 1 hover, 2 pressed, 3 disabled), and updateIcon uses it as an index into the normal or
 * the checked image list. The labels sit outside any layout, so they are moved by hand on every
 * resize.
 */
#include "IconButton.h"

#include "util/UiLog.h"

#include <QLabel>
#include <QMouseEvent>

IconButton::IconButton(QWidget* parent) : QToolButton(parent)
{
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mark = new QLabel(this);
    m_mark->setObjectName("lbCornerMark");
    m_mark->setFixedSize(22, 14);
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setStyleSheet("#lbCornerMark{color:white; font-size:12px; border-radius:7px; border:1px solid red; "
                          "background-color: red;}");
    m_dot = new QLabel(this);
    m_dot->setObjectName("lbCornerDot");
    m_dot->setFixedSize(8, 8);
    m_dot->setAlignment(Qt::AlignCenter);
    m_dot->setStyleSheet("#lbCornerDot{border-radius:4px; border:1px solid red; background-color: red;}");
    m_mark->clear();
    m_mark->hide();
    m_dot->clear();
    m_dot->hide();
}

// Walks down each column before the next: with 2 columns and 2 rows, index 1 is the lower left
// cell and index 2 the upper right. Cell sizes are whole divisions, so a sheet 100 pixels wide cut
// in 3 gives cells of 33 and drops the last pixel. A null sheet or a count below 1 gives no cells.
QList<QPixmap> IconButton::cutSheet(const QPixmap& sheet, int columns, int rows)
{
    QList<QPixmap> cells;
    if (columns <= 0 || rows <= 0 || sheet.isNull())
        return cells;
    const int w = sheet.width() / columns;
    const int h = sheet.height() / rows;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            cells.append(sheet.copy(c * w, r * h, w, h));
    return cells;
}

// An empty list leaves the present images alone. New ones are only stored here; the icon itself
// changes at the next updateIcon.
void IconButton::setImage(QList<QString>& paths, const QString& extra)
{
    if (paths.isEmpty())
        return;
    m_normal.clear();
    for (const QString& path : paths)
        m_normal.append(QPixmap(path));
    m_extra = extra.isEmpty() ? std::nullopt : std::optional<QPixmap>(QPixmap(extra));
    update();
}

void IconButton::setImage(const QString& sheet, int columns, int rows, const QString& extra)
{
    m_normal = cutSheet(QPixmap(sheet), columns, rows);
    m_extra = extra.isEmpty() ? std::nullopt : std::optional<QPixmap>(QPixmap(extra));
    if (m_normal.isEmpty())
        return;
    if (isEnabled())
        setIcon(m_normal.first());
    update();
}

void IconButton::setChkImage(const QString& sheet, int columns, int rows, const QString& extra)
{
    m_checked = cutSheet(QPixmap(sheet), columns, rows);
    m_extraChecked = extra.isEmpty() ? std::nullopt : std::optional<QPixmap>(QPixmap(extra));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!m_checked.isEmpty() && isEnabled() && isChecked())
        setIcon(m_checked.first());
}

void IconButton::setImageSize(int width, int height)
{
    m_imageWidth = width;
    m_imageHeight = height;
    setIconSize(QSize(width, height));
}

// A state without an image keeps the current icon, so a button given a single image shows it in
// all four states.
void IconButton::updateIcon(int state)
{
    const QList<QPixmap>& list = isChecked() ? m_checked : m_normal;
    if (state >= 0 && state < list.size()) {
        setIcon(list.at(state));
        update();
    }
}

// Hides the base slot, which is not virtual: a call through a QWidget pointer would skip the state
// change. The same holds for setDisabled and setChecked.
void IconButton::setEnabled(bool enabled)
{
    QToolButton::setEnabled(enabled);
    m_state = enabled ? 0 : 3;
    updateIcon(m_state);
}

void IconButton::setDisabled(bool disabled)
{
    QToolButton::setDisabled(disabled);
    m_state = disabled ? 3 : 0;
    updateIcon(m_state);
}

void IconButton::setChecked(bool checked)
{
    // The base goes first, because updateIcon reads isChecked to choose the list.
    QToolButton::setChecked(checked);
    m_state = 0;
    updateIcon(m_state);
}

void IconButton::setCurIndex(int index)
{
    m_state = index;
    update();
}

void IconButton::placeCornerLabels()
{
    m_mark->move(width() - m_mark->width(), 0);
    m_dot->move(width() - m_dot->width(), 0);
}

void IconButton::showCornerMark(const QString& text)
{
    m_mark->setText(text);
    m_mark->show();
    m_mark->raise();
    // Up to two characters get 20 pixels and longer text 30, so "99" is narrow and "99+" wide. The
    // move has to follow, as the left edge depends on the new width.
    m_mark->setFixedWidth(text.size() < 3 ? 20 : 30);
    m_mark->move(width() - m_mark->width(), 0);
}

QString IconButton::getCornerMark() const
{
    return m_mark ? m_mark->text() : QString();
}

void IconButton::hideCornerMark()
{
    m_mark->hide();
    m_mark->clear();
}

void IconButton::showCornerDot()
{
    m_dot->setText("");
    m_dot->show();
    m_dot->raise();
    m_dot->setFixedWidth(8);
    m_dot->move(width() - m_dot->width(), 0);
}

void IconButton::hideCornerDot()
{
    m_dot->hide();
    m_dot->clear();
}

void IconButton::setMarkColor(const QColor& text, const QColor& back)
{
    // rgba() puts alpha first, so opaque red becomes "ffff0000", which Qt reads as #AARRGGBB.
    const QString t = QString("%1").arg(text.rgba(), 6, 16, QChar('0'));
    const QString b = QString("%1").arg(back.rgba(), 6, 16, QChar('0'));
    m_mark->setStyleSheet(
        QString("#lbCornerMark{\tcolor:#%1; font-size:12px; border-radius:7px; border:1px solid #%2; background-color: #%3;}")
            .arg(t, b, b));
}

void IconButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_state = 2;
        updateIcon(m_state);
    }
}

void IconButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handles the click first and may toggle the check mark, so updateIcon then picks
    // from the list of the new check state.
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        qCDebug(lcZuvUi) << "Qt::LeftButton, focuse=" << hasFocus();
        m_state = hasFocus() ? 1 : 0;
        updateIcon(m_state);
    }
}

void IconButton::enterEvent(QEnterEvent* event)
{
    // A disabled button keeps state 3 while the pointer passes over it.
    if (isEnabled()) {
        m_state = 1;
        updateIcon(m_state);
    }
    QToolButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_state = 0;
        updateIcon(m_state);
    }
    QToolButton::leaveEvent(event);
}

void IconButton::resizeEvent(QResizeEvent* event)
{
    placeCornerLabels();
    QToolButton::resizeEvent(event);
}

void IconButton::showEvent(QShowEvent* event)
{
    // Applies the stored state again, so images set while the button was hidden appear with it.
    updateIcon(m_state);
    QToolButton::showEvent(event);
}
