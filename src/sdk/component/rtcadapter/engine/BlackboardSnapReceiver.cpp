/*
 * Rebuilds a zip file from JSON chunks that carry base64 data and an offset, with one open file
 * per notifyId. Each chunk goes through take, which writes its bytes at their offset and records
 * the range covered. The chunk marked as the end leads to finish, which checks the ranges for
 * holes and either hands out the path or deletes the file. Damage is remembered until then, so
 * earlier chunks report only progress.
 */
#include "BlackboardSnapReceiver.h"

#include <json/reader.h>
#include <json/value.h>

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

#include "MacHelper.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::engine {

namespace {
constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool readJson(const std::string& text, Json::Value& out)
{
    return zuv::json::ParseJson(text, out);
}
}  // namespace

QString BlackboardSnapReceiver::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ZUVMeeting/snap";
}

BlackboardSnapReceiver::BlackboardSnapReceiver(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

BlackboardSnapReceiver::~BlackboardSnapReceiver() = default;

BlackboardSnapReceiver::Result BlackboardSnapReceiver::take(const std::string& chunkJson)
{
    Json::Value chunk;
    if (!readJson(chunkJson, chunk) || !chunk.isObject() || !chunk.isMember("notifyId") ||
        !chunk["notifyId"].isUInt64()) {
        adapter::rtcLog("[snap] chunk without notifyId ignored");
        return {};
    }
    const std::uint64_t notifyId = chunk["notifyId"].asUInt64();
    // An unknown id gets an empty slot here, so the first chunk of a transfer, whichever it is,
    // opens the file.
    auto& slot = m_transfers[notifyId];
    if (!slot) {
        slot = std::make_unique<Transfer>();
        QDir().mkpath(m_folder);
        slot->file.setFileName(m_folder + "/" + QString::number(notifyId) + ".zip");
        // A file left by an earlier transfer must not lend its bytes to this one.
        if (!slot->file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            adapter::rtcLog("[snap] cannot open " + slot->file.fileName().toStdString());
            // The slot stays in the map, so later chunks do not try to open the file again and the
            // end chunk reports the failure.
            slot->damaged = true;
        }
    }
    Transfer& t = *slot;
    if (chunk.isMember("data")) {
        // Not text (an object would throw on asString), or text the decoder would cut short at a
        // stray character: the chunk's bytes are unknown, so the transfer is damaged.
        const std::string text = chunk["data"].isString() ? chunk["data"].asString() : std::string();
        const std::size_t stop = text.find_first_not_of(kBase64Alphabet);
        // Only padding may follow the first character outside the alphabet: "QUI=" passes, "QU=J"
        // does not.
        const bool textOk = chunk["data"].isString() &&
                            (stop == std::string::npos || text.find_first_not_of('=', stop) == std::string::npos);
        const QByteArray decoded = QByteArray::fromStdString(MacHelper::base64_decode(text.c_str()));
        const bool offsetOk = chunk["offset"].isIntegral() && chunk["offset"].asLargestInt() >= 0;
        const std::int64_t offset = offsetOk ? chunk["offset"].asInt64() : -1;
        // The offset is bounded first, so the subtraction cannot go negative and no sum can
        // overflow.
        if (!textOk || !offsetOk || offset > kMaxFileBytes || std::int64_t(decoded.size()) > kMaxFileBytes - offset) {
            adapter::rtcLog("[snap] chunk refused: bad offset or data");
            t.damaged = true;
        } else if (t.file.isOpen() && !t.damaged) {
            if (!t.file.seek(offset) || t.file.write(decoded) != decoded.size())
                t.damaged = true;
            else if (!decoded.isEmpty())
                t.pieces.emplace_back(offset, offset + decoded.size());
        }
    }
    // Tested after the data, because the end chunk may carry the last bytes itself.
    if (chunk.isMember("end") && chunk["end"].isBool() && chunk["end"].asBool()) return finish(notifyId, t);
    return {Outcome::Progress, {}};
}

BlackboardSnapReceiver::Result BlackboardSnapReceiver::finish(std::uint64_t notifyId, Transfer& t)
{
    // Chunks may arrive in any order. Once sorted, 0-100 and 100-150 join up, while 0-100 and
    // 120-150 leave a hole at 100. The maximum below lets repeated or overlapping pieces pass.
    std::sort(t.pieces.begin(), t.pieces.end());
    std::int64_t covered = 0;
    for (const auto& [begin, end] : t.pieces) {
        if (begin > covered) t.damaged = true;  // a hole
        covered = std::max(covered, end);
    }
    // Copied now because the erase below destroys the transfer; t must not be touched after it.
    const QString path = t.file.fileName();
    // Closing writes out buffered bytes before the path is handed on.
    t.file.close();
    const bool ok = !t.damaged;
    if (!ok) QFile::remove(path);
    m_transfers.erase(notifyId);
    adapter::rtcLog("[snap] transfer " + std::to_string(notifyId) + (ok ? " received" : " damaged"));
    return ok ? Result{Outcome::Received, path} : Result{Outcome::Failed, {}};
}

}  // namespace zuv::rtc::engine
