// Signing in on a desktop whose keyring is locked: the token goes to the private file, the page
// gets its answer and the main loop keeps turning. Runs in a D-Bus session of its own.
#include "PremeetingTestEnv.h"

#include "Keychain.h"
#include "LockedKeyring.h"
#include "PremeetingManager.h"
#include "TestService.h"
#include "UCAuth.h"
#include "WebProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace premeeting_test;

namespace {

// The longest the main loop went without running a 50 ms timer.
struct Heartbeat {
    QTimer timer;
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    Heartbeat()
    {
        sinceLast.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestGap = std::max(longestGap, sinceLast.restart());
        });
        timer.start(50);
    }
};

} // namespace

TEST(LockedKeyringSignIn, CompletesWithTheTokenInThePrivateFile)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    configure(QString::fromStdString(service.portalBase()),
              {"MEETING_SERVER=" + QString::fromStdString(service.restBase(0)),
               "MEETING_LOGIN_SERVER=" + QString::fromStdString(service.restBase(0))});
    PremeetingManager::getInstance()->init();
    ZUVApp::notify("APPSTARTED", "");
    PreMeetingWC* wc = PreMeetingWC::shareInstance();
    zuv::platform::WebView* view = wc->vc()->webView();
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, "!!document.getElementById('view-signin') && !document.getElementById('view-signin').hidden")
            .toBool();
    }, 30000)) << "home page did not show its sign-in form";

    Heartbeat heartbeat;
    evaluate(view, "document.getElementById('signin-name').value = 'alice';"
                   "document.getElementById('signin-org').value = 'zuv';"
                   "document.getElementById('signin-password').value = 'alice-pass';"
                   "document.getElementById('signin-submit').click();");
    PreMeetingService* pageService = wc->vc()->preMeetingService();
    ASSERT_TRUE(waitFor([&] { return pageService->userId() == "ualice"; }, 30000)) << "the page did not sign in";
    ASSERT_TRUE(waitFor([&] { return !evaluate(view, "document.getElementById('view-home').hidden").toBool(); }))
        << "the home view never showed";
    EXPECT_TRUE(evaluate(view, "document.getElementById('signin-error').hidden").toBool())
        << evaluate(view, "document.getElementById('signin-error').textContent").toString().toStdString();
    // A keyring prompt would hold the main thread for about a minute; a loaded machine, a few seconds.
    EXPECT_LT(heartbeat.longestGap, 8000) << "the main loop stood still";

    zuv::platform::Keychain keychain(QStringLiteral("ZUVMeeting"));
    const std::optional<QString> secret = keychain.secret("UC_TOKEN");
    ASSERT_TRUE(secret.has_value()) << "the token was lost";
    EXPECT_TRUE(secret->contains(UCAuth::instance()->accessToken));
    EXPECT_EQ(keychain.lastBackend(), zuv::platform::Keychain::Backend::File);
}

int main(int argc, char** argv)
{
    zuv::test::runInsideLockedKeyring(argc, argv, "locked");
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
