#pragma once

// Receives blackboard snapshot files sent by the conference in Base64 chunks
// {"notifyId", "offset", "data", "end"}. Each transfer has its own file "<notifyId>.zip" in the snap
// folder, emptied when the transfer's first chunk arrives; chunks may come in any order. A chunk
// whose bytes would land outside the file's bound, or bad Base64, damages the transfer: at its end
// the file is removed and the transfer reported failed, as is a file with holes.

#include <QFile>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuv::rtc::engine {

class BlackboardSnapReceiver {
public:
    static constexpr std::int64_t kMaxFileBytes = std::int64_t(512) << 20;

    enum class Outcome { Ignored, Progress, Received, Failed };
    struct Result {
        Outcome outcome = Outcome::Ignored;
        QString path;  // the file, for Received
    };

    // The folder the files go to; <generic data>/ZUVMeeting/snap unless set.
    explicit BlackboardSnapReceiver(QString folder = {});
    ~BlackboardSnapReceiver();

    Result take(const std::string& chunkJson);
    std::size_t openTransfers() const { return m_transfers.size(); }

    static QString defaultFolder();

private:
    struct Transfer {
        QFile file;
        std::vector<std::pair<std::int64_t, std::int64_t>> pieces;  // [begin, end)
        bool damaged = false;
    };
    Result finish(std::uint64_t notifyId, Transfer& transfer);

    QString m_folder;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace zuv::rtc::engine
