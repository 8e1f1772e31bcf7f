// Unit tests of the UI foundation: style sheets, placement maths, click debounce, texts, the
// singleton, the PNG helper, the frameless helper, base dialogs and message boxes (under Xvfb).
#include "AppData.h"
#include "base/FramelessHelper.h"
#include "base/ZUVDialogExt.h"
#include "base/ZUVMainWidget.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/HeapModal.h"
#include "util/CLibpngWarp.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "../support/CommaDecimalLocale.h"
#include "window/MappedPlace.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <zlib.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

TEST(StyleSheets, PlaceholdersAreReplacedInKeyOrderAndCaseSensitively)
{
    QString sheet = "a $QScrollBarV b $qscrollbarh c $ShareContainer";
    ReplaceTheme(sheet);
    // V's fragment brings "$QScrollBarH", whose key came earlier: it stays.
    EXPECT_EQ(sheet, "a V-fragment[$QScrollBarH]\n b $qscrollbarh c share");

    QString nested = "$QScrollBarH";
    ReplaceTheme(nested); // H's fragment brings "$VideoContainer", whose key comes later: replaced
    EXPECT_EQ(nested, "H-fragment[video]\n");

    QString plain = "QWidget { color: red; }";
    ReplaceTheme(plain);
    EXPECT_EQ(plain, "QWidget { color: red; }");
    // The dpi has no effect on the sheet: 10px stays 10px at 144 as well, and a dpi of 0 is
    // accepted like the others.
    for (int dpi : {96, 144, 0})
        EXPECT_EQ(ScaleSheet("x: 10px;", dpi), "x: 10px;");
}

TEST(StyleSheets, ReloadWithMissingFileClearsTheSheet)
{
    QWidget widget;
    // A sheet is set first, so that the empty one found afterwards shows that the reload cleared
    // it and did not merely leave it alone.
    widget.setStyleSheet("QWidget { color: red; }");
    ReloadStyleSheet(&widget, ":/qss/DoesNotExist.qss", 96);
    EXPECT_TRUE(widget.styleSheet().isEmpty());
    ReloadStyleSheet(nullptr, ":/qss/DoesNotExist.qss", 96); // logs only
}

TEST(StyleSheets, DpiChangeStylesTheTopLevelWindowWithTheChildClassSheet)
{
    QWidget window;
    auto* child = new CustomMessageDialog(nullptr);
    // The dialog is built without a parent and then embedded with the plain widget flag. As a
    // window of its own it would be its own top level, and the sheet would not have to travel up
    // to `window`. From here on `window` owns it and deletes it.
    child->setParent(&window, Qt::Widget);
    handleDPIChanged(child, 96);
    EXPECT_EQ(window.styleSheet(), ReadQssFile(":/qss/CustomMessageDialog.qss"));
    // Two empty strings would also satisfy the comparison above, so this makes sure the resource
    // was really read.
    EXPECT_FALSE(window.styleSheet().isEmpty());
}

TEST(Utils, FastClickIsMeasuredFromTheLastAcceptedClick)
{
    qint64 now = 1'000'000;
    // The tick count comes from `now`, so the test moves time by exact milliseconds and never
    // sleeps.
    SetTickCountSource([&now] { return now; });
    QObject button;
    EXPECT_FALSE(isFastClick(&button, 300)); // first click
    struct Step {
        qint64 advance;
        bool fast;
    };
    // Times since the start: 299 and 300 are still fast, as the limit itself counts as fast; 601
    // is accepted and becomes the new reference; 901 is 300 after it, so fast; 902 is 301 after
    // it, so accepted. Were the time taken from the latest click of any kind, the last step of 1
    // ms would be fast.
    for (const Step& s : {Step{299, true}, Step{1, true}, Step{301, false}, Step{300, true}, Step{1, false}}) {
        now += s.advance;
        EXPECT_EQ(isFastClick(&button, 300), s.fast) << "after +" << s.advance;
    }
    // The lambda refers to the local `now`, so it has to be taken out before the test returns, or
    // a later click check would read a dead variable.
    SetTickCountSource(nullptr);
}

TEST(Utils, DisplayTexts)
{
    struct Case {
        QString in, sep, out;
    };
    // Groups are cut as three, three and the rest: ten digits end in a group of four, seven in a
    // single digit. No separator trails after exactly three or six digits, and blanks around the
    // number are dropped first.
    for (const Case& c : {Case{"123456789", "-", "123-456-789"}, Case{"1234567", "-", "123-456-7"},
                          Case{"123456", "-", "123-456"}, Case{"123", "-", "123"}, Case{"  12 ", " ", "12"},
                          Case{"1234567890", " ", "123 456 7890"}})
        EXPECT_EQ(formatMeeingNumber(c.in, c.sep), c.out) << c.in.toStdString();

    EXPECT_EQ(formatDobleValue(3.14159, 2), "3.14");
    // Surplus decimals are cut off, not rounded: 2.999 gives 2.99 and not 3.00. With no decimals
    // asked for, the point still stays, as the next check shows.
    EXPECT_EQ(formatDobleValue(2.999, 2), "2.99");
    EXPECT_EQ(formatDobleValue(5.0, 0), "5.");
    {
        // The analytics record's numbers keep their point under a decimal-comma locale.
        const zuv::test::CommaDecimalLocale comma;
        // The locale may not be installed on the machine; the check is then left out instead of
        // failing.
        if (comma.active()) {
            EXPECT_EQ(formatDobleValue(0.5, 2), "0.50");
        }
    }

    // The bands are: up to 2 good, 3 and 4 weak, 5 bad, 6 and above break. Values outside the
    // usual range, such as -1 or 100, fall into the nearest end band.
    const std::pair<int, const char*> quality[] = {{-1, "good"}, {2, "good"}, {3, "weak"}, {4, "weak"},
                                                   {5, "bad"},   {6, "break"}, {100, "break"}};
    for (const auto& [level, word] : quality)
        EXPECT_EQ(GetNetworkQuality(level), word) << level;

    // An empty string has no character that is not a digit, so it passes; a caller that needs a
    // number must check for emptiness itself.
    EXPECT_TRUE(isDigitStr(""));
    EXPECT_TRUE(isDigitStr("0123"));
    EXPECT_FALSE(isDigitStr("12a"));
    // These are full-width digits. Unicode classes them as digits, but only the ASCII ones are
    // accepted here.
    EXPECT_FALSE(isDigitStr(QString::fromUtf8("１２")));
    EXPECT_EQ(unicode_to_utf8(utf8_to_unicode("h\xc3\xa9llo").c_str()), "h\xc3\xa9llo");
    EXPECT_EQ(unicode_to_utf8(nullptr), "");

    // A tip shows a name as it is, markup and all, as Qt's tool tip would render it.
    for (const QString name : {"Bob", "<b>Bob</b>", "<img src=\"x.png\">", "a &amp; b", "Tom <tom@x>", "<qt>x"}) {
        const QString tip = PlainToolTip(name);
        // The document plays the part of the tool tip: it takes the tip as HTML or as plain text
        // by Qt's own guess, and the text that comes out must equal the name. For "a &amp; b" that
        // means the entity is shown letter by letter, not as a lone ampersand.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), name) << name.toStdString();
    }
}

TEST(Utils, CentringAndKeepingInsideTheScreen)
{
    // Half of the space left over on each axis: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
    EXPECT_EQ(centredTopLeft(QRect(0, 0, 1920, 1080), 400, 300), QPoint(760, 390));
    // The area's own origin is added and odd remainders are cut: 100 + (800 - 201) / 2 = 100 + 299
    // = 399, and 100 + (600 - 101) / 2 = 100 + 249 = 349.
    EXPECT_EQ(centredTopLeft(QRect(100, 100, 800, 600), 201, 101), QPoint(399, 349));
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(insideScreenPosition(QRect(-50, -20, 400, 300), screen), QPoint(0, 0));
    // The limit is taken from QRect's right() and bottom(), which are 1919 and 1079 for this
    // screen, hence 1919 - 400 = 1519 and 1079 - 300 = 779. The window thus stops one pixel short
    // of the edge.
    EXPECT_EQ(insideScreenPosition(QRect(1800, 900, 400, 300), screen), QPoint(1519, 779));
    EXPECT_EQ(insideScreenPosition(QRect(100, 100, 400, 300), screen), QPoint(100, 100));

    QWidget top;
    top.resize(300, 200);
    // The overload taking a reference uses the two numbers as the position when there is no
    // parent; the pointer overload below centres on the primary screen instead.
    setWidgetCenter(top, nullptr, 10, 0);
    EXPECT_EQ(top.pos(), QPoint(10, 0));
    setWidgetCenter(&top, nullptr);
    EXPECT_EQ(top.pos(), centredTopLeft(QGuiApplication::primaryScreen()->geometry(), 300, 200));
}

TEST(Utils, ImagesAndFiles)
{
    const QString dir = qEnvironmentVariable("ZUV_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(QColor(250, 250, 250));
    ASSERT_TRUE(white.save(dir + "/white.png"));
    EXPECT_TRUE(IsImageAllWhite(dir + "/white.png"));
    // One pixel with one channel at 249 is enough to fail, while 250 in all channels passed above;
    // so 250 is the lowest value that still counts as white.
    white.setPixelColor(2, 3, QColor(255, 255, 249));
    ASSERT_TRUE(white.save(dir + "/almost.png"));
    EXPECT_FALSE(IsImageAllWhite(dir + "/almost.png"));
    // A file that cannot be loaded is reported as not white.
    EXPECT_FALSE(IsImageAllWhite(dir + "/missing.png"));

    QFile file(dir + "/stamp.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    const QDateTime now = QDateTime::currentDateTime();
    file.setFileTime(now.addSecs(-(7 * 3600 - 60)), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_FALSE(isFileNeedUpdate(dir + "/stamp.txt"));
    // The file is opened again because setFileTime() works only on an open file.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Exactly seven hours, 25200 seconds, already counts as outdated. `now` was read earlier, so
    // at the check the stamp is at least that old.
    file.setFileTime(now.addSecs(-7 * 3600), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(isFileNeedUpdate(dir + "/stamp.txt"));
    // A file that does not exist needs an update too, so a first download takes the same path as a
    // refresh.
    EXPECT_TRUE(isFileNeedUpdate(dir + "/nothing.txt"));

    QPushButton button("badge");
    ShowRedDot(&button, 8, 0, 0);
    // The second call must find the dot that is already on the button; a further label would be
    // stacked on it at each call.
    ShowRedDot(&button, 8, 0, 0);
    EXPECT_EQ(button.findChildren<QLabel*>("redDot").size(), 1);
}

// Counts how often it is built. The counter is atomic because a faulty singleton would run several
// constructors at once. No other test should ask for this singleton, or the first use would no
// longer be the concurrent one.
class Counted : public QObject {
public:
    Counted() { ++constructed; }
    static inline std::atomic<int> constructed{0};
};

TEST(Singleton, ConcurrentFirstUseCreatesOneObject)
{
    std::atomic<bool> go{false};
    // The vector gets its full size before the threads start and each thread writes only its own
    // slot, so the slots need no lock.
    std::vector<Counted*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            // The threads wait here until all of them have been started, which makes their first
            // calls to instance() fall as close together as possible.
            while (!go.load())
                std::this_thread::yield();
            seen[i] = Singleton<Counted>::instance();
        });
    }
    go.store(true);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::constructed.load(), 1);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen.front());
    EXPECT_EQ(Singleton<AppData>::instance(), Singleton<AppData>::instance());
}

TEST(Png, RoundTripAndDecodingRules)
{
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(CLibpngWarp::Check_is_png(signature, 8));
    EXPECT_FALSE(CLibpngWarp::Check_is_png(signature, 7)); // too short to tell
    const unsigned char jpeg[8] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'};
    EXPECT_FALSE(CLibpngWarp::Check_is_png(jpeg, 8));

    // Six RGBA pixels, 3 wide and 2 high. Several have an alpha below 255, even 0, with colour
    // beneath it, so the comparison below would fail if the colours were multiplied by alpha on
    // the way.
    std::vector<unsigned char> rgba = {10, 20, 30, 255, 1, 2, 3, 4, 200, 100, 50, 0, 9, 9, 9, 9, 7, 7, 7, 7, 8, 8, 8, 8};
    std::vector<unsigned char> png;
    CLibpngWarp::WritePNG(rgba.data(), 3, 2, png);
    ASSERT_FALSE(png.empty());
    // ReadPNG appends to the vector and does not clear it: one byte beforehand plus 24 for the
    // pixels makes 25. A caller that reuses a vector has to empty it first.
    std::vector<unsigned char> pixels = {0xAB}; // kept in front
    unsigned long w = 0, h = 0;
    ASSERT_EQ(CLibpngWarp::ReadPNG(png.data(), png.size(), &w, &h, pixels), 0);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    ASSERT_EQ(pixels.size(), 1 + rgba.size());
    EXPECT_EQ(pixels[0], 0xAB);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), pixels.begin() + 1));

    std::vector<unsigned char> out;
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
    // chunk before it. Data that breaks off gives 7, unlike the 8 for a colour type that is not
    // taken.
    EXPECT_EQ(CLibpngWarp::ReadPNG(png.data(), png.size() - 20, &w, &h, out), 7); // cut short

    QImage grey(2, 2, QImage::Format_Grayscale8);
    grey.fill(100);
    QByteArray greyPng;
    QBuffer buffer(&greyPng);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "PNG");
    // Emptied so that the check at the end speaks only about the greyscale read: a refused colour
    // type must not append any pixels.
    out.clear();
    EXPECT_EQ(CLibpngWarp::ReadPNG(reinterpret_cast<const unsigned char*>(greyPng.constData()),
                                   static_cast<unsigned long>(greyPng.size()), &w, &h, out),
              8);
    EXPECT_TRUE(out.empty());
}

TEST(Png, ImageFromPngGivesThePixelsOrNothing)
{
    const std::vector<unsigned char> rgba = {10, 20, 30, 255, 200, 100, 50, 0};
    std::vector<unsigned char> png;
    CLibpngWarp::WritePNG(rgba.data(), 2, 1, png);
    const QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
    const QImage image = imageFromPng(bytes);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 20, 30, 255));
    // Only the alpha is compared for the fully transparent pixel, as its colour is invisible and a
    // premultiplied image format would not keep it.
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);

    // Empty data, data that is no PNG and a PNG cut short all end in a null image, so callers need
    // just the one isNull() check.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not a picture"), bytes.left(bytes.size() - 20)}) {
        SCOPED_TRACE(bad.size());
        EXPECT_TRUE(imageFromPng(bad).isNull());
    }
}

TEST(Png, HugeDeclaredDimensionsAreRefused)
{
    // A valid header claiming 100000 x 100000 pixels: refused before any allocation.
    std::vector<unsigned char> rgba(4, 0);
    std::vector<unsigned char> png;
    CLibpngWarp::WritePNG(rgba.data(), 1, 1, png);
    // PNG stores its integers with the highest byte first, whatever the machine's own order is.
    auto put32 = [&](size_t at, uint32_t v) {
        png[at] = v >> 24;
        png[at + 1] = (v >> 16) & 0xff;
        png[at + 2] = (v >> 8) & 0xff;
        png[at + 3] = v & 0xff;
    };
    // The width begins at byte 16, after the 8 bytes of signature and the 4 each of chunk length
    // and chunk type; the height follows at byte 20.
    put32(16, 100000);
    put32(20, 100000);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at 29. With the old checksum the header would be rejected as
    // damaged, and the size limit would never be put to the test.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    put32(29, crc);
    unsigned long w = 0, h = 0;
    std::vector<unsigned char> out;
    EXPECT_EQ(CLibpngWarp::ReadPNG(png.data(), png.size(), &w, &h, out), 7);
    EXPECT_TRUE(out.empty());
}

TEST(FramelessHelper, DefaultsSwitchesAndRubberBands)
{
    QWidget window;
    FramelessHelper helper;
    EXPECT_EQ(helper.switches(), 0x07E3);
    EXPECT_TRUE(helper.widgetMovable());
    EXPECT_FALSE(helper.ratioOnResize());
    EXPECT_FALSE(helper.rubberBandOnMove());
    helper.activateOn(&window);
    // Activating twice must count as once: the single removeFrom() at the end has to undo it
    // completely.
    helper.activateOn(&window);
    EXPECT_TRUE(window.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(helper.rubberBandOf(&window), nullptr);
    helper.setRubberBandOnMove(true);
    QRubberBand* band = helper.rubberBandOf(&window);
    ASSERT_NE(band, nullptr);
    helper.setRubberBandOnResize(true);
    // Moving and resizing share one band per window, so the second switch must not build another.
    // After both switches are off again, the band is gone.
    EXPECT_EQ(helper.rubberBandOf(&window), band);
    helper.setRubberBandOnMove(false);
    helper.setRubberBandOnResize(false);
    EXPECT_EQ(helper.rubberBandOf(&window), nullptr);
    // The border width is static and so common to all helpers. Zero is refused and the former
    // value stays, which also means this test leaves nothing changed for the others.
    const unsigned before = FramelessHelper::borderWidth();
    FramelessHelper::setBorderWidth(0);
    EXPECT_EQ(FramelessHelper::borderWidth(), before);
    helper.removeFrom(&window);
    EXPECT_FALSE(window.testAttribute(Qt::WA_Hover));
    EXPECT_FALSE(helper.isActivatedOn(&window));
}

TEST(MainWidget, MinimumSizeFollowsLowScreens)
{
    // On the low screen the height becomes 768 - 60 = 708, and the width follows at 16:9: 708 * 16
    // / 9 = 1258.67, cut to 1258. The 900 pixel screen has room enough, so the wanted size is
    // returned as it is.
    EXPECT_EQ(ZUVMainWidget::minimumSizeFor(QSize(1366, 768), QSize(1280, 720)), QSize(1258, 708));
    EXPECT_EQ(ZUVMainWidget::minimumSizeFor(QSize(1600, 900), QSize(1280, 720)), QSize(1280, 720));
    // The first argument comes back as the height, while the width is worked out from the second:
    // 720 * 16 / 9 = 1280.
    EXPECT_EQ(MacWidgetHelper::fixedRatioFor(748, 720), QSize(1280, 748));
    ZUVMainWidget main;
    EXPECT_EQ(main.minimumSize(), QSize(1280, 720));
    EXPECT_EQ(main.framelessHelper->ratioWidth(), 16u);
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(MacWidgetHelper::getWidgetId(&main), 0); // no native window yet
}

TEST(ListHelpers, ClearLayoutEmptiesNestedLayouts)
{
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    auto* nested = new QHBoxLayout();
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QPushButton> a = new QPushButton("a");
    QPointer<QPushButton> b = new QPushButton("b");
    nested->addWidget(a);
    nested->addWidget(b);
    nested->addItem(new QSpacerItem(10, 10));
    outer->addLayout(nested);
    // The buttons must be destroyed within this call: no event loop runs before the checks, so a
    // deferred deletion would leave the pointers set.
    ClearLayout(outer);
    EXPECT_EQ(outer->count(), 0);
    EXPECT_EQ(nested->count(), 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    // ClearLayout takes the nested layout out of the outer one but does not delete it, so it can
    // still be counted above and has to be freed here.
    delete nested;
}

TEST(AppData, LayoutByRoomModeAndMemberLimit)
{
    AppData* data = Singleton<AppData>::instance();
    // The object is shared by the whole process, so whatever earlier tests left in it is cleared
    // first.
    data->reset();
    data->preferredVideoLayout = 2;
    // Room mode 2 gives layout 1 whatever the preference is; mode 1 follows the preferred layout,
    // here 2.
    EXPECT_EQ(data->GetInitalLayoutByRoomMode(2), 1);
    EXPECT_EQ(data->GetInitalLayoutByRoomMode(1), 2);
    EXPECT_EQ(AppData::dpiScale(33), 33);
    EXPECT_EQ(data->GetDPI(nullptr), 96);
    EXPECT_FLOAT_EQ(data->GetDPIScale(nullptr), 1.0f);
    // An empty path does not stick: the getter then answers with Qt's own application directory.
    data->setApplicationDirPath("");
    EXPECT_EQ(data->applicationDirPath(), QCoreApplication::applicationDirPath());
    data->uninitialize();
    EXPECT_EQ(data->mainWindow(), nullptr);
    EXPECT_TRUE(data->meetingLeft);
    EXPECT_EQ(data->GetUserNumberInCalling(), 0);
}

// Clicks the named button of the next modal box, polling until the box is up.
void clickInModal(const char* button, std::function<void(QWidget*)> inspect = {})
{
    // The timer has no parent and frees itself after the click. Call this before the box is
    // opened, since a modal call blocks and the timer fires inside its event loop. Without a
    // matching box it goes on polling and would press the button of a later one.
    auto* poll = new QTimer();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, button, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* b = modal ? modal->findChild<QPushButton*>(button) : nullptr;
        if (!b)
            return;
        // Looks at the box before the click, because the click closes it and it may be gone
        // afterwards.
        if (inspect)
            inspect(modal);
        // Stopped ahead of the click, so no further tick can press a button while the click is
        // being handled. deleteLater() is needed because the timer is still in the middle of
        // emitting its own signal.
        poll->stop();
        poll->deleteLater();
        b->click();
    });
    poll->start();
}

TEST(MessageBox, ButtonSetsAndModalResults)
{
    struct Case {
        QMessageBox::StandardButtons buttons;
        bool cancel, confirm;
    };
    // Ok and Yes bring up the confirm button, Cancel and No the cancel button. A set with none of
    // these, such as Save alone, shows neither.
    for (const Case& c : {Case{QMessageBox::Ok | QMessageBox::Cancel, true, true}, Case{QMessageBox::Ok, false, true},
                          Case{QMessageBox::Yes | QMessageBox::No, true, true}, Case{QMessageBox::Save, false, false},
                          Case{QMessageBox::NoButton, false, false}}) {
        CustomMessageDialog dialog;
        dialog.setStandardButtons(c.buttons);
        // The dialog is never shown here, so isVisible() would be false for every button;
        // isHidden() tells whether the button itself was hidden explicitly.
        EXPECT_EQ(!dialog.cancelButton()->isHidden(), c.cancel);
        EXPECT_EQ(!dialog.confirmButton()->isHidden(), c.confirm);
    }

    // Has to be armed first, as the modal call below returns only once a button is pressed.
    // Confirm gives 1, cancel 0.
    clickInModal("btnConfirm");
    EXPECT_EQ(CustomMessageBox(nullptr, "t", "confirm me", QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::NoIcon, 400, 200, true),
              1);
    clickInModal("btnCancel");
    EXPECT_EQ(CustomMessageBoxEx(nullptr, "dlg-ex", "t", "text", "Yes", "No", QMessageBox::NoIcon, 450, 220, true,
                                 Qt::RightToLeft),
              0);
    EXPECT_FALSE(IsDialogExist("dlg-ex")); // this variant destroys its dialog when the call returns
}

TEST(MessageBox, DialogIdKeepsOneBoxOpen)
{
    const QString id = "only-once";
    // The last argument makes the box non-modal: the call returns 0 at once and the box stays open
    // behind it.
    EXPECT_EQ(CustomMessageBox(nullptr, id, "t", "first", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, false), 0);
    ASSERT_TRUE(IsDialogExist(id));
    QWidget* first = GetMessageBoxPtr(id);
    EXPECT_EQ(CustomMessageBox(nullptr, id, "t", "second", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, false), 0);
    int withId = 0;
    // Counts by property over all widgets, shown or not, so a second box that was created but kept
    // hidden would be noticed too.
    for (QWidget* w : QApplication::allWidgets())
        withId += w->property("DlgId").toString() == id;
    EXPECT_EQ(withId, 1);

    QPointer<QWidget> guard(first);
    first->close(); // non-modal boxes delete themselves
    // The deletion happens later, from the event loop, so the test has to keep events running
    // until the pointer turns null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 30000));
    EXPECT_FALSE(IsDialogExist(id));
    EXPECT_EQ(CustomMessageBox(nullptr, id, "t", "third", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, false), 0);
    EXPECT_TRUE(IsDialogExist(id));
    GetMessageBoxPtr(id)->close();

    // An empty id sets none and never suppresses a box.
    CustomMessageBox(nullptr, "", "t", "x", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, false);
    CustomMessageBox(nullptr, "", "t", "y", QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, false);
    // Only visible boxes count: the third one was closed just above but may still await its
    // deletion. The two without an id are left.
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += qobject_cast<CustomMessageDialog*>(w) && w->isVisible();
    EXPECT_EQ(shown, 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CustomMessageDialog*>(w))
            w->close();
}

TEST(MessageBox, SettersAndSignals)
{
    CustomMessageDialog dialog;
    dialog.setMessage("", "", true);
    EXPECT_EQ(dialog.windowTitle(), QApplication::translate("QApplication", "Warning"));
    dialog.setBtnConfirmText("Go");
    // An empty confirm text is ignored and "Go" stays, whereas an empty cancel text hides the
    // cancel button.
    dialog.setBtnConfirmText("");
    EXPECT_EQ(dialog.confirmButton()->text(), "Go");
    dialog.setBtnCancelText("");
    EXPECT_TRUE(dialog.cancelButton()->isHidden());
    QSignalSpy accepted(&dialog, &CustomMessageDialog::sgnAccepted);
    QSignalSpy rejected(&dialog, &CustomMessageDialog::sgnRejected);
    // Closing by the corner button counts as a rejection, and the signal's argument is true for
    // it. The slot is called directly, so the dialog need not be shown.
    dialog.on_btnClose_clicked();
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected.at(0).at(0).toBool(), true);
    EXPECT_EQ(accepted.size(), 0);
}

// Counts its deletions: a dialog freed twice shows as two, or as a crash.
class CountedDialog : public QDialog {
public:
    CountedDialog(QWidget* parent, int* deletions) : QDialog(parent), m_deletions(deletions) {}
    ~CountedDialog() override { ++*m_deletions; }
    // Differs from the -1 that `kept` starts with, so the test can tell whether the answer was
    // read from a live dialog.
    int answer = 7;

private:
    int* m_deletions;
};

TEST(HeapModal, AnAnsweredDialogIsReadAndDeletedOneWhoseWindowWentIsLeftAlone)
{
    // What the call gives back and what `keep` read, once answered and once after its window went.
    const struct {
        bool windowGoes;
        std::optional<int> result;
        int kept;
    } cases[] = {{false, QDialog::Accepted, 7}, {true, std::nullopt, -1}};
    for (const auto& c : cases) {
        const char* name = c.windowGoes ? "its window went while it asked" : "answered";
        auto* window = new QWidget;
        QPointer<QWidget> windowAlive(window);
        int deletions = 0;
        auto* dialog = new CountedDialog(window, &deletions);
        QPointer<QDialog> dialogAlive(dialog);
        // Runs inside the dialog's own event loop, once execHeapModal is waiting. Deleting the
        // window there also destroys the dialog, its child, while it is still asking.
        QTimer::singleShot(0, dialog, [&] {
            if (c.windowGoes)
                delete window;
            else
                dialog->accept();
        });
        int kept = -1;
        // The callback gets the dialog after the answer and before its deletion. If the dialog is
        // gone, it is not called and the result is empty, so `kept` remains -1.
        const std::optional<int> result = execHeapModal(dialog, [&](CountedDialog& d) { kept = d.answer; });
        EXPECT_EQ(result, c.result) << name;
        EXPECT_EQ(kept, c.kept) << name;
        // Exactly one in both cases: the first dialog is freed by the helper, the second by its
        // parent window, and the helper must then not delete it again.
        EXPECT_EQ(deletions, 1) << name;
        EXPECT_TRUE(dialogAlive.isNull()) << name;
        EXPECT_EQ(windowAlive.isNull(), c.windowGoes) << name;
        // The pointer is null if the window has already gone, and deleting null does nothing;
        // otherwise this frees the window.
        delete windowAlive.data();
    }
}

TEST(DialogExt, ShownDialogIsDeletedOnCloseAndExecOnlyHides)
{
    QPointer<ZUVDialogExt> shown = new ZUVDialogExt();
    shown->show();
    shown->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 30000));

    auto* modal = new ZUVDialogExt();
    QPointer<ZUVDialogExt> guard(modal);
    QTimer::singleShot(50, modal, [modal] { modal->close(); });
    EXPECT_EQ(modal->exec(), 0);
    // Gives a deletion queued during exec() the chance to happen, so that the check below would
    // notice it. After exec() the dialog still belongs to the caller, who may read from it and has
    // to delete it.
    QCoreApplication::processEvents();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(modal->isHidden());
    delete modal;
}

TEST(DialogExt, CentresOverTheParentWindowEachTimeItShows)
{
    QWidget parent;
    parent.setGeometry(100, 100, 900, 700);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto* dialog = new ZUVDialogExt(&parent);
    dialog->resize(400, 300);
    // Moved away and shown twice, because a dialog that is centred only when first shown would
    // pass a single round.
    for (int round = 0; round < 2; ++round) {
        dialog->move(0, 0);
        dialog->show();
        EXPECT_EQ(dialog->pos(), centredTopLeft(zuv::platform::frameOf(&parent), zuv::platform::frameOf(dialog).width(),
                                                zuv::platform::frameOf(dialog).height()))
            << round;
        dialog->hide();
    }
    delete dialog;
}

TEST(DialogExt, CentresOverTheWindowOfAChildItIsGiven)
{
    QWidget window;
    window.setGeometry(60, 40, 900, 700);
    auto* corner = new QWidget(&window);
    corner->setGeometry(700, 500, 40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog box;
    box.resize(300, 200);
    // The small widget sits near the lower right, so centring over it would put the box far from
    // the expected place. Its whole window counts: with no frame around it that gives 60 + (900 -
    // 300) / 2 = 360 and 40 + (700 - 200) / 2 = 290.
    setDialogCenter(&box, corner);
    EXPECT_EQ(box.pos(), centredTopLeft(zuv::platform::frameOf(&window), 300, 200));
}

// A size fixed for the English texts keeps the buttons whole: a sheet's "min-width" would let the
// row squeeze one below its text, and a text too long for the box widens it.
TEST(DialogExt, FixedSizeBoxKeepsItsButtonsWhole)
{
    struct Case {
        const char* confirm;
        bool wider;
    };
    for (const Case& c : {Case{"Turn on microphone", false},
                          Case{"Turn on the microphone and the camera for everyone now", true}}) {
        CustomMessageDialog dialog;
        dialog.setMessage("t", "The host want to open your microphone", false);
        dialog.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        dialog.setBtnConfirmText(c.confirm);
        dialog.setBtnCancelText("Keep silent");
        dialog.setFixedSize(400, 200);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        // sizeHint() is the room a button needs for its text under the current style, so a smaller
        // width would mean a clipped text.
        for (QPushButton* button : {dialog.confirmButton(), dialog.cancelButton()})
            EXPECT_GE(button->width(), button->sizeHint().width()) << c.confirm << " " << button->text().toStdString();
        // Only the width may give way: the long text pushes it past the fixed 400, while the
        // height stays at 200 in both cases.
        EXPECT_EQ(dialog.width() > 400, c.wider) << c.confirm;
        EXPECT_EQ(dialog.height(), 200) << c.confirm;
        EXPECT_LE(dialog.confirmButton()->geometry().right(), dialog.width()) << c.confirm;
    }
}

// A roster record stand-in: the application data only hands records to the status hook.
QSharedPointer<StudentInfo> record(int inviteStatus)
{
    // What is stored is a plain int behind a StudentInfo pointer. The deleter turns it back into
    // an int pointer so that it is freed as what it is. Nothing may use its members; the status
    // hook of the test below reads the int.
    return QSharedPointer<StudentInfo>(reinterpret_cast<StudentInfo*>(new int(inviteStatus)),
                                       [](StudentInfo* p) { delete reinterpret_cast<int*>(p); });
}

TEST(AppData, MeetingFullCountsUsersStillBeingCalled)
{
    AppDataHooks hooks;
    // With 30 people present and a limit of 32, the one user still being called makes 31, which is
    // not full yet. The null record must be skipped without being read.
    hooks.participantsCount = [] { return 30; };
    hooks.inviteStatus = [](const StudentInfo& s) { return *reinterpret_cast<const int*>(&s); };
    AppData::setHooks(hooks);
    AppData* data = Singleton<AppData>::instance();
    data->maxMembers = 32;
    data->invitedUsers.clear();
    data->invitedUsers.insert("a", record(0));
    data->invitedUsers.insert("busy", record(2)); // an outcome: not counted
    data->invitedUsers.insert("null", QSharedPointer<StudentInfo>());
    EXPECT_EQ(data->GetUserNumberInCalling(), 1);
    EXPECT_FALSE(data->IsMemberFull());

    data->invitedUsers.insert("b", record(0)); // 30 + 2 reaches the limit
    QString shownText;
    // IsMemberFull opens a modal box when the limit is reached, so the click is prepared first.
    // The text is copied before the box closes and must name the limit.
    clickInModal("btnConfirm", [&shownText](QWidget* box) { shownText = box->findChild<QLabel*>("lbText")->text(); });
    EXPECT_TRUE(data->IsMemberFull());
    EXPECT_TRUE(shownText.contains("32")) << shownText.toStdString();
    data->invitedUsers.clear();
    // The hooks are static and would otherwise go on feeding 30 participants to the tests that
    // follow.
    AppData::setHooks({});
}

// The fixed ratio itself: MainWindowRatioTest, under the user's drags.
TEST(WindowHelpers, MainWindowHasANumberAndStaysOnTop)
{
    QWidget window;
    window.setMinimumSize(100, 100);
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_NE(MacWidgetHelper::getWidgetId(&window), 0);
    MacWidgetHelper::putItOnScreenTop(&window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags are changed, so this checks that it was shown again
    // afterwards.
    EXPECT_TRUE(window.isVisible());
}

TEST(WindowHelpers, NativeHandlersAreReachedWhenInstalled)
{
    MacWidgetHelper::muteLocalVideo(); // nothing installed: no effect
    QStringList calls;
    NativeWindowHandlers handlers;
    handlers.participantNumberChanged = [&calls] { calls << "count"; };
    handlers.externalVideoCaptureStateChanged = [&calls](const QString& id, bool on) {
        calls << id + (on ? ":on" : ":off");
    };
    MacWidgetHelper::setNativeWindowHandlers(handlers);
    // The state arrives as an integer and reaches the handler as a bool, so 0 becomes ":off". This
    // handler runs within the call itself.
    MacWidgetHelper::notifyExternalVideoCaptureStateChanged("cam-1", 0);
    MacWidgetHelper::notifyParticipantNumberChanged();
    EXPECT_EQ(calls, QStringList{"cam-1:off"}); // the count change comes later, on the main queue
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == QStringList(QStringList{"cam-1:off", "count"}); }));
    // The handlers write to the local `calls`, so they are removed before it goes out of scope.
    MacWidgetHelper::setNativeWindowHandlers({});

    QPushButton button("press");
    QSignalSpy released(&button, &QPushButton::released);
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // The press above is left without its release; the helper has to supply it, and exactly one
    // may arrive.
    MacWidgetHelper::mockMouseRelease(&button);
    EXPECT_EQ(released.size(), 1);
}

TEST(MainWidget, ShowRestoresAMinimisedWindowBeforeReporting)
{
    ZUVMainWidget main;
    QList<bool> minimisedWhenReported;
    QObject::connect(&main, &ZUVMainWidget::visibleChanged, [&](bool visible) {
        if (visible)
            minimisedWhenReported << main.isMinimized();
    });
    main.setWindowState(Qt::WindowMinimized);
    QShowEvent show;
    // The show event is sent by hand, so the minimised state is still set when the handler starts
    // and no window manager can alter it in between.
    QCoreApplication::sendEvent(&main, &show);
    ASSERT_FALSE(minimisedWhenReported.isEmpty());
    // The first report counts: whoever listens to the signal must already find the window
    // restored, so the restoring has to come before the signal.
    EXPECT_FALSE(minimisedWhenReported.first());
    main.setAppIconAndTitle(QIcon(), "any title");
    // The title passed in is not the one that ends up on the window.
    EXPECT_NE(main.windowTitle(), "any title");
    main.hide();
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any widget is created, and so before the tests run. It also takes Qt's own
    // options out of argv before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests register themselves during static initialisation, so the one defined below this
    // function runs as well.
    return RUN_ALL_TESTS();
}

// A part of a picture scaled to cover a window paints as that part of the scaled picture, without
// the scaled copy: every source pixel its own colour, compared away from the scaled pixels' edges.
TEST(Images, APartOfACoveringPicturePaintsAsThatPartOfTheScaledPicture)
{
    struct Case {
        QSize picture, covered;
        QRect part;
        int scale;  // covering pixels per picture pixel
    };
    // The scale is the larger of the two ratios, so that the picture covers the area: 20x10 over
    // 300x300 gives max(15, 30) = 30 and a scaled picture of 600x300; over 300x100 it gives
    // max(15, 10) = 15 and 300x150. In the last case the part spans x from 500 to 699, while the
    // scaled picture ends at 599.
    const Case cases[] = {{{20, 10}, {300, 300}, {100, 50, 150, 100}, 30},
                          {{20, 10}, {300, 100}, {0, 0, 300, 100}, 15},
                          {{10, 20}, {300, 300}, {200, 250, 100, 50}, 30},
                          {{20, 10}, {300, 300}, {500, 250, 200, 100}, 30}};  // reaches past the picture
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2 over %3x%4").arg(c.picture.width()).arg(c.picture.height())
                         .arg(c.covered.width()).arg(c.covered.height()).toStdString());
        QImage picture(c.picture, QImage::Format_RGB32);
        // Each pixel has a colour that tells its column and row; the largest value is 19 * 12 =
        // 228, so no channel overflows.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 12, y * 12, 100));
        // The reference is scaled without smoothing, so it holds nothing but the original colours.
        const QImage scaled = picture.scaled(c.covered, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
        QImage painted(c.part.size(), QImage::Format_RGB32);
        painted.fill(Qt::black);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&painted);
            drawPartOfCovering(painter, painted.rect(), picture, c.covered, c.part);
        }
        int compared = 0;
        for (int y = 0; y < painted.height(); y += 3)
            for (int x = 0; x < painted.width(); x += 3) {
                const QPoint at = c.part.topLeft() + QPoint(x, y);
                const int ex = at.x() % c.scale, ey = at.y() % c.scale;
                // Keeps two pixels away from each edge, where rounding may pick the neighbouring
                // source pixel: at scale 30 the offsets 2 to 27 are compared, at 15 those from 2
                // to 12.
                if (ex < 2 || ex > c.scale - 3 || ey < 2 || ey > c.scale - 3) continue;
                // Beyond the scaled picture nothing may be painted, so the black fill has to be
                // still there.
                const QRgb expected = scaled.rect().contains(at) ? scaled.pixel(at) : qRgb(0, 0, 0);
                if (painted.pixel(x, y) != expected) {
                    ADD_FAILURE() << "at " << x << "," << y;
                    // Leaves at the first difference, as a shifted picture would otherwise report
                    // hundreds of them.
                    return;
                }
                ++compared;
            }
        // Makes sure that the skipping above did not leave the loop with next to nothing to
        // compare.
        EXPECT_GT(compared, 100);
    }
}
