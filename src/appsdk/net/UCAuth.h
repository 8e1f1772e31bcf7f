#pragma once

// Holder of the user-centre session that the pre-meeting client hands over, and maker of the MAC
// authorization headers signed with it. Main thread only (the nonce store has no lock).

#include <QString>

#include <cstdint>
#include <string>

class QNetworkRequest;

class UCAuth
{
public:
    static UCAuth* instance();

    QString accessToken;
    QString macKey;
    uint64_t serverTime = 0;
    uint64_t localTime = 0;
    std::string vorg;
    QString userId;

    // MAC id="<token>",nonce="<nonce>",mac="<mac>" over the URL's request URI and host.
    std::string getUCAuthStr(const std::string& method, const std::string& url);
    // "Authorization: " + header value signed for "/", then request_uri and host parts.
    std::string getUCQuickLoginStr(const std::string& method, const std::string& url);
    // The same line without the "Authorization: " prefix.
    std::string getUCAuthAnserSheetStr(const std::string& method, const std::string& url);
    // The page line for "GET", "/" and the user-centre site host (setting "APP/UC_SITE_HOST").
    QString getSingleLoginUCKey();
    bool MakeHttpHeaderWithOutAuth(QNetworkRequest* request, const std::string& url, const std::string& language);
    bool MakeHttpHeaderWithAuth(QNetworkRequest* request, const std::string& method, const std::string& url,
                                const std::string& language);
    uint64_t getCurrentServerTime();

    // A nonce the application's nonce store has not seen recently.
    std::string gen_nonce(uint64_t serverTime, uint64_t localTime);

private:
    UCAuth() = default;
    std::string pageLine(const std::string& method, const std::string& host);
};
