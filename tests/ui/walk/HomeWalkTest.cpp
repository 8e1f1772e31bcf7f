// The home window in English and in Chinese against the local meeting service's portal page: as a
// new user first sees it, and after signing in. Both languages in one test, as the home window is
// one per process and keeps its page; the page takes the language with its address on a reload.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QTimer>

#include "BundleStrings.h"
#include "DBRecordStore.h"
#include "Keychain.h"
#include "MacHelper.h"
#include "ModalAlert.h"
#include "RecordingConversion.h"
#include "ZuvUtil.h"
#include "PremeetingManager.h"
#include "PremeetingTestEnv.h"
#include "TestService.h"
#include "UCAuth.h"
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

// The page's box of that name over the home window, on the screen.
QMessageBox* shownBox(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == name &&
                                                       box->windowHandle() && box->windowHandle()->isExposed())
            return box;
    return nullptr;
}

// Clicks the button of a row's actions on the recordings page, without waiting for the page: a
// confirmation holds it until the box is answered.
void clickRowAction(zuv::platform::WebView* view, int row, int action)
{
    view->evaluateJavaScript(QStringLiteral("document.querySelectorAll('#rec-body tr')[%1]"
                                            ".querySelectorAll('.actions button')[%2].click()")
                                 .arg(row)
                                 .arg(action),
                             [](const QVariant&, bool) {});
}

// Reads a box over the home window once it shows, then answers it with its first button. Looked
// for from a timer: a box of the page's runs a loop of its own until it is answered.
void readAndAnswer(Walk& walk, QWidget* home, const char* name, const QString& picture)
{
    bool done = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox(name);
        if (!box) return;
        poll.stop();
        walk.lookOver(box, home, picture);
        if (!box->buttons().isEmpty()) box->buttons().first()->click();
        done = true;
    });
    poll.start();
    EXPECT_TRUE(waitFor([&] { return done; }, 30000)) << picture.toStdString() << ": no box";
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
    // One whose folder has gone: Open warns. One the transcoder converts now: Delete warns.
    RecordRow gone = row;
    gone.conferenceName = "Gone(123456780)";
    gone.fileName = "gone_0.mp4";
    gone.fullPath = "/no/such/folder/gone_0.mp4";
    const QString busyFolder = util::recordSavedPath(MacHelper::getExecutableName()) + "2026-12-28-15-45-35-Busy-124";
    ASSERT_TRUE(QDir().mkpath(busyFolder + "/tmp"));
    RecordRow busy = row;
    busy.conferenceName = "Busy(123456781)";
    busy.fileName = "busy_0.mp4";
    busy.fullPath = busyFolder + "/busy_0.mp4";
    QLockFile transcoder(RecordingConversion::lockPath(busyFolder));
    ASSERT_TRUE(transcoder.tryLock(0));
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
        // As a client started anew: its user-centre key is empty until the page hands one over,
        // whether it signs in or resumes with the kept token.
        UCAuth::instance()->accessToken.clear();
        UCAuth::instance()->macKey.clear();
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
        EXPECT_TRUE(waitFor([] { return !UCAuth::instance()->macKey.isEmpty(); }, 10000))
            << "signed in without the user-centre key";
        walk.look(home, "home", view);
        // The recordings page: the start in the user's local date and time. The signed-in user's
        // database opens once the page has signed in.
        if (!added) {
            added = waitFor([&] { return !RecordStore::installed()->addRow(row).isEmpty(); }, 30000);
            ASSERT_TRUE(added) << "the signed-in user's database did not open";
            ASSERT_FALSE(RecordStore::installed()->addRow(gone).isEmpty());
            ASSERT_FALSE(RecordStore::installed()->addRow(busy).isEmpty());
        }
        evaluate(view, "location.hash = '#/recordings'");
        ASSERT_TRUE(waitFor([&] {
            return viewShown(view, "view-recordings") &&
                   evaluate(view, "document.querySelectorAll('#rec-body tr').length").toInt() >= 3;
        }, 30000)) << "the recordings page did not show the recording: "
                   << evaluate(view, "document.getElementById('view-recordings').hidden + ' ' +"
                                     " document.querySelectorAll('#rec-body tr').length + ' ' +"
                                     " document.getElementById('rec-count').textContent + ' ' + location.hash")
                          .toString()
                          .toStdString();
        EXPECT_EQ(evaluate(view, "document.querySelector('#rec-body tr').children[2].textContent").toString(),
                  localStart);
        walk.look(home, "recordings", view);
        // The boxes of the page over the home window, away from the screen's middle, where a box
        // centred on the screen would also be centred on it. Rows newest first, of one start:
        // in the order they were added.
        const QPoint place = home->pos();
        home->move(40, 30);
        ASSERT_TRUE(waitFor([&] { return zuv::platform::frameOf(home).x() < 100; }, 5000));
        const auto rowOf = [&](const char* name) {
            return evaluate(view, QStringLiteral("Array.from(document.querySelectorAll('#rec-body tr'))"
                                                 ".findIndex(r => r.children[0].textContent.startsWith('%1'))")
                                      .arg(QLatin1String(name)))
                .toInt();
        };
        clickRowAction(view, rowOf("Gone"), 0);
        readAndAnswer(walk, home, "ModalAlert", "recordings-open-warning");
        clickRowAction(view, rowOf("Busy"), 3);
        readAndAnswer(walk, home, "PageConfirm", "recordings-delete-confirm");
        readAndAnswer(walk, home, "ModalAlert", "recordings-delete-converting");
        EXPECT_TRUE(QFileInfo::exists(busyFolder + "/tmp")) << "a recording being converted was deleted";
        // The start-up check's box where the disk is all but full (its answer would quit: answered here).
        ModalAlert::show(BundleStrings::localized("Meeting", "Space Hint"),
                         BundleStrings::localized("Meeting", "Space Hint Detail"), home->vc());
        readAndAnswer(walk, home, "ModalAlert", "home-disk-full");
        home->move(place);
        evaluate(view, "location.hash = '#/'");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace
