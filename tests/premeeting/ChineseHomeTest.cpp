// The home window and the pre-meeting alerts of a user whose system language is Chinese.
#include "PremeetingTestEnv.h"

#include "ModalAlert.h"
#include "PremeetingManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

using namespace premeeting_test;

TEST(ChineseHome, ThePreMeetingTextsAreChinese)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_TRUE(ZUVApp::getInstance()->isChinese());
    // Nothing listens on the discard port: the page stays unloaded, the window's own texts show.
    configure("http://127.0.0.1:9/");
    PremeetingManager::getInstance()->init();

    struct Text { const char* source; const char* chinese; };
    const Text alerts[] = {
        {"Warning", "警告"},
        {"LinkMeetingIdTooLong", "链接中的会议号太长，不是有效的会议号。请重新获取链接。"},
        {"DoesNotHaveLocalRecord", "该会议没有本地录制。"},
    };
    for (const Text& t : alerts)
        EXPECT_EQ(QCoreApplication::translate("QApplication", t.source).toStdString(), t.chinese) << t.source;
    // The alert's one button speaks the language too.
    QString button;
    ModalAlert::show(QStringLiteral("Warning"), QStringLiteral("Informative"));
    waitFor([&button] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->buttons().isEmpty()) {
                button = box->buttons().first()->text();
                box->buttons().first()->click();
            }
        return !button.isEmpty();
    });
    EXPECT_EQ(button.toStdString(), "确定");

    PreMeetingWC* wc = PreMeetingWC::shareInstance();
    auto* reload = wc->vc()->findChild<QPushButton*>(QStringLiteral("reloadBtn"));
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->text().toStdString(), "重新加载");
    auto* refresh = wc->findChild<QToolButton*>(QStringLiteral("kToolbarRefreshIdentifier"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->toolTip().toStdString(), "重新加载");
}
