#pragma once

// Small stateless helpers of the SDK layer: text, time, path, compression, JSON and request signing.
// Every function may be called on any thread.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace util {

// Conversions.
int string_to_int(const wchar_t* text);
int string_to_int(const char* text);
unsigned long long string_to_uint64(std::string text);
std::string unicode_to_utf8(const wchar_t* text);
std::wstring utf8_to_unicode(const char* text);

// Time.
int64_t getTickCount();
QDateTime trans_string_to_datetime(QString text);
QString trans_datetime_format(QString text);
time_t standard_to_stamp(char* text);
std::wstring formatTime(const wchar_t* text);

// Paths and version.
std::string getLogPath(QString name);
std::wstring getLogPath();
std::wstring getAppDataPath();
std::wstring getAppPath();
QString meetingConfigFile(QString name);
QString recordSavedPath(QString name);
QString getAppVersion();
std::string createGuid();

// Compression, comparison and text.
std::string gzipData(std::string data);
QByteArray gzipCompress(QByteArray data);
bool compareString(std::string a, std::string b);
bool compareString(std::wstring a, std::wstring b);
std::vector<std::string> split(const std::string& text, const std::string& separator);
std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator);
std::wstring& replace_all(std::wstring& text, const std::wstring& from, const std::wstring& to);
std::wstring md5_encode(std::wstring& text);

// JSON texts.
std::string json2Str(const Json::Value& value, bool styled);
Json::Value str2Json(std::string text);
bool IsJsonIllegal(const char* text);

// Request signing (MAC authorization of the user-centre and login services).
std::string get_url_host(std::string url);
std::string get_request_uri(std::string url);
int generate_random();
std::string generate_random_str(unsigned int count);
unsigned long long get_time(unsigned long long serverTime, unsigned long long localTime);
std::string gen_nonce(unsigned long long serverTime, unsigned long long localTime);
std::string gen_mac(const std::string& key, std::string host, std::string requestUri, std::string method,
                    std::string nonce);

// The 64 letters nonces are drawn from ("j" and "J" appear twice).
extern const char kRandomAlphabet[65];

// Sources behind the nonce: a cryptographic byte source and the wall clock in ms. Tests replace
// them to get reproducible nonces; an empty function restores the default.
using RandomBytesSource = std::function<bool(unsigned char* out, size_t count)>;
using WallClockSource = std::function<int64_t()>;
void setRandomBytesSource(RandomBytesSource source);
void setWallClockSource(WallClockSource source);

}  // namespace util
