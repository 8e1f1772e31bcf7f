// The meeting's windows that hold a page of the local meeting service, in English and in Chinese:
// the host's breakout rooms and the live settings, each as the meeting window shows it. Pictures go
// to <build>/test-artifacts/ui_screens_walk/<language>/ and are read as the other screens are.

#include "WalkSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QResource>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineProfile>

#include "BreakoutRoom.h"
#include "LiveSettingDialog.h"
#include "MeetingDialog.h"
#include "TestService.h"
#include "WebProfile.h"
#include "ZUVApp.h"
#include "ZUVWebWidget.h"
#include "util/Utils.h"
#include "WalkStyle.h"

namespace {

using namespace ui_walk;

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

QString base()
{
    QString b = QString::fromStdString(service().restBase(0));
    while (b.endsWith('/')) b.chop(1);
    return b;
}

class MeetingPagesWalk : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        applyProgramStyle();
        // The program's settings, the live settings server turned to this service's.
        QFile in(kResources + "/AppSettings.ini");
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        text.replace("https://127.0.0.1:18441", base());
        const QString file = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/walk-AppSettings.ini";
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        ZUVApp::getInstance()->openSettings(file);
    }

    const Language& language() const { return kLanguages[GetParam()]; }
    QString lang() const { return language().english ? QStringLiteral("en-US") : QStringLiteral("zh-CN"); }
};

TEST_P(MeetingPagesWalk, BreakoutRoomsAndLiveSettings)
{
    Translations t(language());
    Walk walk(language());
    QWidget meeting;
    meeting.resize(1024, 640);
    meeting.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meeting));

    // The host's breakout rooms with two participants, the meeting's answers given by the walk.
    BreakoutPageRoad road;
    const QString page = base() + "/toolpages/breakout/?conferenceId=c1&uid=ualice&lang=" + lang();
    road.pageUrl = [page] { return std::optional<QString>(page); };
    road.allowedOrigins = [] { return QSet<QString>{ZUVWebWidget::originOf(QUrl(base()))}; };
    road.isMeHost = [] { return true; };
    road.inBreakoutRoom = [] { return false; };
    road.listParticipant = [](const QString&) {};
    road.getBreakoutRooms = [] {};
    road.log = [](int, const QString&) {};
    road.commonBridge = [](const QString& method, const QJsonObject&, const QString& id, QWidget* caller) {
        auto* web = qobject_cast<ZUVWebWidget*>(caller);
        if (!web) return false;
        QJsonDocument answer;
        if (method == "getParticipant")
            answer = QJsonDocument(QJsonObject{{"pid", "ualice"}, {"name", "Alice"}, {"role", "host"}});
        else if (method == "getParticipants")
            answer = QJsonDocument(QJsonArray{QJsonObject{{"pid", "ualice"}, {"name", "Alice"}, {"role", "host"}},
                                              QJsonObject{{"pid", "ubob"}, {"name", "Bob"}, {"role", "attendee"}},
                                              QJsonObject{{"pid", "ucarol"}, {"name", "Carol"}, {"role", "attendee"}}});
        else
            return false;
        web->callbackToJavaScript(id, QString::fromUtf8(answer.toJson(QJsonDocument::Compact)));
        return true;
    };
    QObject quiet;  // no breakout service behind the page
    {
        // Before its page comes, the window still covers what lies behind it.
        BreakoutPageRoad waiting = road;
        waiting.pageUrl = [] { return std::optional<QString>(); };
        BreakoutRoom rooms(&meeting, waiting, &quiet, &quiet);
        rooms.resize(640, 520);
        walk.look(&rooms, "breakout-rooms-no-page");
        rooms.hide();
    }
    {
        BreakoutRoom rooms(&meeting, road, &quiet, &quiet);
        rooms.resize(640, 520);
        zuv::platform::WebView* view = rooms.webWidget()->view();
        ASSERT_TRUE(pageShows(view, "document.readyState === 'complete' && !!window.breakout &&"
                                    " document.querySelectorAll('#people tr').length === 2"))
            << "the breakout page did not load: " << view->url().toString().toStdString();
        walk.look(&rooms, "breakout-rooms", view);
        rooms.hide();
    }

    // The live settings, as the live button opens them over the meeting window. Their address
    // names no language: the page takes the desktop's, as a Chinese user's web engine reports it.
    QWebEngineProfile* pages = zuv::platform::WebProfile::create(QStringLiteral("meeting-pages"));
    const QString accepted = pages->httpAcceptLanguage();
    pages->setHttpAcceptLanguage(language().english ? QStringLiteral("en-US") : QStringLiteral("zh-CN,zh"));
    auto* live = new LiveSettingDialog(nullptr, nullptr, true);
    auto* dialog = new MeetingDialog(live, QCoreApplication::translate("LiveSettingDialog", "Live settings"), &meeting, true);
    dialog->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog->setReloadable(true);
    dialog->resize(550, std::min(meeting.height(), 600));
    zuv::platform::WebView* view = live->page()->view();
    ASSERT_TRUE(pageShows(view, "document.readyState === 'complete' && !!window.live && window.live.ready"))
        << "the live settings page did not load: " << view->url().toString().toStdString();
    walk.look(dialog, "live-settings", view);
    // Its reload button shows its picture: it looks unlike a button of the same bar with none.
    QToolButton* reload = dialog->toolButtonReload;
    ASSERT_TRUE(reload->isVisible());
    auto* bare = new QToolButton(reload->parentWidget());
    bare->setObjectName(QStringLiteral("walkBareButton"));
    bare->setFixedSize(reload->size());
    bare->ensurePolished();
    EXPECT_FALSE(reload->grab().toImage() == bare->grab().toImage()) << "the reload button shows an empty box";
    delete dialog;
    pages->setHttpAcceptLanguage(accepted);
}

INSTANTIATE_TEST_SUITE_P(Languages, MeetingPagesWalk, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kLanguages[info.param].name); });

}  // namespace
