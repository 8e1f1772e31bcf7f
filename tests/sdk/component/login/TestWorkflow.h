/*
 * Gives the login tests the surroundings a login client needs: a workflow to write its records
 * into, a catcher for its results and a Qt event loop. The client may call the workflow and the
 * catcher from worker threads while the test thread polls them through spinUntil, so both guard
 * their data with a mutex. QtEnvironment must have created the application before anything spins
 * the loop.
 */
#pragma once

// A stand-in for the meeting workflow: owns the records the login client fills and notes its calls.

#include "login/ILoginWorkflow.h"
#include "login/MeetingLoginApiHelper.h"
#include "records/MeetingInfo.h"
#include "server/TenantInfo.h"
#include "server/ZUVUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class TestWorkflow : public ILoginWorkflow {
public:
    void withRecords(
        const std::function<void(ZUVSDK::MeetingInfo&, ZUVSDK::TenantInfo&, ZUVSDK::ZUVUser&)>& fn) override
    {
        // The mutex is not recursive and stays held while fn runs, so fn must not call another
        // locking method of this class.
        std::lock_guard lock(m_lock);
        fn(meeting, tenant, account);
    }
    void setDefaultBannerId(const std::string& id) override
    {
        std::lock_guard lock(m_lock);
        bannerId = id;
    }
    void setServerRouteList(std::vector<QJsonObject>& r) override
    {
        std::lock_guard lock(m_lock);
        routes = r;
    }
    void switchDomain(ZUVSDK::ServerDomainType kind, const wchar_t* url) override
    {
        std::lock_guard lock(m_lock);
        domains.emplace_back(kind, url ? url : L"");
    }
    bool postErrorLog(std::string tag, std::string message, std::string) override
    {
        std::lock_guard lock(m_lock);
        errorLogs.push_back(tag + ":" + message);
        return true;
    }
    void onLogined() override { ++logined; }
    MeetingLoginApiHelper* loginHelper() const override { return client; }

    ZUVSDK::ZUVUser accountCopy()
    {
        std::lock_guard lock(m_lock);
        return account;
    }

    // The fields are public, and tests read some of them directly without this lock, which is
    // sound only once the login has finished.
    std::mutex m_lock;
    ZUVSDK::MeetingInfo meeting;
    ZUVSDK::TenantInfo tenant;
    ZUVSDK::ZUVUser account;
    std::string bannerId;
    std::vector<QJsonObject> routes;
    std::vector<std::pair<int, std::wstring>> domains;
    std::vector<std::string> errorLogs;
    std::atomic<int> logined{0};
    MeetingLoginApiHelper* client = nullptr;
};

// A Qt application for the test program: the login client's timer and replies need an event loop.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QCoreApplication* m_app = nullptr;
};

// Runs the event loop until pred holds or the time is up.
template <class Pred>
bool spinUntil(Pred pred, int ms = 20000)
{
    // The condition is tested before the first round and once more after the time is up, so one
    // that becomes true in the last round still counts.
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

struct ResultCatcher : ILoginEvent {
    void onReturnLoginResult(bool ok, std::string message) override
    {
        std::lock_guard lock(m);
        results.emplace_back(ok, message);
    }
    size_t count()
    {
        std::lock_guard lock(m);
        return results.size();
    }
    std::pair<bool, std::string> last()
    {
        // Calling back on an empty vector is undefined, so callers make sure of a result first.
        std::lock_guard lock(m);
        return results.back();
    }
    std::mutex m;
    std::vector<std::pair<bool, std::string>> results;
};
