// The home window in English and in Chinese against the local meeting service's portal page: as a
// new user first sees it, and after signing in. Both languages in one test, as the home window is
// one per process and keeps its page; the page takes the language with its address on a reload.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "DBRecordStore.h"
#include "Keychain.h"
#include "PremeetingManager.h"
#include "PremeetingTestEnv.h"
#include "TestService.h"
#include "WalkSupport.h"

using namespace premeeting_test;
using namespace ui_walk;

namespace {

bool viewShown(zuv::platform::WebView* view, const char* id)
{
    return evaluate(view, QStringLiteral("!!document.getElementById('%1') && !document.getElementById('%1').hidden")
                              .arg(QLatin1String(id)))
        .toBool();
}

TEST(HomeWalk, SignInAndHomeInBothLanguages)
{
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    configure(QString::fromStdString(service.portalBase()),
              {"MEETING_SERVER=" + QString::fromStdString(service.restBase(0)),
               "MEETING_LOGIN_SERVER=" + QString::fromStdString(service.restBase(0))});
    // Signed out to begin with, so that the page shows its form.
    zuv::platform::Keychain(QStringLiteral("ZUVMeeting")).removeSecret("UC_TOKEN");
    PremeetingManager::getInstance()->init();
    ZUVApp::notify("APPSTARTED", "");
    // One local recording, begun at a moment written in UTC as the database may hold it.
    DBRecordStore::install();
    RecordRow row;
    row.conferenceId = "123456789";
    row.conferenceName = "Physics(123456789)";
    row.fileName = "physics.mp4";
    row.beginTime = "2026-12-28T15:45:35Z";
    row.seconds = 75;
    row.fullPath = QDir::temp().filePath("physics.mp4");
    bool added = false;
    const QString localStart =
        QDateTime::fromString(row.beginTime, Qt::ISODate).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    PreMeetingWC* home = PreMeetingWC::shareInstance();
    home->resize(960, 640);
    zuv::platform::WebView* view = home->vc()->webView();

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        QLocale::setDefault(language.english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                             : QLocale(QLocale::Chinese, QLocale::China));
        Translations t(language);
        Walk walk(language);
        home->vc()->reload();
        const QString lang = language.english ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
        // The new document, done loading, showing the form or the signed-in home with its name.
        ASSERT_TRUE(waitFor([&] {
            return evaluate(view, QStringLiteral("location.search.includes('lang=%1') && document.readyState === 'complete'")
                                      .arg(lang))
                       .toBool() &&
                   (viewShown(view, "view-signin") ||
                    (viewShown(view, "view-home") && viewShown(view, "who") &&
                     !evaluate(view, "document.getElementById('who-name').textContent").toString().isEmpty()));
        }, 30000)) << "the home page did not show";
        ASSERT_TRUE(waitFor([&] { return home->vc()->isPageShown() && !home->vc()->isLoadingShown(); }));
        if (viewShown(view, "view-signin")) {
            walk.look(home, "home-signin", view);
            evaluate(view, "document.getElementById('signin-name').value = 'alice';"
                           "document.getElementById('signin-org').value = 'zuv';"
                           "document.getElementById('signin-password').value = 'alice-pass';"
                           "document.getElementById('signin-submit').click();");
            ASSERT_TRUE(waitFor([&] { return viewShown(view, "view-home") && viewShown(view, "who"); }, 30000))
                << "the page did not sign in";
        }
        walk.look(home, "home", view);
        // The recordings page: the start in the user's local date and time. The signed-in user's
        // database opens once the page has signed in.
        if (!added) {
            added = waitFor([&] { return !RecordStore::installed()->addRow(row).isEmpty(); }, 30000);
            ASSERT_TRUE(added) << "the signed-in user's database did not open";
        }
        evaluate(view, "location.hash = '#/recordings'");
        ASSERT_TRUE(waitFor([&] {
            return viewShown(view, "view-recordings") &&
                   evaluate(view, "document.querySelectorAll('#rec-body tr').length").toInt() >= 1;
        }, 30000)) << "the recordings page did not show the recording: "
                   << evaluate(view, "document.getElementById('view-recordings').hidden + ' ' +"
                                     " document.querySelectorAll('#rec-body tr').length + ' ' +"
                                     " document.getElementById('rec-count').textContent + ' ' + location.hash")
                          .toString()
                          .toStdString();
        EXPECT_EQ(evaluate(view, "document.querySelector('#rec-body tr').children[2].textContent").toString(),
                  localStart);
        walk.look(home, "recordings", view);
        evaluate(view, "location.hash = '#/'");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace
