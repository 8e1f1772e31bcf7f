/*
 * Keeps the move and resize choices as bits of one 16-bit word, and one WidgetData record per
 * attached window, looked up by window pointer. activateOn() creates the record and installs the
 * event filter; removeFrom(), the window's destruction or the helper's own destructor ends it. The
 * two rubber-band setters also update the records, since a record holds a band only while one of
 * those switches is on. Border width and title height are shared by all helpers in the process.
 */
#include "FramelessHelper.h"

#include <QRubberBand>
#include <QWidget>

namespace {
// These are bit positions, not masks: KeepRatio = 4 stands for the bit 0x10. Renumbering them
// changes what switches() returns and what the default word in FramelessHelperPrivate means.
enum Switch {
    Movable = 0,
    Resizable = 1,
    RubberOnResize = 2,
    RubberOnMove = 3,
    KeepRatio = 4,
    TopEdge = 5,
    LeftEdge = 6,
    RightEdge = 7,
    TopLeftCorner = 8,
    TopRightCorner = 9,
    OutsideScreen = 10,
};

// Neither this nor the title height can become zero, because their setters ignore a zero.
unsigned g_borderWidth = 8;
unsigned g_titleHeight = 30;
} // namespace

// One attached window: its original flags and, while wanted, a hidden rubber band.
class WidgetData : public QObject {
public:
    // The flags are recorded at attach time so that the destructor can compare and restore them.
    // Mouse tracking and hover make Qt report pointer movement with no button pressed.
    explicit WidgetData(QWidget* window) : m_window(window), m_flags(window->windowFlags())
    {
        window->setAttribute(Qt::WA_MouseTracking, true);
        window->setAttribute(Qt::WA_Hover, true);
    }
    ~WidgetData() override
    {
        if (m_window) {
            m_window->setAttribute(Qt::WA_MouseTracking, false);
            // setWindowFlags() hides a visible window, so it is called only when the flags really
            // differ.
            if (m_window->windowFlags() != m_flags)
                m_window->setWindowFlags(m_flags);
            m_window->setAttribute(Qt::WA_Hover, false);
        }
    }
    // Asking again for a band that exists keeps the same object. Once unwanted it is destroyed, so
    // a pointer from rubberBandOf() must not be kept across a switch change.
    void updateRubberBand(bool wanted)
    {
        if (wanted && !m_rubberBand) {
            m_rubberBand = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
            m_rubberBand->hide();
        } else if (!wanted) {
            m_rubberBand.reset();
        }
    }
    QRubberBand* rubberBand() const { return m_rubberBand.get(); }
    // For a window already being destroyed: with the pointer cleared, the destructor no longer
    // calls into it.
    void forgetWindow() { m_window = nullptr; }

private:
    QWidget* m_window;
    Qt::WindowFlags m_flags;
    std::unique_ptr<QRubberBand> m_rubberBand;
};

class FramelessHelperPrivate {
public:
    // Owns its records through raw pointers: code that removes an entry must also delete the
    // value.
    QHash<QWidget*, WidgetData*> windows;
    // 0x07E3 has bits 0, 1 and 5 to 10 set: moving, resizing, the edges, the corners and leaving
    // the screen start on, while both rubber bands (2 and 3) and the fixed ratio (4) start off.
    quint16 switches = 0x07E3;
    unsigned ratioWidth = 16;
    unsigned ratioHeight = 9;
    // Stays -1 until setFullScreen() is first called, then holds 0 or 1, so "not set" can be told
    // from "off".
    int fullScreen = -1;
};

FramelessHelper::FramelessHelper(QObject* parent) : QObject(parent), d(std::make_unique<FramelessHelperPrivate>()) {}

FramelessHelper::~FramelessHelper()
{
    // The keys are still live windows here, because a destroyed window has already removed its own
    // entry through the connection made in activateOn().
    for (auto it = d->windows.begin(); it != d->windows.end(); ++it) {
        it.key()->removeEventFilter(this);
        delete it.value();
    }
    d->windows.clear();
}

void FramelessHelper::activateOn(QWidget* window)
{
    // Attaching twice must stop here, or insert() would replace the first record without deleting
    // it.
    if (!window || d->windows.contains(window))
        return;
    auto* data = new WidgetData(window);
    // A window attached after a rubber-band switch was turned on gets its band here, as
    // updateRubberBands() reaches only the windows attached at that moment.
    data->updateRubberBand(rubberBandOnMove() || rubberBandOnResize());
    d->windows.insert(window, data);
    window->installEventFilter(this);
    // A window destroyed before the helper must not leave a dangling entry.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (WidgetData* gone = d->windows.take(window)) {
            gone->forgetWindow();
            delete gone;
        }
    });
}

void FramelessHelper::removeFrom(QWidget* window)
{
    // take() finds and removes the entry in one step and gives null for a window that is not
    // attached, so a repeated call does nothing.
    WidgetData* data = d->windows.take(window);
    if (!data)
        return;
    window->removeEventFilter(this);
    disconnect(window, &QObject::destroyed, this, nullptr);
    delete data;
}

bool FramelessHelper::isActivatedOn(QWidget* window) const { return d->windows.contains(window); }

QRubberBand* FramelessHelper::rubberBandOf(QWidget* window) const
{
    WidgetData* data = d->windows.value(window);
    return data ? data->rubberBand() : nullptr;
}

// Returning false lets each event go on to the window.
bool FramelessHelper::eventFilter(QObject*, QEvent*) { return false; }

// Changes one bit and leaves the rest: turning on bit 2 makes 0x07E3 into 0x07E7. The arithmetic
// is done in unsigned int, hence the casts back to 16 bits.
void FramelessHelper::setSwitch(int bit, bool on)
{
    if (on)
        d->switches = static_cast<quint16>(d->switches | (1u << bit));
    else
        d->switches = static_cast<quint16>(d->switches & ~(1u << bit));
}

void FramelessHelper::updateRubberBands()
{
    // Both switches share one band per window, so turning one off keeps the band while the other
    // is still on.
    const bool wanted = rubberBandOnMove() || rubberBandOnResize();
    for (WidgetData* data : std::as_const(d->windows))
        data->updateRubberBand(wanted);
}

void FramelessHelper::setWidgetMovable(bool on) { setSwitch(Movable, on); }
bool FramelessHelper::widgetMovable() const { return d->switches & (1u << Movable); }
void FramelessHelper::setWidgetResizable(bool on) { setSwitch(Resizable, on); }
bool FramelessHelper::widgetResizable() const { return d->switches & (1u << Resizable); }
void FramelessHelper::setRubberBandOnResize(bool on)
{
    setSwitch(RubberOnResize, on);
    updateRubberBands();
}
bool FramelessHelper::rubberBandOnResize() const { return d->switches & (1u << RubberOnResize); }
void FramelessHelper::setRubberBandOnMove(bool on)
{
    setSwitch(RubberOnMove, on);
    updateRubberBands();
}
bool FramelessHelper::rubberBandOnMove() const { return d->switches & (1u << RubberOnMove); }
void FramelessHelper::setRatioOnResize(bool on) { setSwitch(KeepRatio, on); }
bool FramelessHelper::ratioOnResize() const { return d->switches & (1u << KeepRatio); }
void FramelessHelper::setResizableOnTopEdge(bool on) { setSwitch(TopEdge, on); }
void FramelessHelper::setResizableOnLeftEdge(bool on) { setSwitch(LeftEdge, on); }
void FramelessHelper::setResizableOnRightEdge(bool on) { setSwitch(RightEdge, on); }
void FramelessHelper::setResizableOnTopLeftEdge(bool on) { setSwitch(TopLeftCorner, on); }
void FramelessHelper::setResizableOnTopRightEdge(bool on) { setSwitch(TopRightCorner, on); }
void FramelessHelper::setWidgetCanMoveOutsideScreen(bool on) { setSwitch(OutsideScreen, on); }
quint16 FramelessHelper::switches() const { return d->switches; }

void FramelessHelper::setRatio(unsigned width, unsigned height)
{
    d->ratioWidth = width;
    d->ratioHeight = height;
}
unsigned FramelessHelper::ratioWidth() const { return d->ratioWidth; }
unsigned FramelessHelper::ratioHeight() const { return d->ratioHeight; }
void FramelessHelper::setFullScreen(bool on) { d->fullScreen = on ? 1 : 0; }
int FramelessHelper::fullScreen() const { return d->fullScreen; }

void FramelessHelper::setBorderWidth(unsigned width)
{
    if (width)
        g_borderWidth = width;
}
unsigned FramelessHelper::borderWidth() { return g_borderWidth; }
void FramelessHelper::setTitleHeight(unsigned height)
{
    if (height)
        g_titleHeight = height;
}
unsigned FramelessHelper::titleHeight() { return g_titleHeight; }

void FramelessHelper::hideRubberWidget()
{
    // Bands are hidden, not destroyed, as their lifetime follows the switches; the null test
    // covers windows that have none.
    for (WidgetData* data : std::as_const(d->windows)) {
        if (data->rubberBand() && data->rubberBand()->isVisible())
            data->rubberBand()->hide();
    }
}
