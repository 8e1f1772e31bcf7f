#pragma once

// Text conversions the workflow's parts share: wide SDK strings to UTF-8 and Qt, compact JSON,
// and byte-limited UTF-8 cuts for server fields.

#include "ZuvUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>

namespace workflowtext {

inline std::string utf8(const wchar_t* text) { return util::unicode_to_utf8(text); }
inline std::wstring wide(const std::string& text) { return util::utf8_to_unicode(text.c_str()); }
inline QString qtext(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

inline std::string compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
inline std::string cutUtf8(std::string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

}  // namespace workflowtext
