#pragma once

#include "HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

enum eRequestMethod {
    HTTP_HEAD = 0,
    HTTP_GET = 1,
    HTTP_POST = 2,
    HTTP_DELETE = 4,
    HTTP_PUT = 5,
    HTTP_PATCH = 6,
};

// One synchronous HTTP request over one libcurl easy handle.
// Belongs to the thread that calls it; ExecRequest blocks that thread until the transfer ends.
// Peer and host verification are always on; an extra CA comes from the trust store setting.
// Redirects are followed here, hop by hop: credential headers (Authorization, Cookie,
// "zuv-meeting-token" and any header marked secret) go only to the origin the request was made
// for and are dropped at a hop to another one; https never continues over plain http.
class ZuvHttpClient : public HttpRequest {
public:
    using CompletionCallback =
        std::function<void(uint32_t requestId, int32_t status, const std::string& text, void* userData)>;

    ZuvHttpClient();
    ~ZuvHttpClient() override;
    ZuvHttpClient(const ZuvHttpClient&) = delete;
    ZuvHttpClient& operator=(const ZuvHttpClient&) = delete;

    // libcurl's global initialisation; libcurl counts the calls. Not concurrently with transfers.
    static int GlobalInit();

    void SetRequestUrl(const std::string& url);
    void SetRequestMethod(eRequestMethod method);
    void AddRequestHeader(const std::string& name, const std::string& value);
    void AddRequestHeader(const std::string& rawHeader);
    // A header that carries a credential: never sent past a redirect to another origin.
    void MarkHeaderSecret(const std::string& name);
    void AllowAutoRedirect(bool follow);
    void SetConnectTimeout(unsigned seconds);
    void SetTimeout(unsigned seconds);
    void SetPostFileds(const std::string& body);
    void SetRetry(bool retry, int maxAttempts);
    void EnabelGZip();
    // What Run reports when the request ends.
    void SetCompletionCallback(CompletionCallback callback, void* userData, uint32_t requestId);

    // libcurl's result code; 0 for a completed exchange whatever its HTTP status.
    int ExecRequest();

    std::string GetResponseContent() const;
    std::string GetResponseHeaders() const;
    std::string GetResponseHeaderByKey(const std::string& name);
    int GetResponseCode();
    void ClearRequestState();
    std::string GetRedirectUrl(const std::string& url);

    void Run() override;

    static int OnDebug(CURL* handle, int type, char* data, size_t size, void* object);
    static size_t OnWriteHeaderData(char* data, size_t size, size_t count, void* object);
    static size_t OnWriteData(char* data, size_t size, size_t count, void* target);
    static size_t put_data(char* buffer, size_t size, size_t count, void* object);
    void AddToHeaderMap(const std::string& line);

private:
    bool ensureHandle();
    void releaseHandle();
    int applyMethodOptions(eRequestMethod method);
    int buildHeaderList(bool withCredentials);
    bool isCredentialHeader(const std::string& name) const;
    int performFollowingRedirects();
    void freeHeaderList();
    void clearResponse();

    CURL* m_curl = nullptr;
    std::string m_rawHeader;
    std::map<std::string, std::string> m_requestHeaders;
    std::vector<std::string> m_secretHeaders; // lower case
    std::map<std::string, std::string> m_responseHeaders;
    std::string m_url;
    bool m_followRedirects = true;
    eRequestMethod m_method = HTTP_GET;
    std::string m_responseContent;
    std::string m_responseHeaderText;
    uint32_t m_connectTimeout = 10;
    uint32_t m_timeout = 30;
    bool m_verbose = false;
    std::string m_postFields;
    curl_slist* m_headerList = nullptr;
    CompletionCallback m_callback;
    void* m_userData = nullptr;
    uint32_t m_requestId = 0;
    bool m_retry = false;
    int32_t m_maxAttempts = 1;
    size_t m_putOffset = 0; // where put_data continues in m_postFields
};

// Attaches an easy handle to the process-wide share object (DNS cache shared, 300 s cache time-out).
// The share object has no locks: handles attached to it must not transfer at the same time.
void set_share_handle(void* handle);
