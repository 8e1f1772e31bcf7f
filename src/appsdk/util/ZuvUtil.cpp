#include "ZuvUtil.h"

#include "BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/json/JsonText.h"

namespace util {

const char kRandomAlphabet[65] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZjJ";

namespace {

std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

// Held by pointer so a source with state is shared, not copied, by concurrent callers.
std::shared_ptr<RandomBytesSource>& randomSource()
{
    static std::shared_ptr<RandomBytesSource> source;
    return source;
}

std::shared_ptr<WallClockSource>& clockSource()
{
    static std::shared_ptr<WallClockSource> source;
    return source;
}

// Cryptographic random bytes; RAND_bytes is thread-safe in OpenSSL 3.
bool randomBytes(unsigned char* out, size_t count)
{
    std::shared_ptr<RandomBytesSource> source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        source = randomSource();
    }
    if (source) {
        return (*source)(out, count);
    }
    return RAND_bytes(out, static_cast<int>(count)) == 1;
}

template <typename Str>
std::vector<Str> splitImpl(const Str& text, const Str& separator)
{
    std::vector<Str> parts;
    if (text.empty() || separator.empty()) {
        if (!text.empty()) {
            parts.push_back(text);
        }
        return parts;
    }
    Str copy = text;
    if (copy.size() < separator.size() ||
        copy.compare(copy.size() - separator.size(), separator.size(), separator) != 0) {
        copy += separator;
    }
    size_t p = 0;
    while (p < copy.size()) {
        const size_t q = copy.find(separator, p);
        if (q == Str::npos) {
            break;
        }
        parts.push_back(copy.substr(p, q - p));
        p = q + separator.size();
    }
    return parts;
}

// Drops the scheme and the "//" after it; a URL without "/" comes back whole.
bool stripScheme(const std::string& url, std::string& rest)
{
    const size_t slash = url.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    rest = slash + 2 <= url.size() ? url.substr(slash + 2) : std::string();
    return true;
}

std::string toBase64(const unsigned char* data, size_t length)
{
    std::string out(4 * ((length + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data,
                                        static_cast<int>(length));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

}  // namespace

void setRandomBytesSource(RandomBytesSource source)
{
    auto next = source ? std::make_shared<RandomBytesSource>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(sourceMutex());
    randomSource() = std::move(next);
}

void setWallClockSource(WallClockSource source)
{
    auto next = source ? std::make_shared<WallClockSource>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(sourceMutex());
    clockSource() = std::move(next);
}

int string_to_int(const wchar_t* text)
{
    if (!text) {
        return 0;
    }
    return static_cast<int>(std::wcstol(text, nullptr, 0));
}

int string_to_int(const char* text)
{
    if (!text) {
        return 0;
    }
    return static_cast<int>(std::strtol(text, nullptr, 0));
}

unsigned long long string_to_uint64(std::string text)
{
    if (text.empty()) {
        return 0;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 1;
        }
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::string unicode_to_utf8(const wchar_t* text)
{
    if (!text || !*text) {
        return {};
    }
    return QString::fromWCharArray(text).toStdString();
}

std::wstring utf8_to_unicode(const char* text)
{
    if (!text || !*text) {
        return {};
    }
    return QString::fromUtf8(text).toStdWString();
}

int64_t getTickCount()
{
    std::shared_ptr<WallClockSource> source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        source = clockSource();
    }
    if (source) {
        return (*source)();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime trans_string_to_datetime(QString text)
{
    if (text.contains(QLatin1Char('.'))) {
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString trans_datetime_format(QString text)
{
    const QDateTime dt = trans_string_to_datetime(text);
    if (!dt.isValid()) {
        return {};
    }
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

time_t standard_to_stamp(char* text)
{
    // Fixed positions up to the seconds field: a shorter text would be read past its end.
    constexpr size_t kMinLength = 19;
    if (!text || std::strlen(text) < kMinLength) {
        return static_cast<time_t>(-1);
    }
    struct tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = std::atoi(text) - 1900;
    t.tm_mon = std::atoi(text + 5) - 1;
    t.tm_mday = std::atoi(text + 8);
    t.tm_hour = std::atoi(text + 11);
    t.tm_min = std::atoi(text + 14);
    t.tm_sec = std::atoi(text + 17);
    t.tm_isdst = 0;
    return std::mktime(&t);
}

std::wstring formatTime(const wchar_t* text)
{
    if (!text) {
        return {};
    }
    std::wstring s(text);
    for (wchar_t& c : s) {
        if (c == L'T') {
            c = L' ';
        }
    }
    const size_t dot = s.find(L'.');
    if (dot != std::wstring::npos) {
        s.resize(dot);
    }
    return s;
}

std::string getLogPath(QString /*name*/) { return BundleInfo::logFolder().toStdString(); }

std::wstring getLogPath() { return {}; }

std::wstring getAppDataPath() { return {}; }

std::wstring getAppPath()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/")).toStdWString();
}

QString meetingConfigFile(QString /*name*/) { return BundleInfo::appdataFolder() + QStringLiteral("/MeetSettings.ini"); }

QString recordSavedPath(QString name)
{
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    if (!dir.exists(name)) {
        dir.mkpath(name);
    }
    dir.cd(name);
    if (!dir.exists(QStringLiteral("record"))) {
        dir.mkpath(QStringLiteral("record"));
    }
    dir.cd(QStringLiteral("record"));
    return dir.path() + QLatin1Char('/');
}

QString getAppVersion() { return BundleInfo::version(); }

std::string createGuid() { return {}; }

std::string gzipData(std::string data)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    zs.next_in = reinterpret_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int ret = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        ret = deflate(&zs, Z_FINISH);
        if (ret == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            return {};
        }
        out.append(buffer, sizeof buffer - zs.avail_out);
    } while (ret != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

QByteArray gzipCompress(QByteArray /*data*/) { return {}; }

bool compareString(std::string a, std::string b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool compareString(std::wstring a, std::wstring b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    return splitImpl(text, separator);
}

std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator)
{
    return splitImpl(text, separator);
}

std::wstring& replace_all(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // An empty search text, or a replacement holding it, would never end.
    if (from.empty() || to.find(from) != std::wstring::npos) {
        return text;
    }
    for (;;) {
        const size_t pos = text.find(from);
        if (pos == std::wstring::npos) {
            return text;
        }
        text.replace(pos, from.size(), to);
    }
}

std::wstring md5_encode(std::wstring& text)
{
    if (text.size() == 32) {
        return text;
    }
    const std::string bytes = QString::fromStdWString(text).toStdString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const wchar_t hex[] = L"0123456789abcdef";
    std::wstring out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    text = out;
    return out;
}

std::string json2Str(const Json::Value& value, bool styled)
{
    if (styled) {
        Json::StreamWriterBuilder builder;
        return Json::writeString(builder, value);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

Json::Value str2Json(std::string text)
{
    Json::Value value;
    zuv::json::ParseJson(text, value);
    return value;
}

bool IsJsonIllegal(const char* text)
{
    if (!text || !*text) {
        return false;
    }
    const bool opensWithBracket = text[0] == '[' || text[0] == '{';
    std::vector<char> stack;
    bool seenArray = false;
    bool seenObject = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\\') {
            if (!p[1]) {
                break;
            }
            ++p;
            continue;
        }
        switch (c) {
        case '"':
            if (!stack.empty() && stack.back() == '"') {
                stack.pop_back();
            } else {
                stack.push_back('"');
            }
            break;
        case '[':
            if (seenArray && stack.empty()) {
                return false;
            }
            seenArray = true;
            stack.push_back('[');
            break;
        case '{':
            if (seenObject && stack.empty()) {
                return false;
            }
            seenObject = true;
            stack.push_back('{');
            break;
        case ']':
        case '}': {
            const char open = c == ']' ? '[' : '{';
            if (stack.empty() || stack.back() != open) {
                return false;
            }
            stack.pop_back();
            break;
        }
        default:
            break;
        }
    }
    return stack.empty() && opensWithBracket;
}

std::string get_url_host(std::string url)
{
    std::string rest;
    if (!stripScheme(url, rest)) {
        return url;
    }
    const size_t slash = rest.find('/');
    std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
    // The server checks the Host header, which carries no port where it is the scheme's own.
    const auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return host.size() > n && host.compare(host.size() - n, n, tail) == 0;
    };
    if (url.rfind("https://", 0) == 0 && endsWith(":443")) host.resize(host.size() - 4);
    else if (url.rfind("http://", 0) == 0 && endsWith(":80")) host.resize(host.size() - 3);
    return host;
}

std::string get_request_uri(std::string url)
{
    std::string rest;
    if (!stripScheme(url, rest)) {
        return url;
    }
    const size_t slash = rest.find('/');
    return slash == std::string::npos ? rest : rest.substr(slash);
}

int generate_random()
{
    unsigned int v = 0;
    if (!randomBytes(reinterpret_cast<unsigned char*>(&v), sizeof v)) {
        return 0;
    }
    return static_cast<int>(v & 0x7fffffffu);
}

std::string generate_random_str(unsigned int count)
{
    std::string out;
    if (count == 0) {
        return out;
    }
    std::vector<unsigned char> bytes(count);
    if (!randomBytes(bytes.data(), bytes.size())) {
        // No entropy: a nonce must never be predictable, so give nothing rather than a weak value.
        return out;
    }
    out.reserve(count);
    for (unsigned char b : bytes) {
        out.push_back(kRandomAlphabet[b & 63]);
    }
    return out;
}

unsigned long long get_time(unsigned long long serverTime, unsigned long long localTime)
{
    return serverTime + static_cast<unsigned long long>(getTickCount()) - localTime;
}

std::string gen_nonce(unsigned long long serverTime, unsigned long long localTime)
{
    return std::to_string(get_time(serverTime, localTime)) + ":" + generate_random_str(8);
}

std::string gen_mac(const std::string& key, std::string host, std::string requestUri, std::string method,
                    std::string nonce)
{
    // Key and text are NUL-terminated byte strings: a NUL ends them.
    const std::string signedText = nonce + "\n" + method + "\n" + requestUri + "\n" + host + "\n";
    const size_t textLength = std::strlen(signedText.c_str());
    const size_t keyLength = std::strlen(key.c_str());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(keyLength),
              reinterpret_cast<const unsigned char*>(signedText.data()), textLength, digest, &digestLength)) {
        return {};
    }
    return toBase64(digest, digestLength);
}

}  // namespace util
