/*
 * Shows a shape's text in a QTextEdit inside a bordered frame over the drawing window and reads
 * the edited text back as styled runs. create() builds the hidden widget and must come before
 * onShow(), which loads the text, turns its runs into Qt character formats and places the frame.
 * During the edit, typing can make the frame taller, a parent resize scales it, and the setters
 * merge formats into the selection or the whole text. getTextFrame() and getTextMarker() then undo
 * the conversions made by onShow(). The outer frame, border and band included, is the state these
 * steps share.
 */
#include "sdk/BrushV2RichEditImpl.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "icore/BrushLog.h"

namespace {
constexpr const char* kTag = "BrushV2RichEditImpl";
// Each run is shown in this family, whatever family it arrived with.
constexpr const char* kShownFamily = "PingFangSC-Light";
// Qt keeps no separate strike-through colour; the overlay keeps its own.
constexpr int kStrikeColorProperty = QTextFormat::UserProperty + 1;

// Watches the parent's size, as the parent's frame notifications do.
class ParentWatcher : public QObject {
public:
    // Being a child of the overlay widget, the watcher dies with it, and Qt then drops it from the
    // parent's event filters. The owner deletes that widget in its destructor, so m_owner stays
    // valid here.
    ParentWatcher(BrushV2RichEditImpl* owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            if (auto* w = qobject_cast<QWidget*>(watched)) m_owner->parentResized(w->size());
        }
        // False lets the parent handle the resize as usual.
        return false;
    }

private:
    BrushV2RichEditImpl* m_owner;
};

QString familyOrFallback(const QString& family)
{
    // One flag serves all families: only the first missing one is logged, later ones pass
    // silently. The name is returned unchanged in either case.
    static bool logged = false;
    if (!QFontDatabase::hasFamily(family) && !logged) {
        logged = true;
        Brush2::BrushLog::w(kTag, "font %s is not installed; fontconfig picks a fallback",
                            family.toUtf8().constData());
    }
    return family;
}

// Text sizes here are screen points, which are Qt's device-independent pixels; a Qt point is
// 1/72 inch and would show the text larger than the board draws it.
void setScreenSize(QFont& font, double size)
{
    // The fraction is cut and the result kept at 1 or more, as Qt rejects a pixel size of zero or
    // less: 14.9 gives 14 and 0.4 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::trunc(size))));
}

double screenSize(const QFont& font)
{
    // A font sized in points has pixelSize() -1, so its real pixel size is asked of QFontInfo.
    // Zero means that the font gives no size, and callers then leave the size alone or use their
    // own default.
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() > 0 ? QFontInfo(font).pixelSize() : 0;
}
}  // namespace

std::shared_ptr<BrushV2RichEditStyle> BrushV2RichEditStyle::defaults()
{
    auto style = std::make_shared<BrushV2RichEditStyle>();
    style->dragHeight = 1.0;
    style->dragColor = QColor::fromRgbF(170.0f / 255.0f, 170.0f / 255.0f, 170.0f / 255.0f, 1.0f);
    style->borderWidth = 1.0;
    style->borderColor = QColor::fromRgbF(1.0f, 180.0f / 255.0f, 79.0f / 255.0f, 1.0f);
    return style;
}

BrushV2RichEditWidget::BrushV2RichEditWidget(BrushV2RichEditImpl* owner, QWidget* parent)
    : QFrame(parent), m_owner(owner), m_edit(new QTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_edit);
    m_edit->setFrameStyle(QFrame::NoFrame);
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scroll bars, text that outgrows the view would be cut off; textDidChange() makes the
    // frame taller instead.
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no margin of its own, the document's height is that of its text, which the height sums
    // in textDidChange() and setFontSize() count on.
    m_edit->document()->setDocumentMargin(0);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    m_edit->setPalette(palette);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void BrushV2RichEditWidget::setPadding(double padding)
{
    const int p = static_cast<int>(padding);
    layout()->setContentsMargins(p, p, p, p);
}

void BrushV2RichEditWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const auto& style = m_owner->currentStyle();
    if (!style || style->borderWidth <= 0) return;
    QPainter painter(this);
    QPen pen(style->borderColor.isValid() ? style->borderColor : QColor(Qt::black));
    pen.setWidthF(style->borderWidth);
    painter.setPen(pen);
    // A pen is centred on its path, so half of the stroke would fall outside the widget and be
    // clipped. Moving the rectangle in by half the width, 0.5 for a border of 1, keeps all of it
    // visible.
    const double half = style->borderWidth / 2;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

BrushV2RichEditImpl::BrushV2RichEditImpl(const QRect& frame, std::shared_ptr<BrushV2RichEditStyle> style)
    : m_style(style ? std::move(style) : BrushV2RichEditStyle::defaults()), m_frame(frame)
{
}

BrushV2RichEditImpl::~BrushV2RichEditImpl()
{
    // The widget and its watcher hold plain pointers to this object, so they must not outlive it.
    if (m_widget) delete m_widget.data();
}

void BrushV2RichEditImpl::create(QWidget* parent)
{
    // Calling again with the same parent keeps the present widget; another parent gets a new one
    // and the old one is deleted.
    if (!parent || m_parent == parent) return;
    if (m_widget) delete m_widget.data();
    m_parent = parent;
    m_widget = new BrushV2RichEditWidget(this, parent);
    m_widget->setGeometry(0, 0, 0, 0);
    m_widget->hide();
    // The widget is the connection's context, so the lambda capturing this is disconnected when
    // the widget is deleted.
    QObject::connect(m_widget->textEdit(), &QTextEdit::textChanged, m_widget, [this] { textDidChange(); });
    parent->installEventFilter(new ParentWatcher(this, m_widget));
    // The first resize is measured against this size.
    m_oldParentSize = parent->size();
}

void BrushV2RichEditImpl::destroy()
{
    if (m_widget) delete m_widget.data();
    // Without this reset, create() with the same parent would return early and leave no widget.
    m_parent = nullptr;
    m_editing = false;
}

QTextEdit* BrushV2RichEditImpl::getCurrentTextView() const
{
    return m_widget ? m_widget->textEdit() : nullptr;
}

void BrushV2RichEditImpl::setTextContainerFrameConstraint(const QRectF& frame)
{
    // The exact frame is kept here and only the widget gets whole pixels, so rounding does not
    // build up over repeated changes or reach getTextFrame().
    m_frame = frame;
    if (m_widget) m_widget->setGeometry(frame.toRect());
}

void BrushV2RichEditImpl::parentResized(const QSizeF& newSize)
{
    // The frame keeps its share of the parent: when that grows from 800 to 1200 wide, x 100 and
    // width 200 become 150 and 300. An old size of zero is skipped, as it would be a divisor.
    if (m_editing && m_oldParentSize.width() > 0 && m_oldParentSize.height() > 0) {
        const float sx = static_cast<float>(newSize.width()) / static_cast<float>(m_oldParentSize.width());
        const float sy = static_cast<float>(newSize.height()) / static_cast<float>(m_oldParentSize.height());
        setTextContainerFrameConstraint(
            QRectF(m_frame.x() * sx, m_frame.y() * sy, m_frame.width() * sx, m_frame.height() * sy));
    }
    // Recorded outside an edit too, so that the next edit does not scale by a resize that came
    // before it.
    m_oldParentSize = newSize;
}

void BrushV2RichEditImpl::onShow(const QString&, const QRectF& frame, std::shared_ptr<BrushV2TextMarker> marker)
{
    QTextEdit* edit = getCurrentTextView();
    if (!edit) return;
    Brush2::BrushLog::d(kTag, "BrushView impl onShow (%f, %f, %f, %f)", frame.x(), frame.y(), frame.width(),
                        frame.height());
    m_editing = true;
    const double border = m_style->borderWidth;
    const double band = m_style->dragHeight;
    m_curTextMarker = marker;
    const QString text = marker ? marker->text : QString();
    const bool empty = text.isEmpty();
    m_widget->show();
    m_widget->raise();
    // The frame is widened by the border at both sides and by the band at the top. With both at 1,
    // a shape at (10, 10) sized 100 x 40 gets the container (9, 9, 102, 41).
    setTextContainerFrameConstraint(
        QRectF(frame.x() - border, frame.y() - band, frame.width() + 2 * border, frame.height() + band));
    m_widget->setPadding(marker ? marker->padding * marker->scale : 0);
    const bool hasRuns = marker && marker->styles && !marker->styles->empty();
    // Loading the text would otherwise emit textChanged and, with m_editing already true, let
    // textDidChange() resize the frame before the user has typed.
    QSignalBlocker block(edit);
    // Qt gives a new text the look at the old cursor: without this the last shape's look would
    // reach what no run covers here, and be read back into this shape when the edit ends.
    edit->setTextCursor(QTextCursor(edit->document()));
    edit->setCurrentCharFormat(QTextCharFormat());
    if (!hasRuns) {
        edit->setPlainText(text);
        return;
    }
    // A format needs a character to sit on, so an empty text borrows a space, which is removed
    // again after the loop.
    edit->setPlainText(empty ? QStringLiteral(" ") : text);
    // The count includes the closing paragraph separator: "abc" has 4 characters and length 3.
    const int length = static_cast<int>(edit->document()->characterCount()) - 1;
    QTextCharFormat typing;  // an empty text's run: what is typed next takes it
    for (const std::shared_ptr<BrushV2TextStyle>& run : *marker->styles) {
        if (!run) continue;
        run->family = QString::fromUtf8(kShownFamily);
        // Runs come from peers too: keep them inside the text.
        int from = empty ? 0 : static_cast<int>(std::clamp<int64_t>(run->start - 1, 0, length));
        // Runs count from 1 with the end included, cursor positions lie between characters. In
        // "abcd" the run 2 to 3 becomes 1 to 3 and covers "bc"; an end of 99 is cut to 4.
        int to = empty ? 1 : static_cast<int>(std::clamp<int64_t>(run->end, 0, length));
        // Drops reversed runs and those that start past the end, which the clamping leaves without
        // length.
        if (to <= from) continue;
        QTextCharFormat format;
        QFont font(familyOrFallback(run->family));
        // A run without a size takes that of the editor's current font.
        const double size = run->fontSize != 0 ? std::trunc(run->fontSize) : screenSize(edit->currentFont());
        if (size > 0) setScreenSize(font, size);
        // This must precede the weight, italic, strike-out and underline calls: setFont() writes
        // all font properties and would reset them.
        format.setFont(font);
        if (run->fontColor.isValid()) format.setForeground(run->fontColor);
        format.setFontWeight(run->isBold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run->isItalic);
        format.setFontStrikeOut(run->isStrikeThroud);
        if (run->isStrikeThroud)
            format.setProperty(kStrikeColorProperty, run->strikeThroudColor.isValid() ? run->strikeThroudColor
                                                                                   : QColor(Qt::black));
        format.setFontUnderline(run->isUnderline);
        // No background is stored as a transparent brush, which getTextViewAttribute() reads back
        // as off because its alpha is 0.
        format.setBackground(run->isBackgroud ? (run->backgroudColor.isValid() ? run->backgroudColor
                                                                             : QColor(Qt::black))
                                              : QColor(Qt::transparent));
        QTextCursor cursor(edit->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        // The format is replaced, not merged, so where runs overlap the later one wins.
        cursor.setCharFormat(format);
        if (empty) typing = format;
    }
    if (empty) {
        QTextCursor cursor(edit->document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // The space took the run's look away with it: a new text would be typed in the plain look
        // and end in it, losing the size, colour and style the text tool gave it.
        if (typing.isValid()) edit->setCurrentCharFormat(typing);
    }
}

void BrushV2RichEditImpl::onHide(const QString&)
{
    // Only the view is hidden. The text, frame and marker stay readable until the next onShow() or
    // destroy().
    if (m_widget) m_widget->hide();
    m_editing = false;
}

QRectF BrushV2RichEditImpl::getTextFrame()
{
    const double border = m_style->borderWidth;
    const double band = m_style->dragHeight;
    // Takes off what onShow() added: (9, 9, 102, 41) gives (10, 10, 100, 40) again. Growth from
    // typing and scaling from parent resizes are still included.
    return {m_frame.x() + border, m_frame.y() + band, m_frame.width() - 2 * border, m_frame.height() - band};
}

std::shared_ptr<BrushV2TextMarker> BrushV2RichEditImpl::getTextMarker()
{
    if (!m_curTextMarker) return nullptr;
    QTextEdit* edit = getCurrentTextView();
    // The marker given to onShow() is updated in place, so its scale and padding survive and
    // whoever shares it sees the new text. If onShow() got no marker, the answer is null.
    m_curTextMarker->text = edit ? edit->toPlainText() : QString();
    auto runs = getTextViewAttribute();
    m_curTextMarker->styles =
        runs.empty() ? nullptr : std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>(std::move(runs));
    return m_curTextMarker;
}

std::vector<std::shared_ptr<BrushV2TextStyle>> BrushV2RichEditImpl::getTextViewAttribute() const
{
    std::vector<std::shared_ptr<BrushV2TextStyle>> out;
    QTextEdit* edit = getCurrentTextView();
    if (!edit || edit->toPlainText().isEmpty()) return out;
    // A fragment is a stretch of equal format within one paragraph. The break between paragraphs
    // takes a position but belongs to no fragment, so "ab", a line break and "cd" give the runs 0
    // to 1 and 3 to 4.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            auto style = std::make_shared<BrushV2TextStyle>();
            style->start = fragment.position();
            style->end = fragment.position() + fragment.length() - 1;
            const QFont font = f.font();
            style->family = font.family();
            const double size = screenSize(font);
            style->fontSize = size > 0 ? size : 14;
            style->fontColor = f.foreground().style() != Qt::NoBrush ? f.foreground().color() : QColor(0, 0, 0, 255);
            const QString lower = style->family.toLower();
            // The family name counts as well as the weight: a family called "Foo-SemiBold" is
            // reported as bold even at normal weight.
            style->isBold = lower.contains("bold") || f.fontWeight() >= QFont::Bold;
            style->isItalic = lower.contains("italic") || f.fontItalic();
            style->isOverline = false;
            style->overlineColor = QColor(Qt::transparent);
            style->isUnderline = f.fontUnderline();
            // An underline without a colour of its own is reported in the text colour;
            // strike-through below follows the same rule.
            style->underlineColor = style->isUnderline
                                        ? (f.underlineColor().isValid() ? f.underlineColor() : style->fontColor)
                                        : QColor(Qt::transparent);
            style->isStrikeThroud = f.fontStrikeOut();
            const QColor strike = f.property(kStrikeColorProperty).value<QColor>();
            style->strikeThroudColor = style->isStrikeThroud ? (strike.isValid() ? strike : style->fontColor)
                                                             : QColor(Qt::transparent);
            const QColor background = f.background().style() != Qt::NoBrush ? f.background().color() : QColor();
            style->isBackgroud = background.isValid() && background.alpha() != 0;
            style->backgroudColor = style->isBackgroud ? background : QColor(Qt::transparent);
            out.push_back(std::move(style));
        }
    }
    return out;
}

void BrushV2RichEditImpl::textDidChange()
{
    QTextEdit* edit = getCurrentTextView();
    if (!edit || !m_editing) return;
    const double needed = edit->document()->documentLayout()->documentSize().height();
    const double have = edit->viewport()->height();
    // Typing only makes the frame taller: with 60 needed and 40 in view, a height of 66 becomes
    // 86. Deleting text does not shrink it.
    if (needed > have) {
        QRectF frame = m_frame;
        frame.setHeight(frame.height() + (needed - have));
        setTextContainerFrameConstraint(frame);
    }
}

void BrushV2RichEditImpl::applyOver(bool selected, bool evenWhenEmpty,
                                    const std::function<void(QTextCharFormat&)>& change)
{
    QTextEdit* edit = getCurrentTextView();
    if (!edit) return;
    QTextCursor cursor = edit->textCursor();
    // textCursor() returns a copy, so selecting the whole document here leaves the user's own
    // selection alone.
    if (!selected) cursor.select(QTextCursor::Document);
    if (!cursor.hasSelection() && !evenWhenEmpty) return;
    QTextCharFormat format;
    change(format);
    // Merging changes just the properties that the callback set; the rest of each character's look
    // stays. With no selection it changes the format that the cursor gives to newly typed text.
    cursor.mergeCharFormat(format);
    // The cursor goes back only in selection mode. In whole-text mode this would leave everything
    // selected on screen.
    if (selected) edit->setTextCursor(cursor);
}

void BrushV2RichEditImpl::setCurrentSelectedFontFamily(const QString& family)
{
    setCurrentSelectedFontName(family);
}

void BrushV2RichEditImpl::setCurrentSelectedFontName(const QString& name)
{
    QTextEdit* edit = getCurrentTextView();
    if (!edit || !edit->textCursor().hasSelection()) return;
    // A new QFont brings its own default size, so the current one is read first and set again. One
    // size is used for the whole selection, even if it held several.
    const double size = screenSize(edit->currentFont());
    applyOver(true, false, [&](QTextCharFormat& f) {
        QFont font(familyOrFallback(name));
        if (size > 0) setScreenSize(font, size);
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    });
}

void BrushV2RichEditImpl::setFontColor(const QColor& color, bool selected)
{
    applyOver(selected, false, [&](QTextCharFormat& f) { f.setForeground(color); });
}

void BrushV2RichEditImpl::setFontSize(double size, bool selected)
{
    if (size <= 0) return;
    applyOver(selected, false, [&](QTextCharFormat& f) {
        QFont font;
        setScreenSize(font, size);
        // Only the pixel size is marked as set in this font, so family, weight and slant are kept.
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    });
    QTextEdit* edit = getCurrentTextView();
    if (!edit || !m_widget) return;
    const QMargins m = m_widget->layout()->contentsMargins();
    QRectF frame = m_frame;
    // The height is fitted to the text and can shrink as well as grow: a 30 high document with
    // margins of 12 gives 54. This happens even if no character was changed.
    frame.setHeight(edit->document()->documentLayout()->documentSize().height() +
                    static_cast<float>(std::abs(m.top()) + std::abs(m.bottom())));
    setTextContainerFrameConstraint(frame);
}

void BrushV2RichEditImpl::setBold(bool bold, bool selected)
{
    // Bold is the setter that also acts without a selection, so it can be switched at the caret
    // for the text typed next.
    applyOver(selected, true, [&](QTextCharFormat& f) { f.setFontWeight(bold ? QFont::Bold : QFont::Normal); });
}

void BrushV2RichEditImpl::setItalic(bool italic, bool selected)
{
    applyOver(selected, false, [&](QTextCharFormat& f) { f.setFontItalic(italic); });
}

void BrushV2RichEditImpl::setUnderLine(bool on, const QColor& color, bool selected)
{
    applyOver(selected, false, [&](QTextCharFormat& f) {
        f.setFontUnderline(on);
        // The colour is written only when the line is switched on with a valid one; otherwise the
        // earlier colour stays in the format.
        if (on && color.isValid()) f.setUnderlineColor(color);
    });
}

void BrushV2RichEditImpl::setStrikeThroud(bool on, const QColor& color, bool selected)
{
    applyOver(selected, false, [&](QTextCharFormat& f) {
        f.setFontStrikeOut(on);
        // The colour goes into the overlay's own property, from which getTextViewAttribute() reads
        // it back.
        if (on && color.isValid()) f.setProperty(kStrikeColorProperty, color);
    });
}

void BrushV2RichEditImpl::setBackgroundColor(const QColor& color, bool selected)
{
    // A fully transparent colour acts as removal, since the run is then read back as having no
    // background.
    applyOver(selected, false, [&](QTextCharFormat& f) { f.setBackground(color); });
}
