/*
 * Builds the edit's appearance as a style sheet and runs a keyword drop-down beside the normal
 * typing. Setters for the look and each resize lead to polish(), which derives font, frame and
 * padding anew. setKeywords() rebuilds the list view and its model; after that text changes are
 * filtered by onSetCompleter(), and a choice comes back by click through onCompleteText() or by
 * Enter through keyPressEvent(), which also steers the open list.
 */
#include "ZUVLineEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>

using ZUVDpl::ZUVTheme;

class ZUVLineEditPrivate {
public:
    explicit ZUVLineEditPrivate(ZUVLineEdit* owner) : owner(owner) {}
    void polish();
    void updateListWord();

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVTheme::Color color = ZUVTheme::Brand;
    ZUVLineEdit* owner;
    bool focusSelectAll = true;
    ZUVTheme::Shape shape = ZUVTheme::Square;
    ZUVTheme::Border border = ZUVTheme::Whole;
    QStringList keywords;
    // popup and model are both null or both set; as children of the edit they are destroyed with
    // it.
    QListView* popup = nullptr;
    QStringListModel* model = nullptr;
};

void ZUVLineEditPrivate::polish()
{
    const ZUVTheme::SizeConfig config = ZUVTheme::sizeConfig(size, "ZUVLineEdit");
    const ZUVTheme::ColorShades c = ZUVTheme::color(color);
    const ZUVTheme::ColorShades n = ZUVTheme::color(ZUVTheme::Normal);
    QFont font = owner->font();
    if (config.font > 0)
        font.setPixelSize(config.font);
    owner->setFont(font);

    QStringList lines;
    QString focusRule;
    switch (border) {
    case ZUVTheme::Whole:
        lines << QString("border: 1px solid %1;").arg(c.neutral) << QString("background-color: %1;").arg(n.superLight);
        focusRule = QString("ZUVLineEdit:focus { border: 1px solid %1; }").arg(c.superDark);
        break;
    case ZUVTheme::Line:
        lines << "border: none;" << "background-color: transparent;"
              << QString("border-bottom: 1px solid %1;").arg(c.neutral);
        focusRule = QString("ZUVLineEdit:focus { border-bottom: 1px solid %1; }").arg(c.superDark);
        break;
    case ZUVTheme::None:
        lines << "border: none;" << QString("background-color: %1;").arg(n.superLight);
        break;
    }
    const int h = owner->height();
    if (shape == ZUVTheme::Round) {
        // A bottom line alone has no corners to round, so Line gets the padding but no radius. At
        // height 30, Round uses 30 / 2 = 15 and Square pads by 30 / 4 = 7.
        if (border != ZUVTheme::Line)
            lines << QString("border-radius: %1px;").arg(h / 2);
        lines << QString("padding-left: %1px;").arg(h / 2) << QString("padding-right: %1px;").arg(h / 2);
    } else if (shape == ZUVTheme::Square) {
        if (border != ZUVTheme::Line)
            lines << "border-radius: 3px;";
        lines << QString("padding-left: %1px;").arg(h / 4) << QString("padding-right: %1px;").arg(h / 4);
    }
    lines << QString("color: %1;").arg(c.superDark) << QString("selection-color: %1;").arg(n.superLight)
          << QString("selection-background-color: %1;").arg(c.dark);
    // Zero leaves the dimension as it is. Setting a fixed size already in force causes no new
    // resize, so the call from resizeEvent() does not loop.
    if (config.width != 0)
        owner->setFixedWidth(config.width);
    if (config.height != 0)
        owner->setFixedHeight(config.height);
    if (popup)
        focusRule += "\n" + QString("ZUVLineEdit>QListView { border: 1px solid %1; }").arg(c.superDark);
    lines.prepend("ZUVLineEdit {");
    lines << "}" << focusRule;
    owner->setStyleSheet(lines.join('\n'));
}

void ZUVLineEditPrivate::updateListWord()
{
    delete popup;
    delete model;
    popup = nullptr;
    model = nullptr;
    // Without keywords both pointers stay null, which turns off the completion code in the other
    // methods.
    if (keywords.isEmpty())
        return;
    popup = new QListView(owner);
    // As a tool tip window the list floats above other widgets without taking the keyboard focus
    // from the edit.
    popup->setWindowFlags(Qt::ToolTip);
    model = new QStringListModel(owner);
    QObject::connect(owner, &QLineEdit::editingFinished, popup, &QWidget::hide);
    QObject::connect(owner, &QLineEdit::textChanged, owner, &ZUVLineEdit::onSetCompleter);
    QObject::connect(popup, &QListView::clicked, owner, &ZUVLineEdit::onCompleteText);
}

ZUVLineEdit::ZUVLineEdit(QWidget* parent) : QLineEdit(parent), d(new ZUVLineEditPrivate(this)) {}
ZUVLineEdit::ZUVLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent), d(new ZUVLineEditPrivate(this))
{
}
ZUVLineEdit::~ZUVLineEdit() { delete d; }

// A theme step, not the geometry; it hides QWidget::size().
ZUVTheme::Size ZUVLineEdit::size() const { return d->size; }
void ZUVLineEdit::setSize(ZUVTheme::Size size) { d->size = size; d->polish(); }
QStringList ZUVLineEdit::keywords() const { return d->keywords; }
void ZUVLineEdit::setKeywords(const QStringList& keywords)
{
    // Re-wiring replaces the previous connection so one text change filters once.
    disconnect(this, &QLineEdit::textChanged, this, &ZUVLineEdit::onSetCompleter);
    d->keywords = keywords;
    d->updateListWord();
}
ZUVTheme::Color ZUVLineEdit::color() const { return d->color; }
void ZUVLineEdit::setColor(ZUVTheme::Color color) { d->color = color; d->polish(); }
ZUVTheme::Shape ZUVLineEdit::shape() const { return d->shape; }
void ZUVLineEdit::setShape(ZUVTheme::Shape shape) { d->shape = shape; d->polish(); }
ZUVTheme::Border ZUVLineEdit::border() const { return d->border; }
void ZUVLineEdit::setBorder(ZUVTheme::Border border) { d->border = border; d->polish(); }
bool ZUVLineEdit::isFocusSelectAll() const { return d->focusSelectAll; }
void ZUVLineEdit::setFocusSelectAll(bool on) { d->focusSelectAll = on; }
QWidget* ZUVLineEdit::popup() const { return d->popup; }

void ZUVLineEdit::onSetCompleter(const QString& text)
{
    if (!d->popup)
        return;
    if (text.isEmpty()) {
        d->popup->hide();
        return;
    }
    QStringList matches;
    for (const QString& word : std::as_const(d->keywords)) {
        // Matches anywhere in the word: "an" finds both "Anchor" and "Banana".
        if (word.contains(text, Qt::CaseInsensitive))
            matches << word;
    }
    // Replacing the list resets the model and with it the current row, so the arrow keys start
    // from the ends again.
    d->model->setStringList(matches);
    d->popup->setModel(d->model);
    if (matches.isEmpty()) {
        d->popup->hide();
        return;
    }
    // The list is a window of its own and needs screen coordinates; (0, height()) is just below
    // the edit's left edge.
    d->popup->move(mapToGlobal(QPoint(0, height())));
    d->popup->show();
    d->popup->setFixedSize(width(), 125);
}

void ZUVLineEdit::onCompleteText(const QModelIndex& index)
{
    // An invalid index has no model and clears the text.
    setText(index.model() ? index.data(Qt::DisplayRole).toString() : QString());
}

bool ZUVLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && d->popup && event->type() == QEvent::MouseButtonPress)
        d->popup->hide();
    return QLineEdit::eventFilter(watched, event);
}

void ZUVLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!d->popup || !d->popup->isVisible()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int n = d->model->rowCount();
    const int r = d->popup->currentIndex().isValid() ? d->popup->currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Returning without the base call keeps this Escape from an enclosing dialog, which could
        // otherwise close.
        d->popup->hide();
        return;
    case Qt::Key_Up:
        // With 3 rows, row 0 or no current row (-1) goes to 2, and row 2 goes to 1.
        d->popup->setCurrentIndex(d->model->index(r <= 0 ? n - 1 : r - 1, 0));
        return;
    case Qt::Key_Down:
        // With 3 rows, no current row goes to 0, and row 2 wraps to 0.
        d->popup->setCurrentIndex(d->model->index(r + 1 >= n ? 0 : r + 1, 0));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // setText() can bring the list back through textChanged, so the hide() after the switch
        // has to follow it.
        if (d->popup->currentIndex().isValid())
            setText(d->popup->currentIndex().data(Qt::DisplayRole).toString());
        break;
    default: break;
    }
    // A typed character then changes the text, and onSetCompleter() reopens the list if there are
    // matches; keys that change nothing leave it closed.
    d->popup->hide();
    QLineEdit::keyPressEvent(event);
}

void ZUVLineEdit::focusInEvent(QFocusEvent* event)
{
    emit focusIn();
    // Queued, because the mouse press that gave the focus is still to be handled and would place
    // the cursor, undoing the selection.
    if (d->focusSelectAll && event->reason() == Qt::MouseFocusReason)
        QMetaObject::invokeMethod(this, "selectAll", Qt::QueuedConnection);
    QLineEdit::focusInEvent(event);
}

void ZUVLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Sent before the base class emits any editingFinished(), the signal that hides the list.
    emit focusOut();
    QLineEdit::focusOutEvent(event);
}

void ZUVLineEdit::resizeEvent(QResizeEvent* event)
{
    d->polish();
    QWidget::resizeEvent(event);
}
