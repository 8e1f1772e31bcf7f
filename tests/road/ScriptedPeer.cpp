/*
 * Runs a Node script as a child process and talks to it in lines: JSON goes to its standard input,
 * and each call blocks until a line with the expected start comes back. join comes first, as it
 * starts the process the sends write to.
 */
#include "ScriptedPeer.h"

#include "RoadDriver.h"

#include <QJsonDocument>

#include <iostream>

namespace zuv::road {

namespace {
constexpr int kStepMs = 60000;
}

ScriptedPeer::~ScriptedPeer()
{
    m_node.closeWriteChannel();
    if (!m_node.waitForFinished(10000)) m_node.kill();
}

bool ScriptedPeer::join(const QString& roomId, const QString& role, const QString& uid, const QString& name,
                        const QString& infoFile)
{
    QStringList args{ZUV_SOURCE_DIR "/tools/servers/testing/board-peer.js", "--room", roomId};
    if (!infoFile.isEmpty()) args << "--info" << infoFile;
    if (!role.isEmpty()) args << "--role" << role;
    if (!uid.isEmpty()) args << "--uid" << uid;
    if (!name.isEmpty()) args << "--name" << name;
    m_node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_node.start("node", args);
    return m_node.waitForStarted(10000) && said("IN ");
}

bool ScriptedPeer::send(const QJsonArray& items)
{
    // Compact JSON holds no line break, so one batch stays one line.
    return sent(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

bool ScriptedPeer::sendMessage(const QJsonObject& message)
{
    return sent(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool ScriptedPeer::sent(const QByteArray& line)
{
    m_node.write(line + "\n");
    // Batches and messages share the count: a batch, then a message, wait for "SENT 1" and "SENT
    // 2".
    return said("SENT " + QByteArray::number(++m_sent));
}

bool ScriptedPeer::said(const QByteArray& line)
{
    bool found = false;
    waitUntil([&] {
        m_node.waitForReadyRead(100);
        while (m_node.canReadLine()) {
            const QByteArray l = m_node.readLine().trimmed();
            std::cout << "scripted peer: " << l.toStdString() << std::endl;
            // Lines read here are gone for later calls, even those after the match.
            found = found || l.startsWith(line);
        }
        // A script that has ended cuts the wait short.
        return found || m_node.state() != QProcess::Running;
    }, kStepMs, 10);
    return found;
}

}  // namespace zuv::road
