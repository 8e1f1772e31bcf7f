/*
 * Wraps each outgoing signaling message in a JSON envelope for the relay and unwraps those that
 * come back. Outgoing calls run on the caller's thread and report their result before they return;
 * incoming text arrives on the socket's thread and goes through onText to the observer. The mutex
 * guards the observer pointer between the two.
 */
#pragma once

#include <json/json.h>

#include <mutex>

#include "RelaySocket.h"
#include "rtc/sdk/p2p/P2PClient.h"

// The peer-to-peer client's signaling over the meeting service's relay (tests only).
class RelaySignalingChannel : public zuv::rtc::p2p::P2PSignalingChannelInterface {
public:
    explicit RelaySignalingChannel(std::string relayUrl) : m_url(std::move(relayUrl)) {}

    void SetObserver(zuv::rtc::p2p::P2PSignalingChannelObserver* observer) override
    {
        std::lock_guard lock(m_mutex);
        m_observer = observer;
    }

    // The token is the user id the relay knows this client by.
    void Connect(const std::string& token, std::function<void(const std::string&)> onSuccess,
                 zuv::rtc::p2p::FailureCallback onFailure) override
    {
        // Set before connecting, because the socket's thread may call them at once.
        m_socket.onMessage = [this](const std::string& text) { onText(text); };
        m_socket.onClose = [this] {
            std::lock_guard lock(m_mutex);
            if (m_observer) m_observer->OnServerDisconnected();
        };
        // The token goes into the query unescaped, so it must be plain URL text: s12-alice ends
        // the address with ?user=s12-alice.
        if (!m_socket.connect(m_url + "?user=" + token)) {
            if (onFailure) onFailure(std::make_unique<zuv::rtc::base::Exception>(2000, "relay unreachable"));
            return;
        }
        if (onSuccess) onSuccess(token);
    }

    void Disconnect(zuv::rtc::p2p::SuccessCallback onSuccess, zuv::rtc::p2p::FailureCallback) override
    {
        // m_mutex must not be held here: close() waits for the socket's thread, whose onClose
        // handler takes it.
        m_socket.close();
        if (onSuccess) onSuccess();
    }

    void SendMessage(const std::string& message, const std::string& targetId,
                     zuv::rtc::p2p::SuccessCallback onSuccess,
                     zuv::rtc::p2p::FailureCallback onFailure) override
    {
        Json::Value envelope;
        envelope["type"] = "message";
        envelope["to"] = targetId;
        envelope["data"] = message;
        // Success means the socket took the text, not that the target received it.
        if (m_socket.send(Json::writeString(Json::StreamWriterBuilder(), envelope))) {
            if (onSuccess) onSuccess();
        } else if (onFailure) {
            onFailure(std::make_unique<zuv::rtc::base::Exception>(zuv::rtc::p2p::kSignalingSendFailed,
                                                                  "relay send failed"));
        }
    }

private:
    void onText(const std::string& text)
    {
        Json::Value json;
        std::istringstream in(text);
        if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &json, nullptr)) return;
        if (json["type"].asString() != "message") return;
        // Held through the callback, so SetObserver waits for a running delivery; an observer must
        // not call SetObserver from inside one.
        std::lock_guard lock(m_mutex);
        if (m_observer) m_observer->OnMessage(json["data"].asString(), json["from"].asString());
    }

    std::string m_url;
    RelaySocket m_socket;
    std::mutex m_mutex;
    zuv::rtc::p2p::P2PSignalingChannelObserver* m_observer = nullptr;
};
