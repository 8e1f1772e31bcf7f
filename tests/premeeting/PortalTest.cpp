#include "PremeetingTestEnv.h"

#include "DBManager.h"
#include "Keychain.h"
#include "PremeetingManager.h"
#include "TestService.h"
#include "UCAuth.h"
#include "WebProfile.h"
#include "system/UserDefaults.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <csignal>
#include <sys/types.h>

#include <QApplication>
#include <QTimer>

using namespace premeeting_test;

// The whole road a user takes, against the local meeting service's portal page; the in-meeting
// side is played by the test on the bus.
TEST(Portal, SignInJoinHideAndComeBack)
{
    // A service of its own: the faults below would meet every other sign-in on the shared one.
    zuv::test::PrivateService own;
    const zuv::test::ServiceInfo& service = own.info();
    configure(QString::fromStdString(service.portalBase()),
              {"MEETING_SERVER=" + QString::fromStdString(service.restBase(0)),
               "MEETING_LOGIN_SERVER=" + QString::fromStdString(service.restBase(0))});
    // Signed out to begin with: a run before this one in the same session (a retry) left its
    // token in the credential store, and the page would sign in with it and skip the form.
    zuv::platform::Keychain(QStringLiteral("ZUVMeeting")).removeSecret("UC_TOKEN");
    PremeetingManager::getInstance()->init();
    BusRecorder bus;

    ZUVApp::notify("APPSTARTED", "");
    PreMeetingWC* wc = PreMeetingWC::shareInstance();
    ASSERT_TRUE(wc->isVisible());
    zuv::platform::WebView* view = wc->vc()->webView();
    // The page is served over TLS by the test CA, which the web view trusts through the CA file.
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, "!!document.getElementById('view-signin') && !document.getElementById('view-signin').hidden")
            .toBool();
    }, 30000)) << "home page did not show its sign-in form";
    EXPECT_TRUE(waitFor([&] { return wc->vc()->isPageShown() && !wc->vc()->isLoadingShown(); }));

    // A failed sign-in says what went wrong in the user's words, never the server's or the code's.
    struct Refusal {
        const char* fault; // a rule for the service, or nullptr
        const char* password;
        const char* shown;
    } refusals[] = {
        {nullptr, "wrong", "Wrong account or password."},
        {R"({"host":0,"method":"POST","path":"^/portal/api/signin","kind":"status","status":503,"count":1})",
         "alice-pass", "The server could not handle the request. Try again later."},
        // Four: the browser sends a request again, up to twice, when a reused connection drops it.
        {R"({"host":0,"method":"POST","path":"^/portal/api/signin","kind":"drop","count":4})", "alice-pass",
         "The server could not be reached. Check the network and try again."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.shown);
        const int rule = r.fault ? QJsonDocument::fromJson(QByteArray::fromStdString(service.controlPost("/faults", r.fault)))
                                       .object().value("id").toInt()
                                 : 0;
        evaluate(view, QString("document.getElementById('signin-error').textContent = '';"
                               "document.getElementById('signin-name').value = 'alice';"
                               "document.getElementById('signin-org').value = 'zuv';"
                               "document.getElementById('signin-password').value = '%1';"
                               "document.getElementById('signin-submit').click();")
                           .arg(r.password));
        EXPECT_TRUE(waitFor([&] {
            return evaluate(view, "document.getElementById('signin-error').textContent").toString() == r.shown;
        })) << evaluate(view, "document.getElementById('signin-error').textContent").toString().toStdString();
        EXPECT_TRUE(waitFor([&] { return !evaluate(view, "document.getElementById('signin-submit').disabled").toBool(); }));
        // What the page left of the rule is used up here, not by the next sign-in.
        for (const QJsonValue& f : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/faults"))).array()) {
            for (int left = f.toObject().value("id").toInt() == rule ? f.toObject().value("count").toInt() : 0; left > 0; --left)
                zuv::test::httpRequest("POST", service.portalBase() + "api/signin", "{}", {}, service.caFile());
        }
    }

    evaluate(view, "document.getElementById('signin-name').value = 'alice';"
                   "document.getElementById('signin-org').value = 'zuv';"
                   "document.getElementById('signin-password').value = 'alice-pass';"
                   "document.getElementById('signin-submit').click();");
    PreMeetingService* pageService = wc->vc()->preMeetingService();
    ASSERT_TRUE(waitFor([&] { return pageService->userId() == "ualice"; })) << "the page did not sign in";
    ASSERT_TRUE(waitFor([] { return !UCAuth::instance()->accessToken.isEmpty(); }));
    EXPECT_FALSE(UCAuth::instance()->macKey.isEmpty());
    EXPECT_TRUE(waitFor([&] {
        return !evaluate(view, "document.getElementById('view-home').hidden").toBool();
    }));

    // The user-centre token sits in the credential store, not in a settings file.
    zuv::platform::Keychain keychain(QStringLiteral("ZUVMeeting"));
    std::optional<QString> secret;
    ASSERT_TRUE(waitFor([&] { return (secret = keychain.secret("UC_TOKEN")).has_value(); }))
        << "UC_TOKEN never reached the credential store";
    EXPECT_TRUE(secret->contains(UCAuth::instance()->accessToken));
    EXPECT_EQ(keychain.lastBackend(), zuv::platform::Keychain::Backend::SecretService);
    auto& defaults = zuv::platform::UserDefaults::standard();
    defaults.sync();
    QFile file(defaults.fileName());
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains(UCAuth::instance()->macKey.toUtf8()));
    }

    evaluate(view, "document.getElementById('join-number').value = '123 456 789';"
                   "document.getElementById('join-camera').checked = true;"
                   "document.getElementById('join-submit').click();");
    ASSERT_TRUE(waitFor([&] { return bus.count("JOINMEETING") == 1; }));
    const QJsonObject request = QJsonDocument::fromJson(bus.last("JOINMEETING").toUtf8()).object();
    EXPECT_EQ(request.value("conferenceId").toString(), "123456789");
    EXPECT_EQ(request.value("nickName").toString(), "Alice");
    EXPECT_EQ(request.value("enableCamera").toBool(), true);
    EXPECT_EQ(request.value("enableMicrophone").toBool(true), false);
    EXPECT_EQ(request.value("app_mode").toInt(), 1);
    EXPECT_TRUE(request.value("attendeeKey").isString());
    const QJsonObject auth = QJsonDocument::fromJson(request.value("meetingAuth").toString().toUtf8()).object();
    EXPECT_EQ(auth.value("token").toString(), pageService->meetingToken());
    EXPECT_EQ(auth.value("user_info").toObject().value("uid").toString(), "ualice");

    // A failed join tells the user why.
    ZUVApp::notify("JOINMEETINGRESULT", R"({"result": false, "errorMessage": "the media engine is unavailable"})");
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view, "document.getElementById('banner').textContent").toString()
               == "Could not join: the media engine is unavailable";
    })) << evaluate(view, "document.getElementById('banner').textContent").toString().toStdString();

    ZUVApp::notify("HIDEPREMEETING", "");
    EXPECT_FALSE(wc->isVisible());
    ZUVApp::notify("JOINMEETINGRESULT", R"({"result": true})");
    ZUVApp::notify("MEETINGENDED", "");
    EXPECT_TRUE(wc->isVisible());
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, "window.__bridgeEvents.some(function (e) { return e.name === 'leaveConferenceCallback'; })")
            .toBool();
    }));
    // The page asks the service whether the meeting still runs; this one never opened.
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view, "document.getElementById('banner').textContent").toString() == "The meeting has ended.";
    })) << evaluate(view, "document.getElementById('banner').textContent").toString().toStdString();

    // A class made on the page is joined as a class: the client opens its window by the app mode.
    evaluate(view, "document.getElementById('join-number').value = ''; document.getElementById('create-class').click();");
    ASSERT_TRUE(waitFor([&] { return !evaluate(view, "document.getElementById('join-number').value").toString().isEmpty(); }));
    evaluate(view, "document.getElementById('join-submit').click();");
    ASSERT_TRUE(waitFor([&] { return bus.count("JOINMEETING") == 2; }));
    EXPECT_EQ(QJsonDocument::fromJson(bus.last("JOINMEETING").toUtf8()).object().value("app_mode").toInt(), 2);
    ZUVApp::notify("JOINMEETINGRESULT", R"({"result": false})");

    // The portal recorded what it heard, and the sign-in asked for a log-upload command.
    std::string events;
    EXPECT_TRUE(waitFor([&] {
        events = service.controlGet("/portal/events");
        return events.find("leaveConferenceCallback") != std::string::npos;
    }));
    EXPECT_NE(events.find("loginCallback"), std::string::npos);
    EXPECT_EQ(events.find(pageService->meetingToken().toStdString()), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return service.controlGet("/logcmd/requests").find("\"has_token\":true") != std::string::npos; }));

    // The page's process dies (killed, crashed) while the window shows: the window does not stay
    // blank; the page comes back, signed in again with the kept token.
    const qint64 pagePid = view->page()->renderProcessPid();
    ASSERT_GT(pagePid, 0);
    ASSERT_EQ(::kill(pid_t(pagePid), SIGKILL), 0);
    EXPECT_TRUE(waitFor([&] {
        return view->page()->renderProcessPid() > 0 && view->page()->renderProcessPid() != pagePid &&
               evaluate(view, "!document.getElementById('view-home').hidden && !document.getElementById('who').hidden")
                   .toBool();
    }, 30000)) << "the home page did not come back after its process died";
    EXPECT_TRUE(waitFor([&] { return wc->vc()->isPageShown() && !wc->vc()->isLoadingShown(); }));

    // The service no longer knows the session (as after a restart): the page signs in again with
    // the kept token; when the service refuses that too, the page is signed out, with the form,
    // the kept token gone and the user's recordings closed, never signed in and out at once.
    struct Gone {
        const char* refuse;  // the service's refusals, beside the meeting list's
        bool signedIn;
    } gone[] = {{nullptr, true}, {R"({"host":0,"method":"POST","path":"^/portal/api/resume","kind":"status","status":401,"count":1})", false}};
    // The page's requests in flight: a round is over once its renewal and the call it repeats are
    // done (2 s without a request, room for the sign-in's round trip to the program between them), or
    // the next round's refusal would meet this round's repeated call.
    evaluate(view, "(function () { var f = window.fetch; window.__inFlight = 0; window.fetch = function () {"
                   " window.__inFlight++; return f.apply(this, arguments).finally(function () { window.__inFlight--; });"
                   " }; })()");
    const auto settled = [&] {
        QElapsedTimer quiet;
        quiet.start();
        return waitFor([&] {
            if (evaluate(view, "window.__inFlight").toInt() != 0) quiet.restart();
            return quiet.elapsed() >= 2000;
        }, 20000);
    };
    for (const Gone& g : gone) {
        SCOPED_TRACE(g.signedIn ? "signed in again" : "signed out");
        service.controlPost("/faults", R"({"host":0,"method":"GET","path":"^/portal/api/meetings$","kind":"status","status":401,"count":1})");
        if (g.refuse) service.controlPost("/faults", g.refuse);
        evaluate(view, "document.getElementById('banner').textContent = ''; location.hash = '#/settings';");
        evaluate(view, "location.hash = '#/home';");
        const QString state = "JSON.stringify({signin: !document.getElementById('view-signin').hidden,"
                              " home: !document.getElementById('view-home').hidden, who: !document.getElementById('who').hidden,"
                              " banner: document.getElementById('banner').textContent})";
        const QString expected = g.signedIn ? R"({"signin":false,"home":true,"who":true,"banner":""})"
                                            : R"({"signin":true,"home":false,"who":false,"banner":"You are not signed in. Sign in again."})";
        // Every refusal used up: the page has asked all it was going to.
        EXPECT_TRUE(waitFor([&] {
            return service.controlGet("/faults").find("\"count\":1") == std::string::npos &&
                   evaluate(view, state).toString() == expected;
        })) << evaluate(view, state).toString().toStdString() << " " << service.controlGet("/faults");
        EXPECT_TRUE(settled()) << "the page's requests did not end";
        EXPECT_EQ(evaluate(view, state).toString(), expected);
        EXPECT_EQ(DBManager::shareInstance()->isInitialized(), g.signedIn);
        const std::optional<QString> kept = keychain.secret("UC_TOKEN");
        EXPECT_EQ(kept && kept->contains("access_token"), g.signedIn) << (kept ? kept->toStdString() : "none");
    }
}
