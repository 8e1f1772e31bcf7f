/*
 * Performs HTTP requests over one libcurl easy handle, created on first use and kept for later
 * requests. The setters only store values; ExecRequest applies them, repeats failed attempts if
 * asked to, and follows redirects hop by hop so that credentials stay with the first origin.
 * Static callbacks collect headers and body in members, which the getters return afterwards. Run
 * does the same and reports to the completion callback. ClearRequestState prepares the object for
 * another request; no member is locked, so one thread at a time may use it.
 */
#include "ZuvHttpClient.h"

#include "platform/system/TrustStore.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr int kInitFailure = CURLE_FAILED_INIT; // 2
// Hops count from 0, so 30 redirects are followed and the 31st ends the request with
// CURLE_TOO_MANY_REDIRECTS.
constexpr int kMaxRedirects = 30;

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// scheme://host:port of an address, lower case, the port spelt out; empty when it does not parse.
std::string originOf(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return {};
    std::string origin;
    // libcurl allocates each part it returns, so all three are freed below. They start as null
    // because the chain may stop early, and curl_free accepts null.
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // CURLU_DEFAULT_PORT supplies the scheme's port when the address has none, so an https address
    // without a port equals the same host with 443 written out.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = lowered(std::string(scheme) + "://" + host + ":" + port);
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

// Other 3xx codes, such as 300 and 304, are not followed; the caller gets them as ordinary
// answers.
bool isRedirectStatus(long code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Adds the extra authority to the store libcurl built from the system bundle and folders.
CURLcode addExtraAuthorities(CURL*, void* sslContext, void*)
{
    const std::string extra = zuv::platform::trustedCaFile();
    if (extra.empty())
        return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    BIO* in = BIO_new_file(extra.c_str(), "r");
    // A configured file that cannot be opened fails the connection instead of going on without
    // that authority. BIO_free accepts null.
    if (!store || !in) {
        BIO_free(in);
        return CURLE_SSL_CACERT_BADFILE;
    }
    int added = 0;
    // The file may hold several certificates. The store takes its own reference to each one it
    // accepts, so ours is released every time.
    while (X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, cert) == 1;
        X509_free(cert);
    }
    ERR_clear_error(); // the end of the file reads as an error
    BIO_free(in);
    // One added certificate is enough; a file that yields none counts as a bad CA file.
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

void applyHandleDefaults(CURL* curl)
{
    // Never without verification. Trusted: the system store as OpenSSL's tools find it
    // (SSL_CERT_FILE, SSL_CERT_DIR) plus the extra CA, which is added to it, not put in its place.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl check that the certificate was issued for the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const zuv::platform::SystemCaLocations system = zuv::platform::systemCaLocations();
    // An explicit null replaces the path built into libcurl. libcurl copies string options, so the
    // local strings here may go out of scope afterwards.
    curl_easy_setopt(curl, CURLOPT_CAINFO, system.file.empty() ? static_cast<char*>(nullptr) : system.file.c_str());
    std::string dirs;
    // Folders are joined in the form OpenSSL reads: "/a" and "/b" become "/a:/b".
    for (const std::string& dir : system.dirs) {
        if (!dirs.empty())
            dirs += ':';
        dirs += dir;
    }
    curl_easy_setopt(curl, CURLOPT_CAPATH, dirs.empty() ? static_cast<char*>(nullptr) : dirs.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &addExtraAuthorities);
    // A store kept between transfers would keep an extra authority that was since taken away.
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    // Keeps libcurl from using signals for time-outs, which would not work with requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

size_t discardData(char*, size_t size, size_t count, void*)
{
    // Reporting all bytes as taken keeps the transfer going; any other count would abort it.
    return size * count;
}

} // namespace

ZuvHttpClient::ZuvHttpClient() = default;

ZuvHttpClient::~ZuvHttpClient()
{
    m_requestHeaders.clear();
    m_responseHeaders.clear();
    // Must come before releaseHandle, because it detaches the list from a handle that still
    // exists.
    freeHeaderList();
    releaseHandle();
}

// Meant to run once, before other threads use libcurl. Returns libcurl's code, 0 on success.
int ZuvHttpClient::GlobalInit()
{
    return curl_global_init(CURL_GLOBAL_ALL);
}

void ZuvHttpClient::SetRequestUrl(const std::string& url) { m_url = url; }
void ZuvHttpClient::SetRequestMethod(eRequestMethod method) { m_method = method; }

void ZuvHttpClient::AddRequestHeader(const std::string& name, const std::string& value)
{
    m_requestHeaders[name] = value;
}

// Holds one line; a second call replaces it. While it is set, buildHeaderList sends this line
// alone and leaves out the named headers.
void ZuvHttpClient::AddRequestHeader(const std::string& rawHeader) { m_rawHeader = rawHeader; }

// Names are kept in lower case to match the comparison in isCredentialHeader. The mark matters
// only after a redirect to another origin, where the header is then left out.
void ZuvHttpClient::MarkHeaderSecret(const std::string& name)
{
    m_secretHeaders.push_back(lowered(name));
}

bool ZuvHttpClient::isCredentialHeader(const std::string& name) const
{
    const std::string key = lowered(name);
    if (key == "authorization" || key == "proxy-authorization" || key == "cookie" || key == "zuv-meeting-token")
        return true;
    return std::find(m_secretHeaders.begin(), m_secretHeaders.end(), key) != m_secretHeaders.end();
}
void ZuvHttpClient::AllowAutoRedirect(bool follow) { m_followRedirects = follow; }
void ZuvHttpClient::SetConnectTimeout(unsigned seconds) { m_connectTimeout = seconds; }
void ZuvHttpClient::SetTimeout(unsigned seconds) { m_timeout = seconds; }
void ZuvHttpClient::SetPostFileds(const std::string& body) { m_postFields = body; }

// maxAttempts includes the first try: 3 means at most two repeats, and 1 or less means none.
void ZuvHttpClient::SetRetry(bool retry, int maxAttempts)
{
    m_retry = retry;
    m_maxAttempts = maxAttempts;
}

void ZuvHttpClient::EnabelGZip()
{
    if (!ensureHandle())
        return;
    m_requestHeaders["Content-Encoding"] = "gzip";
}

void ZuvHttpClient::SetCompletionCallback(CompletionCallback callback, void* userData, uint32_t requestId)
{
    m_callback = std::move(callback);
    m_userData = userData;
    m_requestId = requestId;
}

// The defaults are set once per handle and remain in force for every request on it; after
// releaseHandle the next call sets them on a new one.
bool ZuvHttpClient::ensureHandle()
{
    if (m_curl)
        return true;
    m_curl = curl_easy_init();
    if (!m_curl)
        return false;
    applyHandleDefaults(m_curl);
    return true;
}

void ZuvHttpClient::releaseHandle()
{
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
}

void ZuvHttpClient::freeHeaderList()
{
    if (m_headerList) {
        // The handle must not keep pointing at the freed list (GetRedirectUrl reuses it).
        if (m_curl)
            curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        curl_slist_free_all(m_headerList);
        m_headerList = nullptr;
    }
}

void ZuvHttpClient::clearResponse()
{
    m_responseContent.clear();
    m_responseHeaderText.clear();
    m_responseHeaders.clear();
}

int ZuvHttpClient::applyMethodOptions(eRequestMethod method)
{
    CURL* c = m_curl;
    // The handle may have served another method before; undo what that one set.
    CURLcode rc = curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
    // These resets must precede the method's own options: switching NOBODY or UPLOAD off can turn
    // the handle back into a GET.
    if (rc == CURLE_OK && method != HTTP_HEAD)
        rc = curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    if (rc == CURLE_OK && method != HTTP_PUT)
        rc = curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);

    // Each method's options in order; the first refusal ends the request before anything is sent.
    auto set = [&rc](auto&& apply) {
        if (rc == CURLE_OK)
            rc = apply();
    };
    auto headerCallback = [&] {
        set([&] { return curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &ZuvHttpClient::OnWriteHeaderData); });
        set([&] { return curl_easy_setopt(c, CURLOPT_HEADERDATA, this); });
    };
    auto writeCallback = [&] {
        set([&] { return curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ZuvHttpClient::OnWriteData); });
        set([&] { return curl_easy_setopt(c, CURLOPT_WRITEDATA, &m_responseContent); });
    };
    auto clearRead = [&] {
        set([&] { return curl_easy_setopt(c, CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr)); });
        set([&] { return curl_easy_setopt(c, CURLOPT_READDATA, static_cast<void*>(nullptr)); });
    };
    // libcurl keeps only the pointer, so m_postFields must not change until the transfer ends. The
    // explicit size lets a body contain zero bytes.
    auto postFields = [&] {
        set([&] { return curl_easy_setopt(c, CURLOPT_POSTFIELDS, m_postFields.data()); });
        set([&] {
            return curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_postFields.size()));
        });
    };

    switch (method) {
    case HTTP_HEAD:
        headerCallback();
        set([&] { return curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
        break;
    case HTTP_GET:
        set([&] { return curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); });
        headerCallback();
        writeCallback();
        clearRead();
        break;
    case HTTP_POST:
        set([&] { return curl_easy_setopt(c, CURLOPT_POST, 1L); });
        postFields();
        headerCallback();
        writeCallback();
        clearRead();
        break;
    case HTTP_DELETE:
        // DELETE sends no body; m_postFields is ignored.
        headerCallback();
        set([&] { return curl_easy_setopt(c, CURLOPT_UPLOAD, 0L); });
        set([&] { return curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE"); });
        writeCallback();
        break;
    case HTTP_PUT:
        // Each hop and each retry comes through here, so the body is sent again from its first
        // byte.
        m_putOffset = 0;
        set([&] { return curl_easy_setopt(c, CURLOPT_UPLOAD, 1L); });
        headerCallback();
        writeCallback();
        set([&] { return curl_easy_setopt(c, CURLOPT_READFUNCTION, &ZuvHttpClient::put_data); });
        set([&] { return curl_easy_setopt(c, CURLOPT_READDATA, this); });
        set([&] {
            return curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_postFields.size()));
        });
        break;
    case HTTP_PATCH:
        set([&] { return curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PATCH"); });
        // Setting POSTFIELDS makes this a POST with a body; CUSTOMREQUEST changes just the verb
        // that is sent.
        postFields();
        headerCallback();
        writeCallback();
        clearRead();
        break;
    default:
        // Not a method this client speaks: refuse rather than send something else.
        rc = CURLE_UNSUPPORTED_PROTOCOL;
        break;
    }
    return rc;
}

// Rebuilds the list for each hop. Without credentials, the raw line and the headers named by
// isCredentialHeader are left out, and the others still go.
int ZuvHttpClient::buildHeaderList(bool withCredentials)
{
    freeHeaderList();
    auto append = [this](const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list intact, so
        // m_headerList is replaced only on success and can still be freed.
        curl_slist* next = curl_slist_append(m_headerList, line.c_str());
        if (!next)
            return false;
        m_headerList = next;
        return true;
    };
    if (!m_rawHeader.empty()) {
        // An opaque header line may hold anything: it stays with the first origin like a credential.
        if (withCredentials && !append("header:" + m_rawHeader))
            return CURLE_OUT_OF_MEMORY;
    } else {
        for (const auto& [name, value] : m_requestHeaders) {
            if (!withCredentials && isCredentialHeader(name))
                continue;
            // With an empty value the line ends at the colon, which libcurl takes as a request not
            // to send that header.
            if (!append(name + ":" + value))
                return CURLE_OUT_OF_MEMORY;
        }
    }
    return CURLE_OK;
}

// Repeats the whole request, redirects included, until libcurl reports success or the attempts run
// out, without a pause between them. A server answer such as 500 is a success here and is not
// retried.
int ZuvHttpClient::ExecRequest()
{
    int attempts = 0;
    int rc = CURLE_OK;
    for (;;) {
        ++attempts;
        // A missing handle or address ends the loop at once, even with retries switched on.
        if (!ensureHandle() || m_url.empty()) {
            rc = kInitFailure;
            break;
        }
        rc = performFollowingRedirects();
        // After the last failed attempt the response is not cleared, so the getters may return a
        // partial answer.
        if (rc == CURLE_OK || !m_retry || attempts >= m_maxAttempts)
            break;
        // Another attempt: what the failed one left behind must not mix into the next answer.
        clearResponse();
    }
    freeHeaderList();
    return rc;
}

// Sends the request and follows redirects itself, setting address, method and headers anew for
// each hop. Returns CURLE_OK for any answer that needs no further hop, whatever its status code.
int ZuvHttpClient::performFollowingRedirects()
{
    const std::string firstOrigin = originOf(m_url);
    std::string url = m_url;
    eRequestMethod method = m_method;
    for (int hop = 0;; ++hop) {
        int rc = curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        if (rc == CURLE_OK && m_verbose) {
            curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &ZuvHttpClient::OnDebug);
        }
        if (rc == CURLE_OK)
            rc = applyMethodOptions(method);
        // Credentials go out only when this hop's origin equals the first one; a later hop back to
        // it gets them again. The emptiness check is needed because two addresses that do not
        // parse would both give an empty origin and match.
        if (rc == CURLE_OK)
            rc = buildHeaderList(!firstOrigin.empty() && originOf(url) == firstOrigin);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
        // libcurl would keep every header across hosts: the hops are followed here instead.
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
        if (rc != CURLE_OK)
            return rc; // an option refused: nothing goes out

        rc = curl_easy_perform(m_curl);
        // With following switched off, a redirect answer goes back to the caller as it is.
        if (rc != CURLE_OK || !m_followRedirects)
            return rc;
        long code = 0;
        char* target = nullptr;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
        if (!isRedirectStatus(code) || curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK
            || !target)
            return CURLE_OK;
        // A loop ends with an error instead of hammering the server until the time-out.
        if (hop + 1 > kMaxRedirects)
            return CURLE_TOO_MANY_REDIRECTS;
        // The target string belongs to the handle, so it is copied before the next transfer.
        // libcurl has already resolved a relative Location against the current address.
        const std::string next = target;
        const std::string scheme = lowered(next.substr(0, next.find(':')));
        // A move from http to https is followed; one from https to http is refused, as is any
        // other scheme.
        const bool fromTls = lowered(url.substr(0, 6)) == "https:";
        if ((scheme != "https" && scheme != "http") || (fromTls && scheme != "https"))
            return CURLE_UNSUPPORTED_PROTOCOL;
        // What browsers and libcurl do: 303 asks for a GET, and so do 301/302 after a POST.
        if ((code == 303 && method != HTTP_HEAD) || ((code == 301 || code == 302) && method == HTTP_POST))
            method = HTTP_GET;
        // A 307 or 308 has left the method alone, so the next hop sends the same body again. m_url
        // is not touched, so a retry starts from the original address.
        url = next;
        // The getters thus show the last hop's headers and body, not a mix of all hops.
        clearResponse();
    }
}

std::string ZuvHttpClient::GetResponseContent() const { return m_responseContent; }
std::string ZuvHttpClient::GetResponseHeaders() const { return m_responseHeaderText; }

// An empty result means either that the header was absent or that it had no value.
std::string ZuvHttpClient::GetResponseHeaderByKey(const std::string& name)
{
    auto it = m_responseHeaders.find(name);
    return it == m_responseHeaders.end() ? std::string() : it->second;
}

// The code of the last transfer on the current handle; 0 when there is no handle or no answer
// arrived.
int ZuvHttpClient::GetResponseCode()
{
    if (!m_curl)
        return 0;
    long code = 0;
    if (curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;
    return static_cast<int>(code);
}

// Resets what belongs to one request. The address, time-outs, retry and redirect settings, secret
// header names and completion callback stay as they were, as does the handle.
void ZuvHttpClient::ClearRequestState()
{
    m_verbose = false;
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 0L);
    freeHeaderList();
    m_requestHeaders.clear();
    clearResponse();
    m_postFields.clear();
    m_putOffset = 0;
    m_rawHeader.clear();
    m_method = HTTP_GET;
}

// Performs one request and returns where its answer points, without going there. Empty means no
// redirect or a failed request.
std::string ZuvHttpClient::GetRedirectUrl(const std::string& url)
{
    if (!ensureHandle())
        return {};
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    // A fresh handle would print the answer's body on standard output.
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &discardData);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_perform(m_curl);
    char* target = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) {
        // Copied first, because releaseHandle frees the string. With the handle gone,
        // GetResponseCode gives 0 until another request runs.
        std::string copy(target);
        releaseHandle();
        return copy;
    }
    return {};
}

// The request runs even when no callback is set; the result can then be read through the getters.
void ZuvHttpClient::Run()
{
    const int rc = ExecRequest();
    if (!m_callback)
        return;
    // A transfer failure is reported as code 100 with libcurl's error number as the text: a
    // time-out gives 100 and "28". Otherwise the callback gets the HTTP status and the body.
    if (rc != CURLE_OK)
        m_callback(m_requestId, 100, std::to_string(rc), m_userData);
    else
        m_callback(m_requestId, GetResponseCode(), m_responseContent, m_userData);
}

int ZuvHttpClient::OnDebug(CURL*, int type, char* data, size_t size, void*)
{
    const char* format = nullptr;
    switch (type) {
    case CURLINFO_HEADER_IN: format = "[HEADER_IN] %.*s\n"; break;
    case CURLINFO_HEADER_OUT: format = "[HEADER_OUT] %.*s\n"; break;
    case CURLINFO_DATA_IN: format = "[DATA_IN] %.*s\n"; break;
    case CURLINFO_DATA_OUT: format = "[DATA_OUT] %.*s\n"; break;
    default: return 0;
    }
    // The data has no terminating zero, so the length limits the print.
    std::printf(format, static_cast<int>(size), data);
    return 0;
}

size_t ZuvHttpClient::OnWriteHeaderData(char* data, size_t size, size_t count, void* object)
{
    auto* self = static_cast<ZuvHttpClient*>(object);
    if (!self || !data)
        return 0; // anything other than the byte count aborts the transfer
    const size_t bytes = size * count;
    self->m_responseHeaderText.append(data, bytes);
    // Drops the line's closing CR LF: "A: b" arrives as 6 bytes and leaves 4. The blank line that
    // ends the headers becomes empty.
    const size_t lineLength = bytes >= 2 ? bytes - 2 : 0;
    self->AddToHeaderMap(std::string(data, lineLength));
    return bytes;
}

// Lines without a colon, such as the status line, stay only in the full header text. The value
// keeps the space after the colon: "A: b" is stored as " b".
void ZuvHttpClient::AddToHeaderMap(const std::string& line)
{
    const auto colon = line.find(':');
    if (colon == std::string::npos)
        return;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // emplace leaves an existing entry alone, so repeated headers are joined in order: " x" and
    // then " y" give " x; y".
    auto [it, inserted] = m_responseHeaders.emplace(std::move(name), value);
    if (!inserted)
        it->second += ";" + value;
}

size_t ZuvHttpClient::OnWriteData(char* data, size_t size, size_t count, void* target)
{
    auto* text = static_cast<std::string*>(target);
    if (!text || !data)
        return 0;
    text->append(data, size * count);
    return size * count;
}

// Hands libcurl the body piece by piece; returning 0 marks its end. A 10-byte body with room for 4
// goes out as 4, 4, 2 and then 0.
size_t ZuvHttpClient::put_data(char* buffer, size_t size, size_t count, void* object)
{
    auto* self = static_cast<ZuvHttpClient*>(object);
    if (!self || !buffer)
        return CURL_READFUNC_ABORT;
    // The min keeps the unsigned subtraction from wrapping if the offset ever exceeds the body's
    // size.
    const size_t left = self->m_postFields.size() - std::min(self->m_putOffset, self->m_postFields.size());
    const size_t chunk = std::min(left, size * count);
    if (chunk)
        std::memcpy(buffer, self->m_postFields.data() + self->m_putOffset, chunk);
    self->m_putOffset += chunk;
    return chunk;
}

void set_share_handle(void* handle)
{
    static CURLSH* share = nullptr;
    static std::once_flag once;
    // Created once for the whole process, on the first call, even if that call passes a null
    // handle. Handles attached to it share resolved host names.
    std::call_once(once, [] {
        share = curl_share_init();
        if (share)
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    });
    if (!handle)
        return;
    if (share)
        curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_SHARE, share);
    // Also set when the share could not be created; the handle then keeps names for 300 seconds in
    // a cache of its own.
    curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_DNS_CACHE_TIMEOUT, 300L);
}
