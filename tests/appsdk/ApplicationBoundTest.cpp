// A manager whose owner outlives the application goes with the application, aborting its request.
#include "ApplicationBound.h"
#include "ZUVHttpRequest.h"

#include "SilentServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>

#include <memory>

TEST(ApplicationBound, RequestStillOutEndsWithTheApplication)
{
    QTcpServer silent;  // accepts and never answers
    QObject owner;      // stands for an owner that is never destroyed before the process ends
    QPointer<QNetworkAccessManager> manager;
    bool answered = false;
    {
        QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        manager = new QNetworkAccessManager(&owner);
        ApplicationBound::endWithApplication(manager);
        QNetworkReply* reply =
            manager->get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/feed").arg(silent.serverPort()))));
        QObject::connect(reply, &QNetworkReply::finished, &owner, [&] { answered = true; });
        ASSERT_TRUE(zuv::test::waitForClient(silent)) << "no request reached the server";
        ASSERT_TRUE(manager);
    }
    EXPECT_TRUE(manager.isNull()) << "the manager outlived the application";
    // Aborted without telling the owner, who may be in no state to hear it.
    EXPECT_FALSE(answered);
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
    QTcpServer silent;
    ZUVHttpRequest* request = nullptr;
    QPointer<QNetworkAccessManager> manager;
    bool answered = false;
    {
        QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        request = new ZUVHttpRequest(nullptr, QStringLiteral("cb-1"), QString());
        QObject::connect(request, &ZUVHttpRequest::replyFinished, [&] { answered = true; });
        QString url = QString("http://127.0.0.1:%1/page").arg(silent.serverPort());
        QString method = QStringLiteral("GET");
        QString body;
        QJsonObject header;
        QJsonObject config{{QStringLiteral("timeout"), 0}};
        request->request(url, method, body, header, config);
        manager = request->findChild<QNetworkAccessManager*>();
        ASSERT_TRUE(manager);
        ASSERT_TRUE(zuv::test::waitForClient(silent)) << "no request reached the server";
    }
    EXPECT_TRUE(manager.isNull()) << "the request's manager outlived the application";
    EXPECT_FALSE(answered);
    delete request;
}
