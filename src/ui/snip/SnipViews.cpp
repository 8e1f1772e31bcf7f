/*
 * Draws the snip panel and the widgets on it, and passes tool presses on. SnipView::setDrawing
 * stores the one rectangle from which the picture, handles, bar, tip and annotation layer take
 * their places, each time cut to the view. A press travels from ImageButton's signal through
 * ToolContainer::onToolClick to the toolClick callback. The views only read the selection through
 * a plain pointer, so it must outlive them. setupTool has to run before setupDrawPath, which
 * stacks its layer under the bar.
 */
#include "SnipViews.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QtDebug>

namespace {

constexpr int kBORDER_LINE_COLOR = 0x1191FE;
constexpr double kBORDER_LINE_WIDTH = 2.0;

// The tag is what a press reports, and the order of the table sets the place on the bar. Tags from
// 2 up can stay chosen; 0 and 1 have a single look.
struct ToolFace {
    int tag;
    const char* name;  // without the state suffix
};
// Left to right on the bar.
constexpr ToolFace kTools[] = {{2, "rect"}, {3, "ellipse"}, {4, "arrow"}, {5, "pen"},
                               {6, "text"}, {0, "cross"},   {1, "tick"}};

}  // namespace

ImageButton::ImageButton(int tag, QWidget* parent) : QLabel(parent), m_tag(tag)
{
    // The flag is already false; the call is needed to load the first image.
    setChosen(false);
}

// Tag 2 chosen gives "ScreenCapture_toolbar_rect_effect"; tag 1 gives
// "ScreenCapture_toolbar_tick_normal" whether chosen or not. A tag outside the table gives a null
// string.
QString ImageButton::imageName(int tag, bool chosen)
{
    for (const ToolFace& f : kTools) {
        if (f.tag != tag) continue;
        const QString suffix =
            tag < 2 ? QStringLiteral("normal") : chosen ? QStringLiteral("effect") : QStringLiteral("ineffect");
        return QStringLiteral("ScreenCapture_toolbar_%1_%2").arg(QLatin1String(f.name), suffix);
    }
    return {};
}

void ImageButton::setChosen(bool chosen)
{
    m_chosen = chosen;
    // Loaded from its file each time, so a replaced image shows at the next choice.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/screencapture/") +
                         imageName(m_tag, chosen) + QStringLiteral(".tiff");
    QPixmap pixmap;
    if (QFileInfo::exists(path)) pixmap.load(path);
    // Set even when nothing was loaded: paintEvent takes a null pixmap as the sign to draw the
    // face itself.
    setPixmap(pixmap);
    update();
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from travelling on to the bar and the view under it.
    event->accept();
    emit pressed(m_tag);
}

void ImageButton::paintEvent(QPaintEvent* event)
{
    if (!pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Our own faces when the bundle has no images.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_chosen ? SnipUtil::colorFromInt(kBORDER_LINE_COLOR) : QColor(40, 40, 40);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // On a button of 28 x 26 this leaves a square of 14 x 14 for the face.
    const QRectF r = QRectF(rect()).adjusted(7, 6, -7, -6);
    switch (m_tag) {
        case 2:
            p.drawRect(r);
            break;
        case 3:
            p.drawEllipse(r);
            break;
        case 4:
            p.setBrush(ink);
            p.drawPolygon(SnipUtil::arrowPath(r.bottomLeft(), r.topRight()));
            break;
        case 5:
            p.drawPolyline(QPolygonF{r.bottomLeft(), QPointF(r.center().x(), r.top()),
                                     QPointF(r.center().x(), r.bottom()), r.topRight()});
            break;
        case 6:
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            break;
        case 0:
            p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
            break;
        case 1:
            p.setPen(QPen(QColor(30, 160, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()), QPointF(r.center().x() - 2, r.bottom()),
                                     r.topRight()});
            break;
    }
}

ToolContainer::ToolContainer(QWidget* parent) : QWidget(parent)
{
    for (const ToolFace& f : kTools) {
        auto* b = new ImageButton(f.tag, this);
        connect(b, &ImageButton::pressed, this, [this](int tag) { onToolClick(tag); });
        m_tools.append(b);
    }
    resize(int(SnipUtil::kToolbarWidth), int(SnipUtil::kToolbarHeight));
}

ImageButton* ToolContainer::button(int tag) const
{
    for (ImageButton* b : m_tools)
        if (b->tag() == tag) return b;
    return nullptr;
}

void ToolContainer::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ToolContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Seven buttons of 28 with gaps of 7 start at 10 and end at 10 + 35 * 6 + 28 = 248, which
    // leaves 10 free on the right of the 258.
    for (int i = 0; i < m_tools.size(); ++i) m_tools[i]->setGeometry(10 + 35 * i, 0, 28, 26);
}

void ToolContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    p.fillPath(path, QColor(255, 255, 255, int(0.3 * 255)));
}

void ToolContainer::onToolClick(int tag)
{
    // The faces change before the callback runs. A press on 0 or 1 matches no tool, so it clears
    // the choice.
    for (ImageButton* b : m_tools)
        if (b->tag() >= 2) b->setChosen(b->tag() == tag);
    if (toolClick) toolClick(tag);
}

SimpleLabelView::SimpleLabelView(QWidget* parent) : QWidget(parent)
{
    // The tip lies near the pointer; without this it would take mouse events meant for the view
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SimpleLabelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, QColor(0, 0, 0, int(0.8 * 255)));
    if (text.isEmpty()) return;
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text);
}

AutoHeightTextView::AutoHeightTextView(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: red; border: 1px solid red; }"));
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    document()->setDocumentMargin(0);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // The 2 makes room for the 1 pixel border above and below, so text 34 high gives a field
        // of 36. The width stays as it was set, and the text wraps in it.
        const int h = std::max(24, int(document()->size().height()) + 2);
        if (h != height()) resize(width(), h);
    });
}

void DrawPath::drawShape(QPainter& painter, const SnipSelection::Annotation& a, const QRectF& display)
{
    // Cases that draw nothing leave by break, not return, so that the restore at the end is
    // reached and the caller's painter state comes back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF s = SnipUtil::toPanel(a.begin, display), e = SnipUtil::toPanel(a.end, display);
    switch (a.type) {
        case SnipSelection::Rectangle:
        case SnipSelection::Ellipse: {
            const QRectF r = SnipUtil::uniformRect(QRectF(s, QSizeF(e.x() - s.x(), e.y() - s.y())));
            if (!SnipUtil::drawsBox(r)) break;
            if (a.type == SnipSelection::Rectangle)
                painter.drawRect(r);
            else
                painter.drawEllipse(r);
            break;
        }
        case SnipSelection::Arrow:
            if (!SnipUtil::drawsArrow(s, e)) break;
            painter.setBrush(Qt::red);
            painter.drawPolygon(SnipUtil::arrowPath(s, e));
            break;
        case SnipSelection::Pen: {
            // first() below needs at least one point.
            if (a.points.isEmpty()) break;
            QPainterPath path(SnipUtil::toPanel(a.points.first(), display));
            for (qsizetype i = 1; i < a.points.size(); ++i) path.lineTo(SnipUtil::toPanel(a.points[i], display));
            painter.drawPath(path);
            break;
        }
        case SnipSelection::Text: {
            if (a.text.isEmpty()) break;
            const QRectF r =
                SnipUtil::uniformRect(QRectF(s, QSizeF(e.x() - s.x(), e.y() - s.y()))).translated(5, -1);
            QFont f = painter.font();
            // The same pixel size as in AutoHeightTextView, so drawn text is as large as it was in
            // the field.
            f.setPixelSize(14);
            painter.setFont(f);
            painter.setPen(Qt::red);
            painter.drawText(r, Qt::TextWordWrap, a.text);
            break;
        }
        default:
            break;
    }
    painter.restore();
}

DrawPathView::DrawPathView(const SnipSelection* selection, const QRectF& display, QWidget* parent)
    : QWidget(parent), m_selection(selection), m_display(display)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DrawPathView::paintEvent(QPaintEvent*)
{
    if (m_selection->state() != SnipSelection::Annotating) return;
    QPainter p(this);
    // Clipped before the translation, while rect() still means this layer. With the layer at (100,
    // 50), an annotation point at (120, 60) in the panel is then painted at (20, 10).
    p.setClipRect(rect());
    // Annotations are in panel coordinates; this layer starts at the selection.
    p.translate(-pos());
    for (const SnipSelection::Annotation& a : m_selection->annotations()) DrawPath::drawShape(p, a, m_display);
    if (m_selection->current()) DrawPath::drawShape(p, *m_selection->current(), m_display);
}

SnipView::SnipView(const SnipSelection* selection, const QRectF& display, QWidget* parent)
    : QWidget(parent), m_selection(selection), m_display(display)
{
    // Without tracking, Qt reports mouse moves only while a button is held.
    setMouseTracking(true);
}

void SnipView::setPictures(const QImage& origin, const QImage& dark)
{
    m_origin = origin;
    m_dark = dark;
    update();
}

void SnipView::setDrawing(bool showImage, const QRectF& drawingRect)
{
    m_showImage = showImage;
    m_drawingRect = drawingRect;
    update();
}

// dragPointCenter expects y upwards, so y is negated on the way in and out: for (10, 20, 100, 50)
// the flipped y is -70, index 0 gives -70 + 50 = -20, and the centre comes back as 20, the top
// edge. An index outside 0 to 7 gives the square around the origin.
QRectF SnipView::pointRect(int index, const QRectF& r)
{
    // Handle centres in panel orientation: "top" is the smaller y here.
    const QRectF global(r.x(), -r.y() - r.height(), r.width(), r.height());
    QPointF c = SnipUtil::dragPointCenter(index, global);
    c.setY(-c.y());
    if (index < 0 || index > 7) c = QPointF(0, 0);
    return QRectF(c.x() - SnipUtil::kDRAG_POINT_LEN, c.y() - SnipUtil::kDRAG_POINT_LEN,
                  2 * SnipUtil::kDRAG_POINT_LEN, 2 * SnipUtil::kDRAG_POINT_LEN);
}

void SnipView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_dark.isNull()) p.drawImage(rect(), m_dark);
    if (!m_showImage || m_origin.isNull()) return;
    const QRectF r = m_drawingRect.intersected(QRectF(rect()));
    const double ratio = m_origin.devicePixelRatio();
    // The source rectangle counts image pixels, the target widget units: at a ratio of 2, (100,
    // 50) sized 200 x 100 is read from (200, 100) sized 400 x 200.
    p.drawImage(r, m_origin, QRectF(r.topLeft() * ratio, r.size() * ratio));
    p.setPen(QPen(SnipUtil::colorFromInt(kBORDER_LINE_COLOR), kBORDER_LINE_WIDTH));
    p.drawRect(r);
    if (m_selection->state() == SnipSelection::Selected) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < SnipUtil::kDRAG_POINT_NUM; ++i) p.drawEllipse(pointRect(i, r));
    }
    // A bar that is showing follows the selection on each repaint; a hidden one is not brought
    // back.
    if (m_toolContainer && !m_toolContainer->isHidden()) showToolkit();
}

void SnipView::setupTool()
{
    if (m_toolContainer) return;
    m_toolContainer = new ToolContainer(this);
    // Hidden explicitly, since a child made before its parent is shown would otherwise appear
    // along with it.
    hideToolkit();
    m_tipView = new SimpleLabelView(this);
    hideTip();
}

// The layer takes the rectangle stored at the first call; later calls return at once, and
// setDrawing does not move it. toAlignedRect rounds outwards, so a selection with fractional edges
// is fully covered.
void SnipView::setupDrawPath()
{
    if (m_pathView) return;
    qInfo() << "setupDrawPath";
    m_pathView = new DrawPathView(m_selection, m_display, this);
    m_pathView->setGeometry(m_drawingRect.intersected(QRectF(rect())).toAlignedRect());
    m_pathView->show();
    // Text fields and the bar stay above the drawing.
    m_pathView->stackUnder(m_toolContainer);
}

void SnipView::showToolkit()
{
    if (!m_toolContainer) return;
    const QRectF r = m_drawingRect.intersected(QRectF(rect()));
    // The bar sits below the selection: in panel coordinates below is the larger y.
    const QRectF global(r.x(), height() - r.y() - r.height(), r.width(), r.height());
    // toolbarFrame counts y upwards, so the result is flipped back. In a view 800 high, a
    // selection (100, 200, 400, 300) has its flipped y at 300, the bar goes to 272, and its panel
    // top is 800 - 272 - 26 = 502, 2 below the selection's end at 500.
    const QRectF bar = SnipUtil::toolbarFrame(global);
    const QRect frame = QRectF(bar.x(), height() - bar.y() - bar.height(), bar.width(), bar.height()).toRect();
    if (m_toolContainer->geometry() != frame) m_toolContainer->setGeometry(frame);
    m_toolContainer->show();
    m_toolContainer->raise();
}

void SnipView::hideToolkit()
{
    if (m_toolContainer) m_toolContainer->hide();
}

void SnipView::showTip(QPointF desktopMouse)
{
    if (!m_tipView) return;
    const QRectF panel(0, 0, width(), height());
    const QPointF m(desktopMouse.x() - mapToGlobal(QPoint(0, 0)).x(),
                    height() - (desktopMouse.y() - mapToGlobal(QPoint(0, 0)).y()));
    // The tip sits above the pointer, or below it near the top: in a view 800 high, a mouse 10
    // from the top has y = 790, tipOrigin lowers it to 764, and the tip's top lands at 11.
    const QPointF o = SnipUtil::tipOrigin(m, panel);
    m_tipView->text = SnipUtil::tipText(m_drawingRect.intersected(QRectF(rect())));
    m_tipView->setGeometry(QRectF(o.x(), height() - o.y() - 25, 100, 25).toRect());
    m_tipView->show();
    m_tipView->raise();
    // text is a plain member, so changing it alone causes no repaint.
    m_tipView->update();
}

void SnipView::hideTip()
{
    if (m_tipView) m_tipView->hide();
}
