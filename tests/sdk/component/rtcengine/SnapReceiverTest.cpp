// Blackboard snapshot files received in Base64 chunks: order, transfers kept apart by their id,
// stale files emptied, and damaged transfers reported failed instead of received.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rtcadapter/engine/BlackboardSnapReceiver.h"

using zuv::rtc::engine::BlackboardSnapReceiver;
using Outcome = BlackboardSnapReceiver::Outcome;

namespace {

// Builds one chunk message. The offset counts decoded bytes, not Base64 characters: "world" at
// offset 5 follows the five bytes of "hello".
std::string chunk(std::uint64_t id, long long offset, const QByteArray& bytes, bool end = false)
{
    return "{\"notifyId\":" + std::to_string(id) + ",\"offset\":" + std::to_string(offset) + ",\"data\":\"" +
           bytes.toBase64().toStdString() + "\",\"end\":" + (end ? "true" : "false") + "}";
}

// A file that can't be opened yields "<missing>", so a comparison with an empty string passes only
// when the file exists and is empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SnapReceiverTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because its path comes from dir; it is also destroyed first, before the
    // temporary folder is removed. The fixture doesn't create the snap folder, so the receiver has
    // to.
    BlackboardSnapReceiver receiver{dir.path() + "/ZUVMeeting/snap"};
    QString fileOf(std::uint64_t id)
    {
        return dir.path() + "/ZUVMeeting/snap/" + QString::number(id) + ".zip";
    }
};

TEST_F(SnapReceiverTest, ChunksInAnyOrderMakeOneFileNamedByItsTransfer)
{
    EXPECT_EQ(receiver.take(chunk(77, 5, "world")).outcome, Outcome::Progress);
    EXPECT_EQ(receiver.take(chunk(77, 0, "hello")).outcome, Outcome::Progress);
    // The end chunk adds byte 10, which completes 5 + 5 + 1 = 11 bytes without a gap.
    const auto r = receiver.take(chunk(77, 10, "!", true));
    EXPECT_EQ(r.outcome, Outcome::Received);
    EXPECT_EQ(r.path, fileOf(77));
    EXPECT_EQ(contents(r.path), "helloworld!");
    EXPECT_EQ(receiver.openTransfers(), 0u);
}

TEST_F(SnapReceiverTest, AStaleFileOfTheSameTransferIsEmptiedFirst)
{
    QDir().mkpath(dir.path() + "/ZUVMeeting/snap");
    QFile old(fileOf(9));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These 32 bytes outnumber the three of "new": writing over them without emptying the file
    // would leave 29 old bytes behind.
    old.write("an older and much longer archive");
    old.close();
    EXPECT_EQ(receiver.take(chunk(9, 0, "new", true)).outcome, Outcome::Received);
    EXPECT_EQ(contents(fileOf(9)), "new");
}

TEST_F(SnapReceiverTest, TwoTransfersAtOnceKeepTheirOwnFiles)
{
    receiver.take(chunk(1, 0, "aaaa"));
    receiver.take(chunk(2, 0, "bb"));
    EXPECT_EQ(receiver.openTransfers(), 2u);
    // Transfer 2 finishes while 1 is still open, so completing one must not close or alter the
    // other.
    EXPECT_EQ(receiver.take(chunk(2, 2, "BB", true)).outcome, Outcome::Received);
    EXPECT_EQ(receiver.take(chunk(1, 4, "AAAA", true)).outcome, Outcome::Received);
    EXPECT_EQ(contents(fileOf(1)), "aaaaAAAA");
    EXPECT_EQ(contents(fileOf(2)), "bbBB");
}

TEST_F(SnapReceiverTest, DamagedTransfersFailAndLeaveNoFile)
{
    const std::string badBase64 = R"({"notifyId":5,"offset":0,"data":"@@not base64@@","end":true})";
    // One byte placed at the limit would make the file kMaxFileBytes + 1 bytes long.
    const std::string hugeOffset = chunk(6, BlackboardSnapReceiver::kMaxFileBytes, "x", true);
    const std::string negative = chunk(7, -4, "x", true);
    // "eA==" is valid Base64 for "x", which leaves the quoted offset as the only fault.
    const std::string textOffset = R"({"notifyId":8,"offset":"12","data":"eA==","end":true})";
    const std::string objectData = R"({"notifyId":11,"offset":0,"data":{"a":1},"end":true})";
    const std::string afterPadding = R"({"notifyId":12,"offset":0,"data":"eA==eA==","end":true})";
    struct Case {
        // A list, because a hole takes two chunks: bytes 0-3 and 8-11 arrive, and 4-7 never do.
        std::vector<std::string> chunks;
        std::uint64_t id;
    } cases[] = {
        {{badBase64}, 5},
        {{hugeOffset}, 6},
        {{negative}, 7},
        {{textOffset}, 8},
        {{objectData}, 11},
        {{afterPadding}, 12},  // the decoder stops at the padding
        {{chunk(10, 0, "head"), chunk(10, 8, "tail", true)}, 10},  // a hole in the middle
    };
    for (const auto& c : cases) {
        BlackboardSnapReceiver::Result last;
        // Only the last result counts, as "head" alone is no failure yet.
        for (const auto& text : c.chunks) last = receiver.take(text);
        EXPECT_EQ(last.outcome, Outcome::Failed) << c.id;
        EXPECT_FALSE(QFile::exists(fileOf(c.id))) << c.id;
    }
    EXPECT_EQ(receiver.openTransfers(), 0u);
}

TEST_F(SnapReceiverTest, ChunksWithoutATransferIdAreIgnored)
{
    // The first text would be a complete transfer if it had an id; the others carry an id of the
    // wrong type or sign, or no JSON object.
    for (const std::string text : {R"({"offset":0,"data":"eA==","end":true})", R"({"notifyId":"12"})",
                                   R"({"notifyId":-1})", "[1,2]", "not json"})
        EXPECT_EQ(receiver.take(text).outcome, Outcome::Ignored) << text;
    EXPECT_EQ(receiver.openTransfers(), 0u);
    // A transfer with no data at all is an empty file.
    EXPECT_EQ(receiver.take(R"({"notifyId":3,"end":true})").outcome, Outcome::Received);
    // Empty rather than "<missing>": the file is created even when no bytes arrive.
    EXPECT_EQ(contents(fileOf(3)), "");
}

}  // namespace
