/*
 * Checks the small helpers the rest of the code leans on: URL parts, splitting, number and text
 * conversion, times, MD5, gzip, JSON text, user ids, debug output and machine information. Most
 * tests are tables of input and expected result, and they fix the edge cases as much as the plain
 * ones: empty, null, malformed and over-long input. Where no constant can be given, the expected
 * value is worked out a second way, with zlib's inflate for gzip, mktime for time stamps and the
 * kernel's /sys/class/net for network addresses.
 */
#include "DbgPrint.h"
#include "Info.h"
#include "TypeConverter.h"
#include "ZuvUtil.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTimeZone>

#include <cstring>

namespace {

std::string gunzip(const std::string& data)
{
    z_stream zs;
    // inflateInit2 reads the allocator fields and next_in; zeroed, they select zlib's own
    // allocator and say that there is no input yet.
    std::memset(&zs, 0, sizeof zs);
    // 31 is 15 + 16: the largest window, and a gzip wrapper required. Data with a zlib header
    // would be refused.
    EXPECT_EQ(inflateInit2(&zs, 31), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[4096];
    int ret;
    // Each pass offers an empty buffer and keeps what was written to it. Input that is cut short
    // ends the loop with an error code instead of Z_STREAM_END, which the check below reports.
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        ret = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    } while (ret == Z_OK);
    EXPECT_EQ(ret, Z_STREAM_END);
    inflateEnd(&zs);
    return out;
}

}  // namespace

TEST(UrlParts, HostAndRequestUri)
{
    // Without a slash after the host, the request URI is the same text as the host, and "a/"
    // leaves both empty. Query and fragment stay part of the URI.
    struct Case {
        const char* url;
        const char* host;
        const char* uri;
    } cases[] = {
        {"https://a.b:8080/p/q?x=1", "a.b:8080", "/p/q?x=1"},
        {"https://a.b", "a.b", "a.b"},
        {"noslash", "noslash", "noslash"},
        {"a/", "", ""},
        {"https://h.example:8443/p/tokens?x=1#f", "h.example:8443", "/p/tokens?x=1#f"},
        {"https://a.b/", "a.b", "/"},
        // A port that is the scheme's own is not part of the Host header the server checks.
        {"https://h:443/p", "h", "/p"},
        {"http://h:80/", "h", "/"},
        {"http://h:443/", "h:443", "/"},
        {"https://h:80", "h:80", "h:80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::get_url_host(c.url), c.host) << c.url;
        EXPECT_EQ(util::get_request_uri(c.url), c.uri) << c.url;
    }
}

// Empty parts at the front and in the middle are kept, but one at the end is dropped: "a-" gives
// one part, "-" a single empty one, and "" none at all.
TEST(Split, PartsBetweenSeparators)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V parts;
    } cases[] = {
        {"a-b", {"a", "b"}}, {"a--b", {"a", "", "b"}}, {"a-", {"a"}}, {"-a", {"", "a"}},
        {"a", {"a"}},        {"-", {""}},              {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::split(std::string(c.text), std::string("-")), c.parts) << c.text;
    }
    // The separator is matched as a whole, so "::" splits once and leaves no empty part between
    // the two colons.
    EXPECT_EQ(util::split(std::wstring(L"x::y"), std::wstring(L"::")), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(Conversions, Numbers)
{
    // The prefix chooses the base as in C: 0x10 is hexadecimal 16, and the leading zero makes 010
    // octal 8. Reading stops at the first character that is no digit, so "12ab" is 12.
    EXPECT_EQ(util::string_to_int("0x10"), 16);
    EXPECT_EQ(util::string_to_int("010"), 8);
    EXPECT_EQ(util::string_to_int("12ab"), 12);
    EXPECT_EQ(util::string_to_int(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(util::string_to_int(L"0x10"), 16);
    EXPECT_EQ(util::string_to_uint64(""), 0u);
    EXPECT_EQ(util::string_to_uint64("1234"), 1234u);
    EXPECT_EQ(util::string_to_uint64("12a"), 1u);
    EXPECT_EQ(util::string_to_uint64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(util::unicode_to_utf8(nullptr), "");
    // The last character lies beyond 16 bits and takes four bytes in UTF-8, f0 9f 98 80, while é
    // takes two.
    EXPECT_EQ(util::unicode_to_utf8(L"h\u00e9\U0001F600"), "h\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(util::utf8_to_unicode("h\xc3\xa9"), L"h\u00e9");
    // Case is ignored, but the length must match: a common beginning is not enough.
    EXPECT_TRUE(util::compareString(std::string("abc"), std::string("ABC")));
    EXPECT_FALSE(util::compareString(std::string("abc"), std::string("abcd")));
}

TEST(Time, ParsingAndStamps)
{
    // A text without a zone is taken as local time; the form with T and Z below is taken as UTC
    // and keeps its milliseconds.
    const QDateTime local = util::trans_string_to_datetime("2024-05-06 07:08:09");
    ASSERT_TRUE(local.isValid());
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.toString("yyyy-MM-dd HH:mm:ss"), "2024-05-06 07:08:09");
    const QDateTime utc = util::trans_string_to_datetime("2024-05-06T07:08:09.123Z");
    ASSERT_TRUE(utc.isValid());
    EXPECT_EQ(utc.toUTC().toString("HH:mm:ss.zzz"), "07:08:09.123");
    EXPECT_FALSE(util::trans_string_to_datetime("garbage").isValid());
    EXPECT_EQ(util::trans_datetime_format("garbage"), "");
    // The hours stay 07 whatever the machine's zone: the text is reshaped, not converted, and the
    // fraction is cut off.
    EXPECT_EQ(util::formatTime(L"2024-05-06T07:08:09.123Z"), L"2024-05-06 07:08:09");
    EXPECT_EQ(util::formatTime(L"2024-05-06T07:08:09"), L"2024-05-06 07:08:09");

    char day[] = "1970-01-02 00:00:00";
    struct tm probe {};
    // tm_year counts from 1900. Both sides go through local time, so the expected stamp moves with
    // the machine's zone; the second of January keeps it positive even at UTC+14, where it is
    // 86400 - 50400 = 36000.
    probe.tm_year = 70;
    probe.tm_mday = 2;
    probe.tm_isdst = 0;
    EXPECT_EQ(util::standard_to_stamp(day), mktime(&probe));
    // A short text is refused instead of being read past its end.
    char shortText[] = "1970-01-02";
    // Refusal is reported as -1, the value mktime itself uses for failure, and a null pointer
    // gives the same.
    EXPECT_EQ(util::standard_to_stamp(shortText), static_cast<time_t>(-1));
    EXPECT_EQ(util::standard_to_stamp(nullptr), static_cast<time_t>(-1));
}

TEST(Text, Md5AndReplace)
{
    std::wstring text = L"abc";
    EXPECT_EQ(util::md5_encode(text), L"900150983cd24fb0d6963f7d28e17f72");
    // The argument is overwritten with the digest as well as returned, so a caller who still needs
    // the text has to copy it first.
    EXPECT_EQ(text, L"900150983cd24fb0d6963f7d28e17f72");
    std::wstring digest = L"0123456789abcdef0123456789ABCDEF";
    // A text that already consists of 32 hex digits is taken for a digest and returned unchanged,
    // letter case included, so encoding twice does no harm.
    EXPECT_EQ(util::md5_encode(digest), L"0123456789abcdef0123456789ABCDEF");
    std::wstring s = L"a-b-c";
    EXPECT_EQ(util::replace_all(s, L"-", L"+"), L"a+b+c");
    // A replacement holding the search text would never end: left unchanged.
    std::wstring loop = L"aa";
    EXPECT_EQ(util::replace_all(loop, L"a", L"aa"), L"aa");
}

TEST(Compression, GzipRoundTrip)
{
    const std::string gz = util::gzipData("hello");
    // This has to stop the test on failure, since the next lines read the first two bytes, the
    // gzip signature 1f 8b.
    ASSERT_GT(gz.size(), 5u);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
    EXPECT_EQ(gunzip(gz), "hello");
    // An empty text still makes a full gzip stream: 10 bytes of header, 2 for an empty deflate
    // block and 8 of trailer.
    EXPECT_EQ(util::gzipData("").size(), 20u);
    // Far larger than the 4096-byte buffer in gunzip(), so the data has to come back whole over
    // many passes.
    std::string big(200000, 'x');
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(gunzip(util::gzipData(big)), big);
}

TEST(JsonText, WritersAndBracketCheck)
{
    Json::Value v;
    v["a"] = 1;
    // The compact form ends in a newline, while the indented one uses tabs and ends without one;
    // text that is compared or signed depends on this.
    EXPECT_EQ(util::json2Str(v, false), "{\"a\":1}\n");
    EXPECT_EQ(util::json2Str(v, true), "{\n\t\"a\" : 1\n}");
    EXPECT_EQ(util::str2Json("{\"b\":2}")["b"].asInt(), 2);
    // Broken text may give null or a partly filled object. Callers therefore cannot tell a failure
    // from the type alone.
    EXPECT_TRUE(util::str2Json("{oops").isNull() || util::str2Json("{oops").isObject());

    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"[1,2]", true}, {"[1][2]", false}, {"[1]{}", true}, {"{}{}", false}, {"[1", false},
                 {"abc", false},  {"", false},       {"{\"a\":\"x\\\"y\"}", true}, {"{\"a\":\"x\\\"]\"}", false}};
    for (const Case& c : cases) {
        // True means that the text is accepted. One pair of each bracket kind may stand at the top
        // level, so "[1]{}" passes and "{}{}" does not; text without brackets is refused.
        EXPECT_EQ(util::IsJsonIllegal(c.text), c.ok) << c.text;
    }
    EXPECT_FALSE(util::IsJsonIllegal(nullptr));
}

TEST(UserIds, Conversions)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } meeting[] = {{L"1234567-x", L"1234567"}, {L"1234567", L"1234567"}, {L"a-b-c", L"a"}, {L"-x", L""}, {L"", L""}};
    // The id is cut at the first hyphen: "a-b-c" gives "a", a text without a hyphen stays whole,
    // and a leading hyphen leaves nothing.
    for (const Case& c : meeting) {
        EXPECT_EQ(getMeetingUidFromRtcUid(std::wstring(c.in)), c.out);
    }
    EXPECT_EQ(getMeetingUidFromRtcUid(std::string("42-y")), "42");
    // The screen-cast prefix is removed in either letter case and the rest, with its "-x", is
    // kept. Text without the prefix, even when shorter than it, is returned as it is.
    EXPECT_EQ(getRtcUidFromUidString(L"SCREEN_CAST_1234567-x"), L"1234567-x");
    EXPECT_EQ(getRtcUidFromUidString(L"screen_cast_42"), L"42");
    EXPECT_EQ(getRtcUidFromUidString(L"1234567-x"), L"1234567-x");
    EXPECT_EQ(getRtcUidFromUidString(L"short"), L"short");
}

TEST(DebugPrint, LongLinesReachTheSinkWhole)
{
    std::vector<std::pair<int, std::string>> lines;
    // The sink writes to a local vector, so it is cleared before the test ends; the line printed
    // after that is dropped and the count stays at two.
    setDbgPrintSink([&](int level, const std::string& text) { lines.emplace_back(level, text); });
    // "[fn.]" has 5 characters and the filler 9995, which makes a line of exactly 10000 that must
    // not be cut.
    const std::string filler(9995, 'z');
    DbgPrint("[%s]%s", "fn.", filler.c_str());
    // A ready string is not used as a format, so its "%d" arrives as written instead of reading an
    // argument that was never passed.
    DbgPrint(std::string("plain %d"));
    setDbgPrintSink(nullptr);
    DbgPrint("dropped");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, 3);
    EXPECT_EQ(lines[0].second.size(), 10000u);
    EXPECT_EQ(lines[1].second, "plain %d");
}

TEST(TypeConverterTest, Conversions)
{
    // 3661 s are one hour, one minute and one second. Hours do not wrap into days: 360000 s are
    // 100 hours, and the field grows to three digits.
    EXPECT_EQ(TypeConverter::SecondsToTime(3661), "01:01:01");
    EXPECT_EQ(TypeConverter::SecondsToTime(360000), "100:00:00");
    EXPECT_EQ(TypeConverter::SecondsToTime(0), "00:00:00");
    EXPECT_EQ(TypeConverter::StringToUInt64("123"), 123u);
    // Text after the digits makes the whole value 0, not the 12 in front of it.
    EXPECT_EQ(TypeConverter::StringToUInt64("12x"), 0u);
    EXPECT_EQ(TypeConverter::ULongLongToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_TRUE(TypeConverter::String2Datetime("2024-05-06 07:08:09").isValid());
    // ".5" is half a second, 500 ms, and not 5 ms.
    EXPECT_EQ(TypeConverter::String2Datetime("2024-05-06T07:08:09.5Z").toUTC().time().msec(), 500);
}

TEST(MachineInfo, FixedTextsAndPageParsing)
{
    Info info;
    EXPECT_EQ(info.osVersion(), "mac");
    EXPECT_EQ(info.systemFamily(), "Mac OS");
    EXPECT_EQ(info.cpuType(), "");
    EXPECT_EQ(info.dCard(), "");
    EXPECT_EQ(Info::macOf({}), "");
    EXPECT_EQ(Info::allMacOf({}), "");
    EXPECT_EQ(Info::ipOf({}), "");
    EXPECT_EQ(Info::parsePublicIpPage(""), "can not get public ip");
    // The address stands in the fourth part between the <br/> marks, after "ip = ", and the line
    // end behind it is trimmed. A page with fewer parts gives the fixed failure text.
    EXPECT_EQ(Info::parsePublicIpPage("a<br/>b<br/>c<br/>ip = 1.2.3.4\r\n<br/>e"), "1.2.3.4");
    EXPECT_EQ(Info::parsePublicIpPage("only<br/>two"), "can not get public ip");
}

// The machine's own interfaces, read a second way from the kernel: an interface counts when it is
// up and running (the kernel's running is an up link, or one that reports no link state), and the
// greatest address wins whatever the order.
TEST(MachineInfo, MacIsTheGreatestAddressOfTheInterfacesUpAndRunning)
{
    QString expected;
    const QDir net("/sys/class/net");
    ASSERT_TRUE(net.exists());
    auto read = [&](const QString& name, const char* file) {
        QFile f(net.filePath(name + "/" + file));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    };
    int counted = 0;
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // The kernel gives the flags as hex text; bit 0 says that the interface is up.
        const bool up = read(name, "flags").toUInt(nullptr, 16) & 0x1;
        const QString state = read(name, "operstate");
        if (!up || (state != "up" && state != "unknown"))
            continue;
        ++counted;
        // The kernel writes the address in lower case, so it is raised to match the expected form.
        // All having one format, comparing them as text orders them like numbers.
        const QString address = read(name, "address").toUpper();
        if (expected.isEmpty() || expected < address)
            expected = address;
    }
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    ASSERT_GT(counted, 0) << "the loopback at least is up";
    EXPECT_EQ(Info::macOf(interfaces).toStdString(), expected.toStdString());
    // Taking the first or the last interface would pass in at most one of the two orders when
    // several are up.
    QList<QNetworkInterface> reversed(interfaces.rbegin(), interfaces.rend());
    EXPECT_EQ(Info::macOf(reversed).toStdString(), expected.toStdString());
    // The full listing has one "mac" entry for each interface counted above, the loopback
    // included.
    EXPECT_EQ(Info::allMacOf(interfaces).count("\r\tmac"), counted);
}
