// The question about a crash's report at the next start: what it decides, the box, what an answer
// leaves behind and what it remembers.
#include "AppConfig.h"
#include "CrashReportConsent.h"
#include "MacHelper.h"
#include "TestService.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

namespace {

using CrashReportConsent::Step;

QString report(const QString& folder, const QString& name, int ageSeconds)
{
    QDir().mkpath(folder);
    const QString path = folder + '/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("Signal: 11 (SIGSEGV)\n");
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    file.close();
    return path;
}

// Answers the box as a person does: the "don't ask again" tick, then a button.
void answer(QWidget* box, bool send, bool remember)
{
    ASSERT_NE(box, nullptr);
    box->findChild<QCheckBox*>("checkBox")->setChecked(remember);
    box->findChild<QPushButton*>(send ? "btnConfirm" : "btnCancel")->click();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(CrashReportConsent, Decision)
{
    const struct {
        bool waiting, ask, always;
        Step step;
    } cases[] = {
        {false, true, false, Step::Nothing},
        {false, false, true, Step::Nothing},
        {true, true, false, Step::Ask},
        {true, true, true, Step::Ask},
        {true, false, true, Step::Send},
        {true, false, false, Step::Keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrashReportConsent::decide(c.waiting, c.ask, c.always), c.step)
            << c.waiting << c.ask << c.always;
}

TEST(CrashReportConsent, TheWaitingReportIsTheNewestOfThisProgram)
{
    const QString folder = QString::fromStdString(zuv::test::scratchDir("crash-consent-find"));
    const QString exe = MacHelper::getExecutableName();
    EXPECT_TRUE(CrashReportConsent::waitingReport(folder, exe).isEmpty());
    report(folder, exe + "-100-1.crash", 3000);
    const QString newest = report(folder, exe + "-200-2.crash", 2000);
    report(folder, "Other-300-3.crash", 10);           // another program's
    report(folder, exe + "-400-4.log", 10);            // no report
    report(folder + "/Kept", exe + "-500-5.crash", 5);  // not to be sent
    EXPECT_EQ(CrashReportConsent::waitingReport(folder, exe), newest);
}

// One run of start-ups, since the answer of a run is the process's: a report declined once is kept
// and not asked about again, one sent with "don't ask again" makes the next start send unasked.
TEST(CrashReportConsent, AnswersAtStartUp)
{
    const QString folder = MacHelper::getCrashFolder();
    const QString exe = MacHelper::getExecutableName();
    AppConfig* config = Singleton<AppConfig>::instance();
    QWidget home;
    home.resize(960, 640);
    home.show();

    EXPECT_EQ(CrashReportConsent::askAtStart(&home), nullptr) << "no crash, no question";
    EXPECT_FALSE(CrashReportConsent::uploadAllowed());

    const QString first = report(folder, exe + "-1-1.crash", 4000);
    QPointer<QWidget> box = CrashReportConsent::askAtStart(&home);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), &home) << "the box must stay above the home window";
    EXPECT_TRUE(box->isWindow());
    EXPECT_TRUE(box->isVisible());
    // Its wrapped text and its tick's text fit the box, once it shows.
    auto* text = box->findChild<QLabel*>("lbText");
    ASSERT_NE(text, nullptr);
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 2000 && text->height() < text->heightForWidth(text->width()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(text->height(), text->heightForWidth(text->width()))
        << text->width() << "x" << text->height() << " in " << box->width() << "x" << box->height();
    auto* tick = box->findChild<QCheckBox*>("checkBox");
    EXPECT_GE(tick->width(), tick->sizeHint().width());
    answer(box, false, false);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(folder + "/Kept/" + exe + "-1-1.crash")) << "a declined report is lost";
    EXPECT_FALSE(CrashReportConsent::uploadAllowed());
    EXPECT_TRUE(config->crashReportAsk()) << "an answer not to remember was remembered";
    EXPECT_EQ(CrashReportConsent::askAtStart(&home), nullptr) << "asked again about a declined report";

    const QString second = report(folder, exe + "-2-2.crash", 3000);
    box = CrashReportConsent::askAtStart(&home);
    answer(box, true, true);
    EXPECT_TRUE(CrashReportConsent::uploadAllowed());
    EXPECT_EQ(CrashReportConsent::chosenReport(), second);
    EXPECT_TRUE(QFile::exists(second)) << "the report to send went";
    EXPECT_TRUE(config->crashReportUploadAllowed());
    EXPECT_FALSE(config->crashReportAsk());

    QFile::remove(second);
    const QString third = report(folder, exe + "-3-3.crash", 2000);
    EXPECT_EQ(CrashReportConsent::askAtStart(&home), nullptr) << "asked though the answer was remembered";
    EXPECT_EQ(CrashReportConsent::chosenReport(), third);
}

int main(int argc, char** argv)
{
    // The crash folder and the settings of the test's own.
    const std::string root = zuv::test::scratchDir("crash-consent");
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    QApplication app(argc, argv);
    AppConfig::setLocations(QString::fromStdString(root), QString::fromStdString(root));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
