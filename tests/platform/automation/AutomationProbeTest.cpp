// What a test driver reads of the widgets through the probe: found by name, by an ancestor's name,
// by shown text, and the items of a shown menu; hidden ones only when asked; bad requests refused.

#include "automation/AutomationProbe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

QJsonObject ask(const QByteArray& line)
{
    return QJsonDocument::fromJson(AutomationProbe::answer(line)).object();
}

QJsonArray found(const QString& selector, bool all = false)
{
    QJsonObject request{{"find", selector}};
    if (all) request["all"] = true;
    return ask(QJsonDocument(request).toJson(QJsonDocument::Compact)).value("widgets").toArray();
}

struct Bars {
    QWidget window;
    QWidget* left = new QWidget(&window);
    QWidget* right = new QWidget(&window);
    QPushButton* leftMute = new QPushButton(QStringLiteral("&Mute"), left);
    QPushButton* rightMute = new QPushButton(QStringLiteral("Mute"), right);
    QPushButton* hidden = new QPushButton(QStringLiteral("Hidden"), right);
    Bars()
    {
        window.setObjectName("MeetingWindow");
        left->setObjectName("BottomBar");
        right->setObjectName("SideBar");
        leftMute->setObjectName("toolButtonAudio");
        rightMute->setObjectName("toolButtonAudio");
        rightMute->setCheckable(true);
        rightMute->setChecked(true);
        hidden->setObjectName("toolButtonHidden");
        auto* row = new QVBoxLayout(&window);
        row->addWidget(left);
        row->addWidget(right);
        leftMute->move(0, 0);
        rightMute->move(0, 0);
        window.resize(300, 200);
        window.show();
        hidden->hide();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(AutomationProbe, FindsShownWidgetsByNameAncestorAndText)
{
    Bars bars;
    struct Case {
        const char* selector;
        int count;
    } cases[] = {
        {"toolButtonAudio", 2},
        {"BottomBar/toolButtonAudio", 1},
        {"MeetingWindow/SideBar/toolButtonAudio", 1},
        {"SideBar/MeetingWindow/toolButtonAudio", 0},  // parts go outermost first
        {"@Mute", 2},                                   // the mnemonic is not part of the text
        {"BottomBar/@Mute", 1},
        {"toolButtonAudio@Mute", 2},  // a name and a text on the same widget
        {"BottomBar@Mute", 0},
        {"toolButtonHidden@Mute", 0},
        {"toolButtonAudio@", 0},
        {"toolButtonHidden", 0},
        {"nothing", 0},
        {"", 0},
        {"BottomBar/", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.selector).size(), c.count) << c.selector;

    const QJsonObject right = found("SideBar/toolButtonAudio").first().toObject();
    EXPECT_EQ(right.value("class").toString(), "QPushButton");
    EXPECT_TRUE(right.value("checked").toBool());
    const QPoint at = bars.rightMute->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(right.value("x").toInt(), at.x());
    EXPECT_EQ(right.value("y").toInt(), at.y());
    EXPECT_EQ(right.value("width").toInt(), bars.rightMute->width());
    EXPECT_EQ(right.value("windowTitle").toString(), bars.window.windowTitle());
    // Where its window is and whether it shows: a driver clicks only once the screen agrees.
    QElapsedTimer waited;
    waited.start();
    while (!bars.window.windowHandle()->isExposed() && waited.elapsed() < 5000) QApplication::processEvents();
    ASSERT_TRUE(bars.window.windowHandle()->isExposed());
    const QJsonObject shown = found("SideBar/toolButtonAudio").first().toObject();
    EXPECT_TRUE(shown.value("exposed").toBool());
    const QPoint origin = bars.window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(shown.value("windowX").toInt(), origin.x());
    EXPECT_EQ(shown.value("windowY").toInt(), origin.y());

    bars.leftMute->setProperty("mute", true);
    EXPECT_TRUE(found("BottomBar/toolButtonAudio").first().toObject().value("properties").toObject().value("mute").toBool());

    const QJsonArray hiddenToo = found("toolButtonHidden", true);
    ASSERT_EQ(hiddenToo.size(), 1);
    EXPECT_FALSE(hiddenToo.first().toObject().value("visible").toBool());
}

TEST(AutomationProbe, FindsTheItemsOfAShownMenu)
{
    QWidget owner;
    owner.setObjectName("BottomBar");
    QMenu menu(&owner);
    menu.setObjectName("recordMenu");
    menu.addAction(QStringLiteral("Record on this &Computer"))->setObjectName("actionLocal");
    menu.addSeparator();
    menu.addAction(QStringLiteral("Record to the Cloud"));
    menu.popup(QPoint(50, 50));
    QApplication::processEvents();

    const QJsonArray byName = found("recordMenu/actionLocal");
    ASSERT_EQ(byName.size(), 1);
    EXPECT_EQ(byName.first().toObject().value("text").toString(), "Record on this Computer");
    EXPECT_GT(byName.first().toObject().value("height").toInt(), 0);
    EXPECT_EQ(found("BottomBar/@Record to the Cloud").size(), 1);
    EXPECT_EQ(ask("{\"menus\":true}").value("widgets").toArray().size(), 1);
    menu.hide();
    QApplication::processEvents();
    EXPECT_EQ(found("recordMenu/actionLocal").size(), 0);
    EXPECT_EQ(ask("{\"menus\":true}").value("widgets").toArray().size(), 0);
}

// A tab widget's tabs are no widgets: each is found by its text below the tab widget, with its place
// on the bar and whether it is the current one.
TEST(AutomationProbe, FindsTheTabsOfATabWidget)
{
    QTabWidget tabs;
    tabs.setObjectName("tabWidget");
    tabs.addTab(new QWidget, QStringLiteral("Chat"));
    tabs.addTab(new QWidget, QStringLiteral("&Question"));
    tabs.show();
    QApplication::processEvents();

    const QJsonArray question = found("tabWidget/@Question");
    ASSERT_EQ(question.size(), 1);
    const QJsonObject tab = question.first().toObject();
    const QRect rect = tabs.tabBar()->tabRect(1);
    const QPoint at = tabs.tabBar()->mapToGlobal(rect.topLeft());
    EXPECT_EQ(tab.value("x").toInt(), at.x());
    EXPECT_EQ(tab.value("width").toInt(), rect.width());
    EXPECT_FALSE(tab.value("checked").toBool());
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(found("tabWidget/@Question").first().toObject().value("checked").toBool());
    EXPECT_EQ(found("other/@Question").size(), 0);
}

// A closed list's entries are read from the list itself.
TEST(AutomationProbe, ReadsTheEntriesOfAList)
{
    QComboBox cameras;
    cameras.setObjectName("comboBoxCameraList");
    cameras.addItems({QStringLiteral("Test Pattern Camera"), QStringLiteral("Test Pattern Camera 2")});
    cameras.setCurrentIndex(1);
    cameras.show();
    QApplication::processEvents();
    const QJsonObject list = found("comboBoxCameraList").first().toObject();
    EXPECT_EQ(list.value("text").toString(), "Test Pattern Camera 2");
    EXPECT_EQ(list.value("items").toArray(), (QJsonArray{"Test Pattern Camera", "Test Pattern Camera 2"}));
}

// A dialog's text shown in a text browser (an invitation, say) reads as its plain text.
TEST(AutomationProbe, ReadsTheTextOfATextBrowser)
{
    QTextBrowser browser;
    browser.setObjectName("textEditInviteInfo");
    browser.setHtml("<p>Alice invites you</p><p>Meeting number: <b>123-456-789</b></p>");
    browser.show();
    QApplication::processEvents();
    const QJsonArray shown = found("textEditInviteInfo");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().toObject().value("text").toString(), "Alice invites you\nMeeting number: 123-456-789");
}

// Whether a label draws its text as markup: what a road reads to tell a name shown as typed from
// one drawn bold or as a picture.
TEST(AutomationProbe, SaysWhetherALabelDrawsMarkup)
{
    struct Case {
        QString text;
        Qt::TextFormat format;
        bool rich;
    } cases[] = {
        {"<b>Bob</b>", Qt::AutoText, true},
        {"<b>Bob</b>", Qt::PlainText, false},
        {"<b>Bob</b>", Qt::RichText, true},
        {"Bob &amp; Ann", Qt::AutoText, false},
        {"Bob", Qt::RichText, true},
    };
    for (const Case& c : cases) {
        QWidget page;
        auto* label = new QLabel(c.text, &page);
        label->setObjectName("labelName");
        label->setTextFormat(c.format);
        page.show();
        QApplication::processEvents();
        const QJsonObject l = found("labelName").first().toObject();
        EXPECT_EQ(l.value("text").toString(), c.text);
        ASSERT_TRUE(l.contains("richText")) << c.text.toStdString();
        EXPECT_EQ(l.value("richText").toBool(), c.rich) << c.text.toStdString() << " as " << int(c.format);
    }
    QPushButton button("<b>Bob</b>");
    button.setObjectName("button");
    button.show();
    QApplication::processEvents();
    EXPECT_FALSE(found("button").first().toObject().contains("richText")) << "a button draws no markup";
}

// A level meter's and a volume slider's place (a settings page's), which no text shows.
TEST(AutomationProbe, ReadsTheValueOfAMeterAndASlider)
{
    QWidget page;
    auto* meter = new QProgressBar(&page);
    meter->setObjectName("progressBarMic");
    meter->setRange(0, 255);
    meter->setValue(127);
    meter->setTextVisible(false);
    auto* slider = new QSlider(Qt::Horizontal, &page);
    slider->setObjectName("sliderMicrophoneVolume");
    slider->setRange(0, 100);
    slider->setValue(40);
    slider->move(0, 40);
    page.resize(200, 80);
    page.show();
    QApplication::processEvents();
    const QJsonObject m = found("progressBarMic").first().toObject();
    EXPECT_EQ(m.value("value").toInt(-1), 127);
    EXPECT_EQ(m.value("maximum").toInt(-1), 255);
    const QJsonObject s = found("sliderMicrophoneVolume").first().toObject();
    EXPECT_EQ(s.value("value").toInt(-1), 40);
    EXPECT_EQ(s.value("maximum").toInt(-1), 100);
}

// Keys typed go to the field that has the focus in the window that has the keyboard.
TEST(AutomationProbe, SaysWhichFieldHasTheKeyboard)
{
    QWidget page;
    auto* first = new QLineEdit(&page);
    first->setObjectName("lineEditFirst");
    // A frame of a name holding an unnamed field, as an editor's frame holds its text view.
    auto* frame = new QFrame(&page);
    frame->setObjectName("frameEditor");
    frame->move(0, 40);
    auto* second = new QLineEdit(frame);
    page.resize(200, 80);
    page.show();
    page.activateWindow();
    second->setFocus();
    const auto state = [](const char* name, const char* what) { return found(name).first().toObject().value(what).toBool(); };
    QElapsedTimer t;
    t.start();
    while (!state("frameEditor", "focusWithin") && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(state("frameEditor", "focusWithin"));
    EXPECT_FALSE(state("frameEditor", "focus"));
    EXPECT_FALSE(state("lineEditFirst", "focus"));
    EXPECT_FALSE(state("lineEditFirst", "focusWithin"));
    first->setFocus();
    EXPECT_TRUE(state("lineEditFirst", "focus"));
    EXPECT_TRUE(state("lineEditFirst", "focusWithin"));
    EXPECT_FALSE(state("frameEditor", "focusWithin"));
}

// The census counts every live widget by class, hidden ones too, and lists each top-level window
// with its name and whether it shows; a window deleted leaves both as they were before it.
TEST(AutomationProbe, CountsLiveWidgetsByClassAndListsTheWindows)
{
    const auto census = [] { return ask("{\"census\":true}").value("census").toObject(); };
    const auto count = [](const QJsonObject& c, const char* cls) { return c.value("classes").toObject().value(cls).toInt(); };
    const auto window = [](const QJsonObject& c, const QString& name) {
        for (const QJsonValue& w : c.value("windows").toArray())
            if (w.toObject().value("name").toString() == name) return w.toObject();
        return QJsonObject();
    };
    const QJsonObject before = census();
    {
        Bars bars;
        auto* popped = new QFrame;  // a window of its own, never shown
        popped->setObjectName("PoppedOut");
        new QLabel(popped);
        new QLabel(popped);
        const QJsonObject during = census();
        EXPECT_EQ(count(during, "QPushButton"), count(before, "QPushButton") + 3);  // the hidden one too
        EXPECT_EQ(count(during, "QLabel"), count(before, "QLabel") + 2);
        EXPECT_EQ(window(during, "MeetingWindow").value("class").toString(), "QWidget");
        EXPECT_TRUE(window(during, "MeetingWindow").value("visible").toBool());
        EXPECT_EQ(window(during, "PoppedOut").value("class").toString(), "QFrame");
        EXPECT_FALSE(window(during, "PoppedOut").value("visible").toBool());
        EXPECT_TRUE(window(during, "BottomBar").isEmpty()) << "a child is no window";
        delete popped;
    }
    const QJsonObject after = census();
    EXPECT_EQ(after.value("classes"), before.value("classes"));
    EXPECT_TRUE(window(after, "PoppedOut").isEmpty());
    EXPECT_TRUE(window(after, "MeetingWindow").isEmpty());
}

TEST(AutomationProbe, RefusesWhatIsNoRequest)
{
    for (const QByteArray& line : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"find\":3}"),
                                  QByteArray(10000, '['), QByteArray()}) {
        EXPECT_TRUE(ask(line).contains("error")) << line.left(20).constData();
    }
    EXPECT_TRUE(ask("{\"list\":true}").value("widgets").isArray());
}

namespace {

// The widgets a probe at `path` answers for `selector`; -1 when it does not answer.
int foundOver(const QString& path, const QByteArray& selector)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) return -1;
    socket.write("{\"find\":\"" + selector + "\"}\n");
    QByteArray reply;
    for (int i = 0; i < 100 && !reply.contains('\n'); ++i) {
        QApplication::processEvents();
        socket.waitForReadyRead(50);
        reply += socket.readAll();
    }
    if (!reply.contains('\n')) return -1;
    return int(QJsonDocument::fromJson(reply).object().value("widgets").toArray().size());
}

}  // namespace

TEST(AutomationProbe, AnswersOverItsSocketOnlyWhenTheEnvironmentAsks)
{
    qunsetenv("ZUV_AUTOMATION_SOCKET");
    EXPECT_EQ(AutomationProbe::startFromEnvironment(nullptr), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath("probe.sock");
    qputenv("ZUV_AUTOMATION_SOCKET", path.toLocal8Bit());
    std::unique_ptr<AutomationProbe> probe(AutomationProbe::startFromEnvironment(nullptr));
    ASSERT_NE(probe, nullptr);
    Bars bars;
    EXPECT_EQ(foundOver(path, "BottomBar/toolButtonAudio"), 1);

    // A program it starts inherits the variable and listens beside it under its own name: both
    // answer, neither took the other's socket.
    std::unique_ptr<AutomationProbe> helper(AutomationProbe::startFromEnvironment(nullptr, "zuvtranscode"));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(foundOver(path + ".zuvtranscode", "BottomBar/toolButtonAudio"), 1);
    EXPECT_EQ(foundOver(path, "BottomBar/toolButtonAudio"), 1) << "the helper took the program's socket";
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
