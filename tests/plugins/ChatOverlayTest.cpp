// The chat overlay plug-in loaded from ClassPlugIns, its bars on a real X display: message batches,
// bubbles, names and content, mute, sending, the length tip and the bar's widths.

#include <IToolPlugin.h>

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>

#include <xcb/xcb.h>

#include "WindowManagerCaughtUp.h"

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

IToolPlugin* overlayTool()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/libTalkLayerTool.so");
    QObject* root = loader.instance();
    if (!root || root->metaObject()->className() != QByteArray("TalkLayerTool")) return nullptr;
    return static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID));
}

QJsonObject message(const QString& time, const QString& name, const QString& content)
{
    return QJsonObject{{"id", "m" + time}, {"type", "text"}, {"content", content}, {"time", time},
                       {"sender", QJsonObject{{"uid", "u"}, {"name", name}, {"thirdPartyUid", ""}}}};
}

QJsonObject batch(const QJsonArray& messages) { return QJsonObject{{"messages", messages}}; }

// The bubbles alive: top-level windows of their class (one bar at a time has any).
QList<QWidget*> bubblesOf(QWidget*)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->metaObject()->className() == QByteArray("ChatMsgItem")) out << w;
    return out;
}

QString shownText(QWidget* bubble) { return bubble->findChild<QTextEdit*>("textEdit")->toPlainText(); }

struct Overlay : ::testing::Test {
    IToolPlugin* tool = overlayTool();
    QPointer<QWidget> bar;
    Overlay()
    {
        if (tool) bar = tool->createWidget(QSize(0, 0), true);
    }
    ~Overlay() override
    {
        delete bar;
        QCoreApplication::processEvents();
    }
    QLineEdit* input() { return bar->findChild<QLineEdit*>("lineEdit"); }
    QToolButton* send() { return bar->findChild<QToolButton*>("toolButtonSend"); }
    // Shown, and placed by the window manager: the bubbles go where the bar stands.
    void showBar()
    {
        bar->move(200, 600);
        bar->show();
        ASSERT_TRUE(waitFor([&] { return bar->windowHandle()->isExposed(); }));
        ASSERT_TRUE(zuv::test::windowManagerCaughtUp());
    }
};

TEST_F(Overlay, ABatchMakesAtMostSixBubblesKeyedByTime)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    QJsonArray seven;
    for (int i = 1; i <= 7; ++i) seven.append(message(QString::number(i), "Ann", QString("text %1").arg(i)));
    tool->recvData(bar, batch(seven));
    QList<QWidget*> bubbles = bubblesOf(bar);
    ASSERT_EQ(bubbles.size(), 6) << "the first was deleted when the seventh came";
    QStringList texts;
    for (QWidget* b : bubbles) texts << shownText(b);
    EXPECT_FALSE(texts.contains("Ann: text 1"));
    EXPECT_TRUE(texts.contains("Ann: text 7"));
    const int width = bubbles[0]->width();
    EXPECT_EQ(width, bar->screen() ? int(bar->screen()->logicalDotsPerInch()) * 340 / 96 - 20 : 320);

    // The same time replaces the text of its bubble; an element that is no object is skipped.
    tool->recvData(bar, batch(QJsonArray{message("7", "Bob", "again"), 5, QJsonObject()}));
    bubbles = bubblesOf(bar);
    ASSERT_EQ(bubbles.size(), 6);
    texts.clear();
    for (QWidget* b : bubbles) texts << shownText(b);
    EXPECT_TRUE(texts.contains("Bob: again"));
    EXPECT_FALSE(texts.contains("Ann: text 7"));

    // The stacking step shows them above the bar, newest lowest, 8 pixels apart.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* b : bubblesOf(bar))
            if (!b->isVisible()) return false;
        return true;
    }));
    QWidget* lowest = nullptr;
    for (QWidget* b : bubblesOf(bar))
        if (shownText(b) == "Bob: again") lowest = b;
    ASSERT_TRUE(lowest);
    // The bubbles follow the bar's place at each second's step.
    waitFor([&] { return lowest->geometry().bottom() + 1 + 8 == bar->mapToGlobal(QPoint(0, 0)).y(); });
    EXPECT_EQ(lowest->geometry().bottom() + 1 + 8, bar->mapToGlobal(QPoint(0, 0)).y());

    // Each fades 5 s after its last text, for 1 s, and goes.
    EXPECT_TRUE(waitFor([&] { return bubblesOf(bar).isEmpty(); }, 30000));
}

TEST_F(Overlay, NamesAreCutAndNothingIsRenderedAsMarkup)
{
    ASSERT_TRUE(tool && bar);
    struct Case {
        const char* name;
        const char* content;
        const char* shown;
    };
    const Case cases[] = {
        {"Ninechars", "hi", "Ninechars: hi"},
        {"Tencharsxx", "hi", "Tencharsxx...: hi"},
        {"Fifteencharsxxx", "hi", "Fifteencha...: hi"},
        {"<b>Ann</b>", "x", "<b>Ann</b>...: x"},
        // An emoji across the cut is kept out whole, never halved.
        {"Ninechars\xF0\x9F\x98\x80z", "hi", "Ninechars...: hi"},
        {"Eightchr\xF0\x9F\x98\x80z", "hi", "Eightchr\xF0\x9F\x98\x80...: hi"},
        {"Eve", "<b>bold</b> <img src='/etc/x.png'>", "Eve: <b>bold</b> <img src='/etc/x.png'>"},
        {"Eve", "one\ntwo", "Eve: one\ntwo"},
    };
    int time = 0;
    for (const Case& c : cases) {
        tool->recvData(bar, batch(QJsonArray{message(QString::number(++time), c.name, c.content)}));
        QStringList texts;
        for (QWidget* b : bubblesOf(bar)) texts << shownText(b);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << c.name << " / " << texts.join(" | ").toStdString();
    }
    // Markup of a content never reaches the rich text: no picture was asked for.
    for (QWidget* b : bubblesOf(bar)) EXPECT_FALSE(b->findChild<QTextEdit*>("textEdit")->toHtml().contains("<img"));
}

TEST_F(Overlay, ShortTextsStayOnOneLineLongOnesWrap)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    tool->recvData(bar, batch(QJsonArray{message("s", "Ann", "ok"), message("l", "Ann", QString(300, 'w'))}));
    QWidget *shortOne = nullptr, *longOne = nullptr;
    for (QWidget* b : bubblesOf(bar)) (shownText(b).size() < 20 ? shortOne : longOne) = b;
    ASSERT_TRUE(shortOne && longOne);
    auto* shortArea = shortOne->findChild<QTextEdit*>("textEdit");
    auto* longArea = longOne->findChild<QTextEdit*>("textEdit");
    EXPECT_EQ(shortArea->width(), int(shortArea->document()->size().width() + 10));
    EXPECT_LT(shortArea->width(), longOne->width());
    const QMargins margins = longOne->layout()->contentsMargins();
    EXPECT_EQ(longArea->width(), longOne->width() - margins.left() - margins.right()) << "wrapped at the bubble's width";
    EXPECT_GT(longOne->height(), 40);
    EXPECT_EQ(shortOne->height(), 40);
}

// Messages without a "time" share the empty key and so one bubble; a text three bubbles wide is cut.
TEST_F(Overlay, TimelessMessagesShareOneBubbleAndAVeryLongTextIsCut)
{
    ASSERT_TRUE(tool && bar);
    const auto timeless = [](const QString& content) {
        return QJsonObject{{"content", content}, {"sender", QJsonObject{{"name", "Ann"}}}};
    };
    tool->recvData(bar, batch(QJsonArray{timeless("first"), timeless("second")}));
    ASSERT_EQ(bubblesOf(bar).size(), 1);
    EXPECT_EQ(shownText(bubblesOf(bar)[0]), "Ann: second");
    tool->recvData(bar, batch(QJsonArray{timeless(QString(2000, 'w'))}));
    ASSERT_EQ(bubblesOf(bar).size(), 1);
    const QString shown = shownText(bubblesOf(bar)[0]);
    EXPECT_TRUE(shown.startsWith("Ann: www")) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << "cut with an ellipsis";
    EXPECT_LT(shown.size(), 2000);
}

// Whatever its length, a message's bubble shows its text whole, or cut with an ellipsis at its end:
// the text area (with the style sheet's font and padding) holds its document and stays inside the
// bubble.
TEST_F(Overlay, ABubbleShowsItsTextWholeOrEndsItWithAnEllipsis)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    const auto words = [](int n) {
        QString text;
        while (text.size() < n) text += QStringLiteral("word%1 ").arg(text.size());
        return text.trimmed();
    };
    struct Case {
        QString content;
        bool cut;
    };
    const Case cases[] = {{"ok", false},        {words(20), false},  {words(40), false},
                          {words(100), false},  {words(180), true}, {QString(2000, 'w'), true},
                          {"one\ntwo\nthree", false}};
    int time = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 characters").arg(c.content.size()).toStdString());
        const QString key = QString::number(++time);
        tool->recvData(bar, batch(QJsonArray{message(key, "Ann", c.content)}));
        QWidget* bubble = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* b : bubblesOf(bar))
                if (b->isVisible() && (c.cut ? shownText(b).startsWith("Ann: " + c.content.left(12)) && shownText(b).endsWith(QChar(0x2026)) : shownText(b) == "Ann: " + c.content))
                    bubble = b;
            return bubble != nullptr;
        })) << "no bubble shows the message whole or cut with an ellipsis";
        QCoreApplication::processEvents();
        auto* area = bubble->findChild<QTextEdit*>("textEdit");
        const QSizeF document = area->document()->size();
        EXPECT_LE(document.width(), area->viewport()->width()) << "cut at the right";
        EXPECT_LE(document.height(), area->viewport()->height()) << "cut at the bottom";
        EXPECT_TRUE(bubble->layout()->contentsRect().contains(area->geometry()))
            << "the area runs out of its bubble: " << area->width() << " in " << bubble->width();
    }
}

TEST_F(Overlay, ACollapsedBarShowsNoBubbles)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    bar->findChild<QToolButton*>("toolButtonHide")->click();
    tool->recvData(bar, batch(QJsonArray{message("1", "Ann", "unseen")}));
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "p_repositionMessages"));
    ASSERT_EQ(bubblesOf(bar).size(), 1);
    EXPECT_FALSE(bubblesOf(bar)[0]->isVisible());
    bar->findChild<QToolButton*>("toolButtonHide")->click();
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "p_repositionMessages"));
    EXPECT_TRUE(bubblesOf(bar)[0]->isVisible()) << "alive bubbles show once the bar is expanded";
}

// Stands for a window manager that reports the screen's origin as a window's place until the window
// is on screen: every report of its place before its first exposure is changed into that.
struct OriginUntilExposed : QAbstractNativeEventFilter {
    xcb_window_t window = 0;
    bool exposed = false;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event)->window == window) exposed = true;
        if (kind == XCB_CONFIGURE_NOTIFY && !exposed) {
            auto* report = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (report->window == window) {
                // A sent report's place is taken as it stands, in screen coordinates.
                report->response_type = XCB_CONFIGURE_NOTIFY | 0x80;
                report->x = 0;
                report->y = 0;
            }
        }
        return false;
    }
};

// The window manager may report a new window's place before it has placed it (openbox under load
// gave the screen's origin while the bar stood over the bottom bar): such reports, up to the bar's
// first exposure, do not keep the bar or its bubbles off its place. One report is sent before the
// map, so that there is one whatever the window manager sends.
TEST_F(Overlay, AnEarlyReportOfThePlaceDoesNotMoveTheBubbles)
{
    ASSERT_TRUE(tool && bar);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->connection()) << "needs an X server";
    const QPoint given(200, 600);
    bar->move(given);
    OriginUntilExposed early;
    early.window = xcb_window_t(bar->winId());
    qApp->installNativeEventFilter(&early);
    xcb_configure_notify_event_t report{};
    report.response_type = XCB_CONFIGURE_NOTIFY;
    report.event = report.window = early.window;
    report.width = uint16_t(bar->width());
    report.height = uint16_t(bar->height());
    xcb_send_event(x11->connection(), false, report.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&report));
    // Queued before any event of the map: the server handles one connection's requests in order.
    bar->show();
    xcb_flush(x11->connection());
    const bool exposed = waitFor([&] { return bar->windowHandle()->isExposed(); });
    qApp->removeNativeEventFilter(&early);
    ASSERT_TRUE(exposed);

    tool->recvData(bar, batch(QJsonArray{message("1", "Ann", "hello")}));
    ASSERT_TRUE(waitFor([&] { return bubblesOf(bar).size() == 1 && bubblesOf(bar)[0]->isVisible(); }));
    EXPECT_EQ(bar->mapToGlobal(QPoint(0, 0)), given);
    const QRect bubble = bubblesOf(bar)[0]->geometry();
    EXPECT_EQ(bubble.left(), given.x());
    EXPECT_EQ(bubble.bottom() + 1 + 8, given.y());
    EXPECT_TRUE(bar->screen()->geometry().contains(bubble)) << bubble.x() << "," << bubble.y();
}

// Where the window stands on the X server, whatever its widget was told.
QPoint standsAt(QWidget* w)
{
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(w->winId()), root, 0, 0), nullptr);
    const QPoint p = at ? QPoint(at->dst_x, at->dst_y) : QPoint(-1, -1);
    free(at);
    return p;
}

// The host moves the bar with its meeting window, which may move while the bar is being mapped:
// the bar stays where it was moved last, not where it was first shown, once the window manager has
// placed it. A loaded server's report of the bar's first place and size, from before the move and
// the bar's narrowing, may come only after both (it sent the bar back to its first place).
TEST_F(Overlay, AMoveBeforeTheBarIsOnScreenHolds)
{
    ASSERT_TRUE(tool && bar);
    for (const bool lateReport : {false, true}) {
        SCOPED_TRACE(lateReport ? "a late report of the first place" : "the reports as they come");
        if (lateReport) {
            delete bar;
            bar = tool->createWidget(QSize(0, 0), true);
        }
        const QPoint shownAt(200, 600), movedTo(520, 480);
        bar->move(shownAt);
        const QSize firstSize = bar->size();
        bar->show();
        bar->move(movedTo);
        ASSERT_NE(bar->size(), firstSize) << "the bar is narrowed when it is shown";
        if (lateReport) {
            xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            xcb_configure_notify_event_t report{};
            report.response_type = XCB_CONFIGURE_NOTIFY;
            report.event = report.window = xcb_window_t(bar->winId());
            report.x = int16_t(shownAt.x());
            report.y = int16_t(shownAt.y());
            report.width = uint16_t(firstSize.width());
            report.height = uint16_t(firstSize.height());
            xcb_send_event(c, false, report.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&report));
            xcb_flush(c);
        }
        ASSERT_TRUE(waitFor([&] { return bar->windowHandle()->isExposed(); }));
        ASSERT_TRUE(zuv::test::windowManagerCaughtUp()) << "needs a window manager that sets frame extents";
        EXPECT_EQ(standsAt(bar), movedTo);
        EXPECT_EQ(bar->mapToGlobal(QPoint(0, 0)), movedTo);
        tool->recvData(bar, batch(QJsonArray{message("1", "Ann", "hello")}));
        ASSERT_TRUE(waitFor([&] { return bubblesOf(bar).size() == 1 && bubblesOf(bar)[0]->isVisible(); }));
        QWidget* bubble = bubblesOf(bar)[0];
        ASSERT_TRUE(zuv::test::windowManagerCaughtUp());
        EXPECT_EQ(standsAt(bubble).x(), movedTo.x());
    }
}

TEST_F(Overlay, EventsAndTheMuteState)
{
    ASSERT_TRUE(tool && bar);
    tool->recvData(bar, QJsonObject{{"chatMute", true}});
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_FALSE(send()->isEnabled());
    EXPECT_EQ(input()->placeholderText(), "You have been muted");
    // With "messages" beside it, or "messages" of the wrong kind, the mute state is not looked at.
    tool->recvData(bar, QJsonObject{{"messages", QJsonArray()}, {"chatMute", false}});
    tool->recvData(bar, QJsonObject{{"messages", 3}, {"chatMute", false}});
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_TRUE(bubblesOf(bar).isEmpty());
    // A text in place of the boolean reads as false.
    tool->recvData(bar, QJsonObject{{"chatMute", "yes"}});
    EXPECT_TRUE(input()->isEnabled());
    EXPECT_EQ(input()->placeholderText(), "Say something...");
    // Another tool's widget or none: dropped.
    QWidget other;
    tool->recvData(&other, QJsonObject{{"chatMute", true}});
    tool->recvData(nullptr, QJsonObject{{"chatMute", true}});
    EXPECT_TRUE(input()->isEnabled());
    EXPECT_EQ(tool->data(bar), QJsonObject());
    EXPECT_EQ(tool->start(nullptr), nullptr);
}

TEST_F(Overlay, SendingFromEachBarNamesThatBar)
{
    ASSERT_TRUE(tool && bar);
    std::unique_ptr<QWidget> second(tool->createWidget(QSize(0, 0), true));
    QSignalSpy requested(tool, &IToolPlugin::dataRequested);
    auto* secondInput = second->findChild<QLineEdit*>("lineEdit");
    secondInput->setText("  hello  ");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(secondInput, &enter);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].value<QWidget*>(), second.get());
    EXPECT_EQ(requested[0][1].toJsonObject(),
              QJsonDocument::fromJson(R"({"cmd":"onSendChatMsg","uid":"","type":"","content":"  hello  "})").object());
    EXPECT_TRUE(secondInput->text().isEmpty());

    // Blanks only: nothing, and the blanks stay; muted: Return sends nothing.
    input()->setText("   ");
    send()->click();
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(input()->text(), "   ");
    tool->recvData(bar, QJsonObject{{"chatMute", true}});
    input()->setText("x");
    QApplication::sendEvent(input(), &enter);
    EXPECT_EQ(requested.count(), 1);
}

// The brightest text of the input, drawn over black.
int brightestText(QLineEdit* input)
{
    QImage picture(input->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    input->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) most = qMax(most, qGray(picture.pixel(x, y)));
    return most;
}

// A mute keeps what the user was typing, greyed; once he may write again it is sent as typed.
TEST_F(Overlay, AMuteKeepsTheDraftGreyedForLater)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    QSignalSpy requested(tool, &IToolPlugin::dataRequested);
    input()->setText("half a thought");
    const int typed = brightestText(input());
    tool->recvData(bar, QJsonObject{{"chatMute", true}});
    EXPECT_EQ(input()->text(), "half a thought");
    EXPECT_FALSE(input()->isEnabled());
    EXPECT_LT(brightestText(input()), typed - 60) << "the kept draft is not greyed";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input(), &enter);
    EXPECT_EQ(requested.count(), 0);

    tool->recvData(bar, QJsonObject{{"chatMute", false}});
    EXPECT_EQ(brightestText(input()), typed);
    QApplication::sendEvent(input(), &enter);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][1].toJsonObject().value("content").toString(), "half a thought");
    EXPECT_TRUE(input()->text().isEmpty());
}

TEST_F(Overlay, TheLengthTipAndTheBarsWidths)
{
    ASSERT_TRUE(tool && bar);
    showBar();
    QWidget* tip = nullptr;
    for (QWidget* w : bar->findChildren<QWidget*>())
        if (w->metaObject()->className() == QByteArray("ChatTooltip")) tip = w;
    ASSERT_TRUE(tip);
    input()->setText(QString(499, 'a'));
    EXPECT_FALSE(tip->isVisible());
    input()->setText(QString(500, 'a'));
    EXPECT_TRUE(tip->isVisible());
    input()->setText(QString(499, 'a'));
    EXPECT_FALSE(tip->isVisible()) << "one character less hides it at once";
    input()->setText(QString(500, 'a'));
    EXPECT_TRUE(waitFor([&] { return !tip->isVisible(); })) << "it hides itself after 3 s";

    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(input(), &in);
    EXPECT_EQ(bar->width(), 334);
    QApplication::sendEvent(input(), &out);
    EXPECT_GE(input()->width(), 80);

    // Out of focus the input is as wide as its hint needs, muted or not, in English and Chinese:
    // a muted user reads why he cannot write.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QCoreApplication::applicationDirPath() + "/../Resources/translations/ui_zh_cn.qm"));
    for (const bool zh : {false, true}) {
        if (zh) QCoreApplication::installTranslator(&chinese);
        for (const bool muted : {true, false}) {
            tool->recvData(bar, QJsonObject{{"chatMute", muted}});
            const QString hint = input()->placeholderText();
            EXPECT_EQ(hint == (muted ? "You have been muted" : "Say something..."), !zh) << hint.toStdString();
            // The line edit keeps 2 px inside each side of its frame.
            EXPECT_GE(input()->width(), input()->fontMetrics().horizontalAdvance(hint) + 4)
                << hint.toStdString() << " is cut in an input " << input()->width() << " px wide";
            EXPECT_GE(bar->width(), input()->width() + send()->width()) << hint.toStdString();
        }
    }
    QCoreApplication::removeTranslator(&chinese);
    tool->recvData(bar, QJsonObject{{"chatMute", false}});

    // Collapsed: only the toggle is left.
    auto* hide = bar->findChild<QToolButton*>("toolButtonHide");
    hide->click();
    EXPECT_TRUE(hide->property("hidden").toBool());
    EXPECT_TRUE(input()->isHidden());
    EXPECT_EQ(bar->width(), hide->width());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
