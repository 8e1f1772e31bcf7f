/*
 * Shows one chat message in a read-only text area sized to its text, then fades the window out.
 * New text is escaped, shortened and loaded as HTML; the document's change signal then sets the
 * area's width and wrapping, and the scroll bar's range signal sets the heights. The maximum width
 * must be set before the message, since both shortening and layout use it. When the timer fires
 * the fade runs, and its end closes the window and emits closed().
 */
#include "ChatMsgItem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ReloadStyleSheet.h"
#include "ToolWindowLook.h"

namespace {
// QFontMetrics measures tags as ordinary characters. The width of this empty pair is added to the
// limit in setMsg(), because tags take room in the measurement but not on screen.
const char* const kNameProbe = "<font color=#85B3B6></font>";

// Content from other participants is text: markup characters show as themselves, lines stay lines.
QString plainAsRichText(const QString& text)
{
    // Escaping comes first, or the inserted <br> tags would show as text. "\r\n" is replaced
    // before "\n", or its "\r" would be left behind.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}
}  // namespace

ChatMsgItem::ChatMsgItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatMsgItemClass"));
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setAcceptRichText(true);
    m_textEdit->setEnabled(false);
    m_textEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textEdit->setFocusPolicy(Qt::NoFocus);
    m_textEdit->setAcceptDrops(false);
    m_textEdit->setMouseTracking(true);
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_textEdit->setUndoRedoEnabled(false);
    m_textEdit->setInputMethodHints(Qt::ImhMultiLine | Qt::ImhNoEditMenu);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_textEdit->setFixedHeight(32);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    // Lines broken with <br> stay inside one block, so they do not count towards this limit.
    m_textEdit->document()->setMaximumBlockCount(3);
    m_layout->addWidget(m_textEdit);
    setWindowTitle(QApplication::translate("ChatMsgItemClass", "ChatMsgItem"));
    setFixedHeight(40);

    m_fadeTimer.setInterval(5000);
    connect(&m_fadeTimer, &QTimer::timeout, this, &ChatMsgItem::startFade);
    connect(m_textEdit->document(), &QTextDocument::contentsChanged, this, &ChatMsgItem::on_slot_textAreaChanged);
    // The bar is never shown, but its range still follows the document's height, which makes it
    // the signal to refit the heights.
    connect(m_textEdit->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatMsgItem::on_slot_rangeChanged);
}

ChatMsgItem::~ChatMsgItem() { m_fadeTimer.stop(); }

void ChatMsgItem::showOnlyTheText()
{
    m_shaped = true;
    m_textEdit->installEventFilter(this);
    shapeToText();
}

void ChatMsgItem::shapeToText()
{
    // The plate the style sheet gives the text area, in its colour (rgba(30, 32, 38, 200) made whole).
    QPointer<QTextEdit> area = m_textEdit;
    // The outline is read from the area whenever the function is called. The area is held weakly,
    // so a call after its destruction gives an empty path.
    makeToolTranslucentWindow(
        this,
        [area] {
            QPainterPath plate;
            if (area) plate.addRoundedRect(QRectF(area->geometry()), 4, 4);
            return plate;
        },
        QColor(30, 32, 38));
}

bool ChatMsgItem::eventFilter(QObject* watched, QEvent* event)
{
    // The area narrows to its text within the bubble's fixed width: the shape follows it.
    if (m_shaped && watched == m_textEdit && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        shapeToText();
    return QWidget::eventFilter(watched, event);
}

void ChatMsgItem::setMaxWidth(int width)
{
    m_maxWidth = width;
    setMaximumWidth(width);
}

// The animation deletes itself when it stops, which turns m_fade null; both states count as not
// fading.
bool ChatMsgItem::isFading() const { return m_fade && m_fade->state() == QAbstractAnimation::Running; }

QSize ChatMsgItem::textChrome() const
{
    // The style sheet's padding and border around the text, in effect once the area is polished.
    return m_textEdit->size() - m_textEdit->contentsRect().size();
}

void ChatMsgItem::setMsg(const QString& key, QString name, const QString& content)
{
    // Measured with the font and padding the style sheet gives, not the ones before it applies.
    ensurePolished();
    // An earlier long message may have left the area wrapping, and the new text must be laid out
    // on its natural lines first.
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    if (name.size() >= 10) {
        // A cut through a character written as a surrogate pair (an emoji) would show half of it.
        const int cut = name.at(9).isHighSurrogate() && name.size() > 10 && name.at(10).isLowSurrogate() ? 9 : 10;
        name = name.left(cut) + QStringLiteral("...");
    }
    // Escaped after the cut, so that an entity such as "&amp;" is not split.
    name = name.toHtmlEscaped();
    QString text = QStringLiteral("<font color=#3667FF>%1:</font> ").arg(name) + plainAsRichText(content);
    // A bubble given a new text gets its full 5 s again.
    if (m_fadeTimer.isActive()) m_fadeTimer.stop();
    m_msgId = key;

    const QFontMetrics fm(m_textEdit->font());
    const QRect whole = fm.boundingRect(text);
    const QRect probe = fm.boundingRect(QString::fromLatin1(kNameProbe));
    qInfo() << "setMsg" << ",size:" << whole << ",name:" << probe;
    // With a maximum width of 300 and a probe 180 wide, text from 900 is passed on for eliding at
    // 900 + 180 - 48 = 1032, so one 950 wide comes back unchanged.
    if (whole.width() >= 3 * m_maxWidth)
        text = fm.elidedText(text, Qt::ElideRight, 3 * m_maxWidth + probe.width() - 48);
    qInfo() << "setMsg" << ",text:" << text.size() << "characters";
    m_textEdit->clear();
    // This emits contentsChanged at once, so on_slot_textAreaChanged() has set the area's width
    // before the call returns.
    m_textEdit->setHtml(text);
    if (!m_fadeTimer.isActive()) m_fadeTimer.start();
}

void ChatMsgItem::on_slot_textAreaChanged()
{
    // sender() is null outside a signal delivery, so calling this slot directly does nothing.
    auto* doc = qobject_cast<QTextDocument*>(sender());
    QTextEdit* area = doc ? m_textEdit : nullptr;
    if (!doc || !area || area->document() != doc) return;
    doc->adjustSize();
    const int w = int(doc->size().width() + 10);
    const int h = int(doc->size().height() + 20);
    // The text's area spread over the bubble's width estimates the height it needs. In a bubble
    // 300 wide and 40 high, a document of 180 x 20 gives 190 * 40 / 300 = 25 and may stay on one
    // line; one of 500 x 20 gives 68 and wraps.
    const int estimate = width() > 0 ? w * h / width() : h;
    qInfo() << "on_slot_textAreaChanged" << "doc size:" << doc->size() << ",area:" << estimate;
    qInfo() << "on_slot_textAreaChanged" << "item size:" << size() << ",new height:" << estimate << ",MaxWidth"
            << m_maxWidth;
    // Whole inside the bubble's margins and the area's own padding: a text the area clips loses its
    // end without an ellipsis.
    const QMargins margins = m_layout->contentsMargins();
    const int room = m_maxWidth - margins.left() - margins.right();
    const int oneLine = int(doc->size().width()) + qMax(10, textChrome().width());
    // The estimate alone is not enough: at 300 x 40, a document 290 wide gives exactly 40 and
    // passes, yet needs at least 300 where the margins leave 296, so it wraps.
    if (estimate <= height() && room >= oneLine) {
        area->setFixedWidth(oneLine);
        qInfo() << "on_slot_textAreaChanged" << "editor setFixedWidth:" << oneLine;
    } else {
        area->setFixedWidth(room);
        area->setLineWrapMode(QTextEdit::WidgetWidth);
        // Long words and links break too; with the scroll bars off, their end could not be
        // reached.
        area->setWordWrapMode(QTextOption::WrapAnywhere);
        qInfo() << "on_slot_textAreaChanged" << "editor setFixedWidth, line count:" << doc->lineCount();
    }
}

void ChatMsgItem::on_slot_rangeChanged(int, int)
{
    // Taken from the document and not from the range, so a repeated signal caused by the new
    // height finds the same value and settles. Text 20 high with 6 of padding gives the minimum 32
    // and a bubble of 40; 54 with 16 gives 70 and 78.
    const int h = qMax(int(m_textEdit->document()->size().height()) + textChrome().height(), m_minTextHeight);
    m_textEdit->setFixedHeight(h);
    setFixedHeight(h + 8);
}

void ChatMsgItem::startFade()
{
    // The timer repeats, so it is stopped here or it would fire again every 5 s.
    m_fadeTimer.stop();
    if (isFading()) return;
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(1000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The overlay answers closed() with deleteLater(), so the bubble still exists when this
    // handler returns.
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        close();
        emit closed();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
