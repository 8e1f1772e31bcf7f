// A manager whose owner outlives the application goes with the application, aborting its request.
#include "ApplicationBound.h"
#include "ZUVHttpRequest.h"

#include "SilentServer.h"  // the arguments of the application objects

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

// Takes one request and answers it only when told, after the application is gone: a request
// still going would then hear the answer. Plain sockets on a thread of its own, so it needs no
// application object.
class LateServer {
public:
    LateServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, go = m_go.get_future()]() mutable {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            m_reached = true;
            go.wait();
            const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
            ::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            m_done.get_future().wait();
            ::close(client);
        });
    }
    ~LateServer()
    {
        answer();
        m_done.set_value();
        ::shutdown(m_listener, SHUT_RDWR);  // an accept still waiting returns
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listener);
    }
    QUrl url(const char* path) const { return QUrl(QString("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    // Handles events until the request has come whole; false after 10 s.
    bool waitForRequest() const
    {
        QElapsedTimer t;
        t.start();
        while (!m_reached && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_reached;
    }
    void answer()
    {
        if (!m_answered.exchange(true)) m_go.set_value();
    }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_reached{false}, m_answered{false};
    std::promise<void> m_go, m_done;
    std::thread m_thread;
};

// Answers the request, then handles events for a while under an application of its own, as
// the next application of the process would: whether the answer was heard.
bool heardAfterTheEnd(LateServer& server, const bool& answered)
{
    QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
    server.answer();
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answered;
}

}  // namespace

TEST(ApplicationBound, RequestStillOutEndsWithTheApplication)
{
    LateServer server;
    QObject owner;  // stands for an owner that is never destroyed before the process ends
    QPointer<QNetworkAccessManager> manager;
    bool answered = false;
    bool endedBeforeTheApplication = false;
    {
        QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        manager = new QNetworkAccessManager(&owner);
        ApplicationBound::endWithApplication(manager);
        // Stopping the manager's network thread may still deliver events: the application must
        // still be there to take them.
        QObject::connect(new QObject(manager), &QObject::destroyed,
                         [&] { endedBeforeTheApplication = QCoreApplication::instance() != nullptr; });
        QNetworkReply* reply = manager->get(QNetworkRequest(server.url("/feed")));
        QObject::connect(reply, &QNetworkReply::finished, &owner, [&] { answered = true; });
        ASSERT_TRUE(server.waitForRequest()) << "no request reached the server";
        ASSERT_TRUE(manager);
    }
    EXPECT_TRUE(manager.isNull()) << "the manager outlived the application";
    EXPECT_TRUE(endedBeforeTheApplication) << "the manager ended after the application had gone";
    // Aborted without telling the owner, who may be in no state to hear it.
    EXPECT_FALSE(answered);
    EXPECT_FALSE(heardAfterTheEnd(server, answered)) << "the request went on after the application";
}

// An owner that goes first takes its manager along; the application's end then has nothing to do.
TEST(ApplicationBound, OwnerGoingFirstTakesTheManager)
{
    QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
    auto owner = std::make_unique<QObject>();
    QPointer<QNetworkAccessManager> manager = new QNetworkAccessManager(owner.get());
    ApplicationBound::endWithApplication(manager);
    owner.reset();
    EXPECT_TRUE(manager.isNull());
}

// A page's request whose object outlives the application (the bridge's requests have no owner)
// ends with the application too, and its page hears nothing.
TEST(ApplicationBound, PageRequestStillOutEndsWithTheApplication)
{
    LateServer server;
    ZUVHttpRequest* request = nullptr;
    QPointer<QNetworkAccessManager> manager;
    bool answered = false;
    {
        QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        request = new ZUVHttpRequest(nullptr, QStringLiteral("cb-1"), QString());
        QObject::connect(request, &ZUVHttpRequest::replyFinished, [&] { answered = true; });
        QString url = server.url("/page").toString();
        QString method = QStringLiteral("GET");
        QString body;
        QJsonObject header;
        QJsonObject config{{QStringLiteral("timeout"), 0}};
        request->request(url, method, body, header, config);
        manager = request->findChild<QNetworkAccessManager*>();
        ASSERT_TRUE(manager);
        ASSERT_TRUE(server.waitForRequest()) << "no request reached the server";
    }
    EXPECT_TRUE(manager.isNull()) << "the request's manager outlived the application";
    EXPECT_FALSE(answered);
    EXPECT_FALSE(heardAfterTheEnd(server, answered)) << "the request went on after the application";
    delete request;
}
