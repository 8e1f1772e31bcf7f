/*
 * Builds MAC authorization values from the session fields, which must be filled in before a call.
 * Each value draws a fresh nonce, signs it with macKey together with host, request URI and method,
 * and is laid out by headerValue. Some methods return the text for the caller to use, while the
 * MakeHttpHeader pair writes headers straight into a QNetworkRequest.
 */
#include "UCAuth.h"

#include "ZUVApp.h"
#include "ZuvUtil.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

std::string headerValue(const std::string& id, const std::string& nonce, const std::string& mac)
{
    return "MAC id=\"" + id + "\",nonce=\"" + nonce + "\",mac=\"" + mac + "\"";
}

}  // namespace

UCAuth* UCAuth::instance()
{
    static UCAuth auth;
    return &auth;
}

// A nonce is a time, a colon and a random part. The first draw unknown to the application's store
// is taken; after 64 known ones the last is returned all the same.
std::string UCAuth::gen_nonce(uint64_t server, uint64_t local)
{
    // Bounded: without entropy every draw would repeat and the loop would never end.
    std::string nonce;
    for (int attempt = 0; attempt < 64; ++attempt) {
        nonce = std::to_string(util::get_time(server, local)) + ":" + util::generate_random_str(8);
        if (!ZUVApp::getInstance()->isNonceExist(QString::fromStdString(nonce))) {
            break;
        }
    }
    return nonce;
}

std::string UCAuth::getUCAuthStr(const std::string& method, const std::string& url)
{
    const std::string host = util::get_url_host(url);
    const std::string uri = util::get_request_uri(url);
    const std::string key = macKey.toStdString();
    const std::string id = accessToken.toStdString();
    // Drawn once and used twice: the header must name the very nonce that was signed.
    const std::string nonce = gen_nonce(serverTime, localTime);
    return headerValue(id, nonce, util::gen_mac(key, host, uri, method, nonce));
}

// Signs "/" whatever path the caller's URL had, so only its host matters. The appended request_uri
// and host state what the signature covers.
std::string UCAuth::pageLine(const std::string& method, const std::string& host)
{
    const std::string nonce = gen_nonce(serverTime, localTime);
    const std::string mac = util::gen_mac(macKey.toStdString(), host, "/", method, nonce);
    return headerValue(accessToken.toStdString(), nonce, mac) + ",request_uri=\"/\",host=\"" + host + "\"";
}

std::string UCAuth::getUCQuickLoginStr(const std::string& method, const std::string& url)
{
    return "Authorization: " + pageLine(method, util::get_url_host(url));
}

std::string UCAuth::getUCAuthAnserSheetStr(const std::string& method, const std::string& url)
{
    return pageLine(method, util::get_url_host(url));
}

QString UCAuth::getSingleLoginUCKey()
{
    QString host = ZUVApp::getInstance()->getStringForKey(QStringLiteral("APP/UC_SITE_HOST"));
    if (host.isEmpty()) {
        host = QStringLiteral("uc.zuv.net");
    }
    // The quick-login line for the site's home page: signed for "/" and that host.
    return QString::fromStdString(getUCQuickLoginStr("GET", "https://" + host.toStdString() + "/"));
}

// Sets the plain headers without any signature. The result is true even for a null request, so it
// does not show that headers were set.
bool UCAuth::MakeHttpHeaderWithOutAuth(QNetworkRequest* request, const std::string& url, const std::string& language)
{
    if (!request) {
        return true;
    }
    request->setUrl(QUrl(QString::fromStdString(url)));
    request->setRawHeader("Content-Type", "application/json");
    request->setRawHeader("Accept", "application/json");
    request->setRawHeader("mox-app-id", ZUVApp::getInstance()->getAppId().toUtf8());
    if (!language.empty()) {
        request->setRawHeader("Accept-Language", QByteArray::fromStdString(language));
    }
    return true;
}

// Accept-Language follows the application's language, not the argument. A null request is left
// alone and still gives true.
bool UCAuth::MakeHttpHeaderWithAuth(QNetworkRequest* request, const std::string& method, const std::string& url,
                                    const std::string& /*language*/)
{
    if (!request) {
        return true;
    }
    const std::string host = util::get_url_host(url);
    const std::string uri = util::get_request_uri(url);
    const std::string lang = ZUVApp::getInstance()->isChinese() ? "zh-cn" : "en-us";
    // The same url feeds the signature and the request; changing the address or sending with
    // another method afterwards leaves a signature that no longer matches.
    request->setUrl(QUrl(QString::fromStdString(url)));
    request->setRawHeader("Content-Type", "application/json");
    request->setRawHeader("Accept", "application/json");
    request->setRawHeader("Accept-Language", QByteArray::fromStdString(lang));
    if (!vorg.empty()) {
        request->setRawHeader("vorg", QByteArray::fromStdString(vorg));
    }
    request->setRawHeader("mox-app-id", ZUVApp::getInstance()->getAppId().toUtf8());
    qDebug("servertime = %llu", static_cast<unsigned long long>(serverTime));
    const std::string nonce = gen_nonce(serverTime, localTime);
    const std::string mac = util::gen_mac(macKey.toStdString(), host, uri, method, nonce);
    request->setRawHeader("Authorization", QByteArray::fromStdString(headerValue(accessToken.toStdString(), nonce, mac)));
    return true;
}

uint64_t UCAuth::getCurrentServerTime()
{
    // Adds the ticks passed since localTime to serverTime: with serverTime 1000000, localTime 5000
    // and a tick count of 8000 the result is 1003000. Both fields must therefore belong to the
    // same moment and use the tick count's unit.
    return serverTime + static_cast<uint64_t>(util::getTickCount()) - localTime;
}
