#include "RecordTranscoding.h"
#include "TranscodeLog.h"
#include "ZUVApp.h"
#include "platform/system/LostXServer.h"

#include <QApplication>
#include <QFile>
#include <QResource>
#include <QTranslator>

#include "automation/AutomationProbe.h"

namespace {

QString DecodeArgument(int argc, char** argv, int index)
{
    if (index >= argc) return QString();
    // Characters outside the alphabet are skipped, not fatal.
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray(argv[index])));
}

void loadLanguage()
{
    static QTranslator* translator = new QTranslator(qApp);
    const QString file = ZUVApp::getInstance()->isChinese() ? QStringLiteral("zuv_transcode_zh_cn.qm")
                                                            : QStringLiteral("zuv_transcode_en_us.qm");
    (void)translator->load(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/translations/") + file);
    QCoreApplication::installTranslator(translator);
}

void client_setQssStyle(const QString& qssPath)
{
    QResource::registerResource(QCoreApplication::applicationDirPath() + QStringLiteral("/skin.rcc"));
    QFile file(qssPath);
    QString style;
    if (file.open(QIODevice::ReadOnly)) {
        style = QString::fromUtf8(file.readAll());
        file.close();
    }
    qApp->setStyleSheet(style);
}

}  // namespace

int main(int argc, char** argv)
{
    // High-DPI scaling and pixmaps are Qt 6's defaults.
    QApplication app(argc, argv);
    // The conversion thread may be writing then: its output stays ".part", taken up at the next start.
    zuv::platform::endCleanlyOnLostXServer([] {
        MacTranscodeHelper::getInstance()->writeOutLog(
            "[main]:the X server went away; the conversion is left for the next start");
    });
    const QString name = DecodeArgument(argc, argv, 1);
    const QString folder = DecodeArgument(argc, argv, 2);
    const QString logFolder = DecodeArgument(argc, argv, 4);
    loadLanguage();
    client_setQssStyle(QStringLiteral(":/Resources/common.qss"));
    // Started by the program, it answers a test driver beside the program's own probe.
    AutomationProbe::startFromEnvironment(&app, QStringLiteral("zuvtranscode"));
    auto* window = new RecordTranscoding(name, folder, logFolder);
    window->setWindowTitle(name);
    window->show();
    app.setQuitOnLastWindowClosed(true);
    const int code = app.exec();
    delete window;
    return code;
}
