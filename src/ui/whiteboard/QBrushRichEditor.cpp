/*
 * Puts a text box over the board's drawing surface and translates between the library's styled
 * text marker and a Qt text document. create builds the box and watches the surface's events,
 * onShow fills it from a marker and starts editing, and getTextFrame and getTextMarker read the
 * result back. The rectangle in m_rect is kept in the surface's points; placeFrame turns it into
 * widget geometry. While m_editing is set, typing and surface resizes change that rectangle. The
 * formatting setters build a partial format and merge it into the selection or the whole text.
 */
#include "QBrushRichEditor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "QBrushHelper.h"

Q_DECLARE_LOGGING_CATEGORY(lcWhiteboard)

namespace {
constexpr double kStrokeBold = -5;  // the library's stroke width that stands for bold

// The library's text sizes are pixels of the board (a point of the board's screen): the editor
// shows them so, as large as the board draws the text once it is ended.
void setBoardSize(QFont& font, double size)
{
    // Qt wants a pixel size above zero, so the fraction is cut and the result held at 1 or more:
    // 17.9 gives 17, 0.4 gives 1.
    font.setPixelSize(std::max(1, int(std::trunc(size))));
}
// A QFont holds its size in pixels or in points and answers -1 for the unit not in use, so the
// size is copied in whichever unit the source has.
void copySize(const QFont& from, QFont& to)
{
    if (from.pixelSize() > 0)
        to.setPixelSize(from.pixelSize());
    else if (from.pointSizeF() > 0)
        to.setPointSizeF(from.pointSizeF());
}
}  // namespace

QBrushRichEditor::QBrushRichEditor(const QRectF& frame, const QBrushRichEditorStyle* style) : m_rect(frame)
{
    if (style) m_style = *style;
}

// The frame's Qt parent is the holder widget, not this object, so it has to be deleted here or it
// would stay on the board. The text edit is its child and goes with it.
QBrushRichEditor::~QBrushRichEditor()
{
    delete m_frame.data();
}

// The frame lies over the surface in the surface's own parent when it has one: on X11 a native
// child of the see-through surface is never painted (its depth is not that of the window's
// picture), so nothing typed into it would be seen.
void QBrushRichEditor::create(QWidget* parent)
{
    QWidget* holder = parent && parent->parentWidget() ? parent->parentWidget() : parent;
    if (!m_frame) {
        m_frame = new QFrame(holder);
        m_frame->setObjectName("brushRichEditor");
        // Its own native window: the surface below is drawn by the render thread.
        m_frame->setAttribute(Qt::WA_NativeWindow);
        m_frame->setFrameShape(QFrame::NoFrame);
        // Filled with the board's colour: a see-through native window shows black without a
        // compositor, and the black text typed into it with it.
        m_frame->setStyleSheet(QStringLiteral("QFrame#brushRichEditor { border: %1px solid %2; background: %3; }")
                                   .arg(m_style.borderWidth)
                                   .arg(m_style.borderColor.name(), QBrushHelper::boardColor().name()));
        auto* layout = new QVBoxLayout(m_frame);
        m_text = new QTextEdit(m_frame);
        m_text->setFrameShape(QFrame::NoFrame);
        m_text->setContextMenuPolicy(Qt::NoContextMenu);
        m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without wrapping, a line ends only where the text has a line break. measure counts on
        // this when it splits at line breaks, and the frame grows with the text instead of
        // scrolling.
        m_text->setLineWrapMode(QTextEdit::NoWrap);
        m_text->setStyleSheet(QStringLiteral("QTextEdit { color: black; background: transparent; }"));
        // With no document margin, the layout's padding is the whole gap around the text, which is
        // what the size calculations add to the measured text.
        m_text->document()->setDocumentMargin(0);
        layout->addWidget(m_text);
        connect(m_text, &QTextEdit::textChanged, this, [this] {
            if (m_editing) updateTextContainerSize();
        });
        m_frame->hide();
    } else {
        // setParent hides a widget and resets its position. The rectangle is applied again at the
        // end of create; the frame shows again with the next onShow, or when the surface is shown
        // during editing.
        m_frame->setParent(holder);
    }
    setTextPaddingConstraint(12);
    // The old surface is let go before the new one is taken. Otherwise its events would still
    // arrive here, and its destruction would delete a frame that now lies over another surface.
    if (m_parent) m_parent->removeEventFilter(this);
    QObject::disconnect(m_surfaceGone);
    m_parent = parent;
    if (parent) {
        parent->installEventFilter(this);
        m_oldParentSize = parent->size();
        // Beside the surface, the frame would outlive it.
        if (holder != parent)
            m_surfaceGone = connect(parent, &QObject::destroyed, this, [this] {
                m_editing = false;
                delete m_frame.data();
            });
    }
    setTextContainerFrameConstraint(m_rect);
}

// Undoes create but keeps the rectangle, the style and the marker, so a later create builds a new
// frame at the same place.
void QBrushRichEditor::destroy()
{
    if (m_parent) m_parent->removeEventFilter(this);
    QObject::disconnect(m_surfaceGone);
    m_parent = nullptr;
    m_editing = false;
    delete m_frame.data();
}

bool QBrushRichEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_parent) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Move) {
        // The rectangle is relative to the surface and stays as it is; only the offset within the
        // shared parent has changed.
        placeFrame();
    } else if (event->type() == QEvent::Hide) {
        // m_editing stays set here, unlike in onHide, so the Show branch can bring the editor back
        // with its text.
        if (m_frame) m_frame->hide();
    } else if (event->type() == QEvent::Show) {
        if (m_frame && m_editing) {
            m_frame->show();
            m_frame->raise();
        }
    } else if (event->type() == QEvent::Resize) {
        const QSizeF size = static_cast<QResizeEvent*>(event)->size();
        // The overlay follows the surface while it edits.
        if (m_editing && m_oldParentSize.width() > 0 && m_oldParentSize.height() > 0) {
            // The factors compare with the last size seen. Going from 900x500 to 1800x1000 gives 2
            // and 2, so a rectangle at (100, 50) of 120x30 moves to (200, 100) and becomes 240x60.
            // The font is not scaled, and the next text change measures the box afresh.
            const float sx = float(size.width() / m_oldParentSize.width());
            const float sy = float(size.height() / m_oldParentSize.height());
            setTextContainerFrameConstraint(
                QRectF(m_rect.x() * sx, m_rect.y() * sy, m_rect.width() * sx, m_rect.height() * sy));
        }
        // Recorded even when nothing is edited, so the next factor starts from the surface's real
        // size.
        m_oldParentSize = size;
    }
    return QObject::eventFilter(watched, event);
}

void QBrushRichEditor::setTextPaddingConstraint(int padding)
{
    m_padding = padding;
    if (m_frame && m_frame->layout()) m_frame->layout()->setContentsMargins(padding, padding, padding, padding);
}

void QBrushRichEditor::setTextContainerFrameConstraint(const QRectF& frame)
{
    // Width and height are rounded up so the box is not narrower than the measured text: 40.2
    // becomes 41. The position keeps its fraction.
    m_rect = QRectF(frame.x(), frame.y(), std::ceil(frame.width()), std::ceil(frame.height()));
    placeFrame();
}

void QBrushRichEditor::placeFrame()
{
    if (!m_frame) return;
    // The rectangle is in the surface's points; a frame beside it moves with it.
    const QPoint offset = m_parent && m_frame->parentWidget() != m_parent ? m_parent->pos() : QPoint();
    // With the surface at (30, 0) in the shared parent, a rectangle at (100, 50) puts the frame at
    // (130, 50).
    m_frame->setGeometry(m_rect.toRect().translated(offset));
}

void QBrushRichEditor::onShow(const QString&, const QRectF& frame, std::shared_ptr<BrushV2TextMarker> marker)
{
    qCDebug(lcWhiteboard, "BrushView impl onShow (%f, %f, %f, %f)", frame.x(), frame.y(), frame.width(),
            frame.height());
    if (!m_frame || !m_text) return;
    m_editing = true;
    // The marker is shared, not copied: getTextMarker later writes the edited text and styles into
    // this same object.
    m_marker = marker ? marker : std::make_shared<BrushV2TextMarker>();
    const QString text = m_marker->text;
    const bool empty = text.isEmpty();
    // A frame beside a hidden surface waits for it to show.
    if (!m_parent || !m_parent->isHidden()) {
        m_frame->show();
        m_frame->raise();
    }
    setTextPaddingConstraint(4);
    // Filling the document would emit textChanged, and its handler would resize the box around the
    // previous rectangle. The block lasts to the end of the method, and the box is sized once
    // below.
    QSignalBlocker block(m_text);
    QTextCharFormat typing;  // an empty text's run: what the person types next takes it
    if (m_marker->styles && !m_marker->styles->empty()) {
        // A character format needs a character to sit on, so an empty text gets a space for the
        // loop to format; it is removed afterwards.
        m_text->setPlainText(empty ? QStringLiteral(" ") : text);
        const QString family = m_text->currentFont().family();
        const QFont current = m_text->currentFont();
        QTextCursor cursor(m_text->document());
        const int length = empty ? 1 : int(text.size());
        for (const auto& run : *m_marker->styles) {
            if (!run) continue;
            // Runs count from 1 and include their end: start 1 and end 5 become position 0 and 5
            // characters. Clamping keeps a run that reaches past the text inside the document.
            int start = empty ? 0 : int(run->start - 1);
            int count = empty ? 1 : int(run->end - run->start + 1);
            start = std::clamp(start, 0, length);
            count = std::clamp(count, 0, length - start);
            if (count == 0) continue;
            QTextCharFormat format;
            QFont font(family);
            if (run->fontSize != 0)
                setBoardSize(font, run->fontSize);
            else
                copySize(current, font);
            // setFont writes all the font's properties, weight, italic, underline and strike-out
            // included, so it must come before the setters below or it would overwrite them.
            format.setFont(font);
            format.setForeground(run->fontColor.isValid() ? run->fontColor : QColor(Qt::black));
            if (run->isBold) format.setFontWeight(QFont::Bold);
            // Bold is also kept as a stroke width in a user property; getTextViewAttribute takes
            // any value but zero there as bold.
            format.setProperty(QTextFormat::UserProperty, run->isBold ? kStrokeBold : 0.0);
            format.setFontItalic(run->isItalic);
            // The underline takes the text colour.
            format.setFontUnderline(run->isUnderline);
            format.setFontStrikeOut(run->isStrikeThroud);
            // Qt's character format has no strike-out colour of its own, so the colour travels in
            // a private property and is read back from there.
            if (run->isStrikeThroud)
                format.setProperty(kStrikeColor, run->strikeThroudColor.isValid() ? run->strikeThroudColor
                                                                                  : QColor(Qt::black));
            if (run->isBackgroud)
                format.setBackground(run->backgroudColor.isValid() ? run->backgroudColor : QColor(Qt::black));
            cursor.setPosition(start);
            cursor.setPosition(start + count, QTextCursor::KeepAnchor);
            // This replaces the whole format, so where runs overlap the later one wins.
            cursor.setCharFormat(format);
            if (empty) typing = format;
        }
        if (empty) m_text->setPlainText(QString());
    } else {
        m_text->setPlainText(text);
    }
    const QSizeF size = measure();
    // The 8 is the padding of 4 set above, on both sides.
    setTextContainerFrameConstraint(QRectF(frame.topLeft(), QSizeF(size.width() + 8, size.height() + 8)));
    m_text->moveCursor(QTextCursor::End);
    // Emptying the text view drops the run's format with the space; a new text would take the
    // view's own black and size in place of the font panel's.
    if (empty && typing.isValid()) m_text->setCurrentCharFormat(typing);
    m_text->setFocus();
}

// Measures the whole text in the font of its first character: the widest line gives the width and
// the number of lines the height. For "ab" above "cdef" that is the width of "cdef" and two line
// heights.
QSizeF QBrushRichEditor::measure() const
{
    if (!m_text) return {};
    QTextCursor first(m_text->document());
    first.setPosition(0);
    // charFormat answers for the character before the cursor, so the cursor steps past the first
    // one.
    if (!m_text->document()->isEmpty()) first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QFontMetricsF metrics(first.charFormat().font());
    const QString text = m_text->toPlainText();
    // An empty text still gets room for two spaces and one line, so the box does not collapse.
    if (text.isEmpty()) return QSizeF(metrics.horizontalAdvance(QStringLiteral("  ")), metrics.height());
    double width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return QSizeF(width, metrics.height() * lines.size());
}

// The top left corner stays put, so the box grows to the right and downwards.
void QBrushRichEditor::updateTextContainerSize()
{
    const QSizeF size = measure();
    setTextContainerFrameConstraint(
        QRectF(m_rect.topLeft(), QSizeF(size.width() + 2 * m_padding, size.height() + 2 * m_padding)));
}

// The text and the marker are kept, so both can still be read after the editor is hidden.
void QBrushRichEditor::onHide(const QString&)
{
    if (m_frame) m_frame->hide();
    m_editing = false;
}

QRectF QBrushRichEditor::getTextFrame()
{
    qCDebug(lcWhiteboard, "returned frame: %f %f %f %f", m_rect.x(), m_rect.y(), m_rect.width(), m_rect.height());
    return m_rect;
}

// Updates the marker given to onShow, or a new one if there was none. An empty text leaves the
// styles null, and onShow then takes its plain-text branch.
std::shared_ptr<BrushV2TextMarker> QBrushRichEditor::getTextMarker()
{
    if (!m_marker) m_marker = std::make_shared<BrushV2TextMarker>();
    m_marker->text = m_text ? m_text->toPlainText() : QString();
    // What a participant wrote stays out of the log: its length only.
    qCDebug(lcWhiteboard) << "current rich text:" << m_marker->text.size() << "characters";
    m_marker->styles = getTextViewAttribute();
    m_marker->padding = 2;
    return m_marker;
}

std::shared_ptr<std::vector<std::shared_ptr<BrushV2TextStyle>>> QBrushRichEditor::getTextViewAttribute() const
{
    if (!m_text || m_text->toPlainText().isEmpty()) return nullptr;
    auto runs = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>();
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        // A fragment is a stretch of one format within a block, so each becomes one run. Line
        // breaks belong to no fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0) continue;
            const QTextCharFormat f = fragment.charFormat();
            auto run = std::make_shared<BrushV2TextStyle>();
            run->start = fragment.position();
            run->end = fragment.position() + fragment.length() - 1;
            const QStringList families = f.fontFamilies().toStringList();
            const bool hasFont = !families.isEmpty() || f.hasProperty(QTextFormat::FontPointSize) ||
                                 f.hasProperty(QTextFormat::FontPixelSize);
            run->family = hasFont ? (families.isEmpty() ? f.font().family() : families.first())
                                  : m_text->font().family();
            const int pixels = f.intProperty(QTextFormat::FontPixelSize);
            // onShow and setFontSize store pixels, so these come first; points are the second
            // choice, and 14 stands in when the format has no size.
            run->fontSize = pixels > 0 ? pixels : f.fontPointSize() > 0 ? f.fontPointSize() : 14;
            run->fontColor = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
            const QString name = run->family.toLower();
            // Three signs count as bold: the family name, the weight and the stroke property. A
            // family named "Sans Bold" is reported bold at normal weight too.
            run->isBold = name.contains("bold") || f.fontWeight() >= QFont::Bold ||
                          f.property(QTextFormat::UserProperty).toDouble() != 0;
            run->isItalic = name.contains("italic") || f.fontItalic();
            run->isOverline = false;
            run->overlineColor = QColor(Qt::transparent);
            run->isUnderline = f.fontUnderline();
            run->underlineColor = run->isUnderline ? run->fontColor : QColor(Qt::transparent);
            run->isStrikeThroud = f.fontStrikeOut();
            const QColor strike = f.property(kStrikeColor).value<QColor>();
            run->strikeThroudColor =
                run->isStrikeThroud ? (strike.isValid() ? strike : run->fontColor) : QColor(Qt::transparent);
            // A fully transparent background counts as none, which is how setBackgroundColor
            // clears one.
            const bool hasBackground = f.hasProperty(QTextFormat::BackgroundBrush) &&
                                       f.background().style() != Qt::NoBrush && f.background().color().alpha() != 0;
            run->isBackgroud = hasBackground;
            run->backgroudColor = hasBackground ? f.background().color() : QColor(Qt::transparent);
            runs->push_back(run);
        }
    }
    return runs;
}

// Gives the selection or the whole text as document positions, the end not included. The answer is
// false when that range is empty or there is no text edit.
bool QBrushRichEditor::range(bool selected, int* start, int* end) const
{
    if (!m_text) return false;
    if (selected) {
        const QTextCursor c = m_text->textCursor();
        *start = c.selectionStart();
        *end = c.selectionEnd();
    } else {
        *start = 0;
        *end = int(m_text->toPlainText().size());
    }
    return *end > *start;
}

void QBrushRichEditor::merge(bool selected, const QTextCharFormat& format, bool evenEmpty)
{
    int start = 0;
    int end = 0;
    if (!range(selected, &start, &end) && !evenEmpty) return;
    if (end <= start) return;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Merging changes only the properties the format carries, so a colour change leaves size and
    // weight alone.
    cursor.mergeCharFormat(format);
    // Handing the cursor back keeps the same text selected, so another setting can follow on it.
    if (selected) m_text->setTextCursor(cursor);
}

void QBrushRichEditor::setFontColor(const QColor& color, bool selected)
{
    QTextCharFormat f;
    f.setForeground(color);
    merge(selected, f);
}

void QBrushRichEditor::setFontSize(double size, bool selected)
{
    if (!m_text) return;
    QTextCharFormat f;
    QFont font(m_text->currentFont().family());
    if (size > 0)
        setBoardSize(font, size);
    else
        copySize(m_text->currentFont(), font);
    f.setFont(font);
    int start = 0;
    int end = 0;
    // With nothing to format, the box keeps its size as well.
    if (!range(selected, &start, &end)) return;
    merge(selected, f);
    // Called directly because the textChanged handler resizes only while editing.
    updateTextContainerSize();
}

void QBrushRichEditor::setBold(bool on, bool selected)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    // Weight and stroke property change together: either one alone makes the run read back as
    // bold, so switching off has to reset both.
    f.setProperty(QTextFormat::UserProperty, on ? kStrokeBold : 0.0);
    merge(selected, f, true);
}

void QBrushRichEditor::setItalic(bool on, bool selected)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    merge(selected, f);
}

void QBrushRichEditor::setUnderLine(bool on, const QColor& color, bool selected)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    // The colour affects the editor's own drawing; getTextViewAttribute reports an underline in
    // the text colour.
    if (on && color.isValid()) f.setUnderlineColor(color);
    merge(selected, f);
}

void QBrushRichEditor::setStrikeThroud(bool on, const QColor& color, bool selected)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    if (on) f.setProperty(kStrikeColor, color.isValid() ? color : QColor(Qt::black));
    merge(selected, f);
}

void QBrushRichEditor::setBackgroundColor(const QColor& color, bool selected)
{
    QTextCharFormat f;
    // A merge cannot take a property away, so an invalid colour is written as transparent to cover
    // the old background.
    f.setBackground(color.isValid() ? color : QColor(Qt::transparent));
    merge(selected, f);
}

void QBrushRichEditor::setCurrentSelectedFontName(const QString& name)
{
    if (!m_text || !m_text->textCursor().hasSelection()) return;
    QTextCharFormat f;
    QFont font(name);
    // A font made from a name alone has the default size, so the current size is carried over.
    copySize(m_text->currentFont(), font);
    f.setFont(font);
    merge(true, f);
}
