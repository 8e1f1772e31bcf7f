/*
 * Turns application calls into calls on a shared NativeConferenceClient and its answers into SDK
 * objects, texts and errors. A request first converts its arguments, then passes a success lambda
 * and a failure callback. Native failures go through failureCallback, which holds the client
 * weakly, except in sendCommonCommand. Events come the other way through two bridges that
 * setDelegate installs and the destructor takes down; removal of the conference bridge goes
 * through ReleaseOutsideNotification, because that bridge may be running at the time. The client
 * must be owned by a shared_ptr, since failures and delegate changes rely on weak_from_this.
 */
#include "ZRTCConferenceClient.h"

#include <filesystem>

#include "NativeAudioServices.h"
#include "ZRTCObserverBridges.h"
#include "ZRTCUtf8.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::api {

namespace {

constexpr const char* kVoiceDumpFolder = "zrtc_local_vocie";
constexpr const char* kVoiceDumpFile = "local_voice.pcm";

// The user's caches folder; the log folder lives elsewhere, so the dump never lands there.
std::filesystem::path cachesFolder()
{
    // A variable that is set but empty counts as unset, so an empty XDG_CACHE_HOME falls through
    // to HOME. With neither usable the path is empty, which openVoiceDump takes as "no dump".
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache";
    return {};
}

// With XDG_CACHE_HOME unset and HOME=/home/u the dump goes to
// /home/u/.cache/zrtc_local_vocie/local_voice.pcm.
void openVoiceDump()
{
    const auto caches = cachesFolder();
    if (caches.empty()) return;
    const auto folder = caches / kVoiceDumpFolder;
    std::error_code ignored;
    // The error_code overload keeps a file system error from throwing out of client creation. It
    // creates the last folder level only, and a folder that already exists is no error.
    std::filesystem::create_directory(folder, ignored);
    NativeAudioServices::Get().OpenLocalVoiceDumpFile((folder / kVoiceDumpFile).string());
}

// Unlike ZRTCClientConfiguration::nativeClientConfiguration, this one also carries the three IPv6
// settings over. Clients made by initWithConfiguration get their settings from here, so a new
// setting has to be added here to reach them.
conference::ConferenceClientConfiguration nativeConfiguration(const ZRTCClientConfiguration& configuration)
{
    conference::ConferenceClientConfiguration native;
    const auto& rtc = configuration.rtcConfiguration;
    for (const auto& server : rtc.iceServers) {
        native.ice_servers.push_back({server.urls, server.username, server.password});
    }
    // The enum can't be cast across: kLowCost is 1 on this side, and 1 is the native value used
    // here for kAll.
    native.candidate_network_policy =
        rtc.candidateNetworkPolicy == ZRTCCandidateNetworkPolicy::kLowCost ? 2 : 1;
    native.disable_ipv6 = rtc.disableIPV6;
    native.disable_ipv6_on_wifi = rtc.disableIPV6OnWiFi;
    native.max_ipv6_networks = rtc.maxIPv6Networks;
    return native;
}

// An absent object, or one that is neither an object nor an array, becomes an empty string, so the
// native call is still made with empty text.
std::string jsonText(const std::optional<Json::Value>& object)
{
    return ZRTCConferenceClient::jsonStrConvertByObject(object).value_or(std::string());
}

// Result texts: whole, or up to the first NUL; none when not UTF-8.
std::optional<std::string> byteText(const std::string& text)
{
    if (!isUtf8(text)) return std::nullopt;
    return text;
}
std::optional<std::string> cText(const std::string& text)
{
    // The cut comes before the UTF-8 check, so bytes after the NUL don't matter. For "ok", a NUL
    // and then the byte 0xFF, cText gives "ok" while byteText gives nothing.
    std::string upToNul(text.c_str());
    if (!isUtf8(upToNul)) return std::nullopt;
    return upToNul;
}

std::vector<std::shared_ptr<base::LocalStream>> nativeLocalStreams(
    const std::vector<std::shared_ptr<ZRTCLocalStream>>& streams)
{
    std::vector<std::shared_ptr<base::LocalStream>> out;
    // A null stream stays in the list as a null entry. Dropping it would shift the later streams
    // against their options, which are matched by position.
    for (const auto& s : streams) out.push_back(s ? s->nativeLocalStream() : nullptr);
    return out;
}

std::vector<std::shared_ptr<base::RemoteStream>> nativeRemoteStreams(
    const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams)
{
    std::vector<std::shared_ptr<base::RemoteStream>> out;
    for (const auto& s : streams) out.push_back(s ? s->nativeRemoteStream() : nullptr);
    return out;
}

std::vector<base::PublishOptions> nativePublishOptions(const std::vector<ZRTCPublishOptions>& options)
{
    std::vector<base::PublishOptions> out;
    // The options are copied out of the returned pointer, so the list doesn't depend on the native
    // object staying alive.
    for (const auto& o : options) out.push_back(*o.nativePublishOptions());
    return out;
}

std::vector<base::SubscribeOptions> nativeSubscribeOptions(
    const std::vector<ZRTCConferenceSubscribeOptions>& options)
{
    std::vector<base::SubscribeOptions> out;
    for (const auto& o : options) out.push_back(*o.nativeSubscribeOptions());
    return out;
}

// Points each SDK stream at the native stream it was sent with, pairing the two lists by index. It
// stops at the end of the shorter list and skips null objects.
void rebind(const std::vector<std::shared_ptr<ZRTCRemoteStream>>& objects,
            const std::vector<std::shared_ptr<base::RemoteStream>>& natives)
{
    for (std::size_t i = 0; i < objects.size() && i < natives.size(); ++i) {
        if (objects[i]) objects[i]->setNativeStream(natives[i]);
    }
}

}  // namespace

ZRTCConferenceClient::ZRTCConferenceClient(std::shared_ptr<NativeConferenceClient> native)
    : native_(std::move(native))
{
}

// The native client gets the full configuration here; the second argument is passed on only for
// its isDebug flag.
std::shared_ptr<ZRTCConferenceClient> ZRTCConferenceClient::initWithConfiguration(
    const ZRTCClientConfiguration& configuration)
{
    return initWithNativeClient(NativeConferenceClient::Create(nativeConfiguration(configuration)),
                                configuration);
}

std::shared_ptr<ZRTCConferenceClient> ZRTCConferenceClient::initWithNativeClient(
    std::shared_ptr<NativeConferenceClient> native, const ZRTCClientConfiguration& configuration)
{
    // The new object goes into a shared_ptr at once. Without such an owner weak_from_this would be
    // empty, and failureCallback would then drop every failure.
    std::shared_ptr<ZRTCConferenceClient> client(new ZRTCConferenceClient(std::move(native)));
    if (configuration.isDebug) openVoiceDump();
    return client;
}

// Detaches both bridges before the members go away. The speech observer is cleared from the relay
// first, by its own address, and the conference bridge is handed to the release queue.
ZRTCConferenceClient::~ZRTCConferenceClient()
{
    ZUV_RTC_LOG(Info, "self = " << this << " ZRTCConferenceClient dealloc");
    if (speech_observer_) {
        SpeakerObserverRelay::Get().Clear(speech_observer_.get());
        speech_observer_.reset();
    }
    if (observer_) {
        // Released from inside one of our own delegate messages the bridge is still running it:
        // the release queue's removal waits for that message to end before the delete, and the
        // core is kept alive until then.
        auto* bridge = observer_.release();
        // The release() above gives up the bridge without running its deleter, so this lambda has
        // to do both the removal and the delete. It holds the native client strongly, where the
        // deleter holds it weakly and would skip the removal once the client was gone.
        ReleaseOutsideNotification([native = native_, bridge] {
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
}

// Installs, replaces or, with null, removes the delegate together with both of its bridges. Called
// from inside a delegate message it records the delegate now and repeats itself later through the
// release queue, so the bridges still belong to the previous delegate when it returns.
void ZRTCConferenceClient::setDelegate(std::shared_ptr<ZRTCConferenceClientDelegate> delegate)
{
    if (BridgeScope::active()) {
        // From inside a delegate message the old bridge is still running it: swap the bridges later.
        delegate_ = delegate;
        // The weak reference keeps a queued swap from prolonging the client's life; if the client
        // is gone by then, the swap is dropped.
        ReleaseOutsideNotification([weakSelf = weak_from_this(), delegate] {
            if (auto self = weakSelf.lock()) self->setDelegate(delegate);
        });
        return;
    }
    std::lock_guard<std::mutex> lock(delegate_mutex_);
    if (delegate) {
        std::weak_ptr<ZRTCConferenceClient> weakSelf = weak_from_this();
        // The bridge carries its own deleter, so ending its ownership both unregisters and frees
        // it. The native client is held weakly there: if it has already gone, there is nothing to
        // unregister from and only the delete is left.
        ObserverBridge bridge(new ConferenceClientObserverObjcImpl(weakSelf, delegate),
                              [native = std::weak_ptr(native_)](ConferenceClientObserverObjcImpl* b) {
                                  // Removal waits for a notice in flight, so the delete is safe;
                                  // it must not depend on this client still being there.
                                  if (auto client = native.lock()) client->RemoveObserver(*b);
                                  delete b;
                              });
        // The old bridge has to be moved out first. Assigning over a filled observer_ would run
        // its deleter right here, under delegate_mutex_, and that deleter waits for a notice in
        // flight.
        disposeObserver();
        observer_ = std::move(bridge);
        // Registration comes after observer_ owns the bridge, so what is registered is the object
        // that disposeObserver and the destructor later remove.
        native_->AddObserver(*observer_);

        auto speech = std::make_shared<SpeechExcitationInfoObserverObjcImpl>(delegate, weakSelf);
        // This copy is kept beside the one moved into the relay, because Clear needs the address
        // later.
        speech_observer_ = speech;
        SpeakerObserverRelay::Get().Set(std::move(speech));
        // The table's single entry is the relay; replacing the client's bridge happens in the relay.
        NativeAudioServices::Get().SetSpeakerObserver(&SpeakerObserverRelay::Get());
    } else {
        disposeObserver();
        if (speech_observer_) {
            SpeakerObserverRelay::Get().Clear(speech_observer_.get());
            speech_observer_.reset();
        }
    }
    delegate_ = delegate;
}

// Gives up the current conference bridge, leaving observer_ empty at once while the unregistering
// and delete are passed to ReleaseOutsideNotification. With no bridge it does nothing, so calling
// it twice is harmless.
void ZRTCConferenceClient::disposeObserver()
{
    if (!observer_) return;
    // Holding the bridge by shared_ptr keeps the lambda copyable, which it would not be with the
    // move-only bridge captured directly. The reset() inside then runs the deleter made in
    // setDelegate.
    auto old = std::make_shared<ObserverBridge>(std::move(observer_));
    ReleaseOutsideNotification([old] { old->reset(); });
}

// Wraps the application's failure handler for a native call. Because the client is held weakly, a
// pending request doesn't keep it alive, and a failure that arrives after its destruction is
// dropped silently. The success lambdas in this class have no such check and still report.
NativeConferenceClient::Failure ZRTCConferenceClient::failureCallback(ZRTCFailure onFailure) const
{
    std::weak_ptr<const ZRTCConferenceClient> weakSelf = weak_from_this();
    return [weakSelf, onFailure = std::move(onFailure)](std::unique_ptr<base::Exception> exception) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->triggerOnFailure(onFailure, std::move(exception));
    };
}

void ZRTCConferenceClient::triggerOnFailure(const ZRTCFailure& onFailure,
                                            std::unique_ptr<base::Exception> exception) const
{
    // A failure that comes without an exception still reaches the handler, as a default ZRTCError,
    // so the caller learns that the request ended.
    if (!onFailure) return;
    // The native type travels with the error so callers can tell a refused token from a lost server.
    onFailure(exception ? ZRTCErrorFromException(*exception) : ZRTCError{});
}

// Writes a JSON object or array as text indented by two spaces. Anything else gives nothing: a
// bare string or number is refused just like an absent value, while an empty object is accepted.
std::optional<std::string> ZRTCConferenceClient::jsonStrConvertByObject(
    const std::optional<Json::Value>& object)
{
    if (!object || !(object->isObject() || object->isArray())) return std::nullopt;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, *object);
}

// Builds the body of a "resource" command. Category "mic" with an item of no "3" and changeType
// "released" gives {"category":"mic","item":{"changeType":"released","no":"3"}} and a line feed,
// whatever order the item's keys were set in.
std::string ZRTCConferenceClient::resourceCommandBody(const std::string& category, const Json::Value& item)
{
    Json::Value body(Json::objectValue);
    body["category"] = category;
    body["item"] = item;
    // Compact, keys in byte order (jsoncpp's map order), one line feed after the brace.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, body) + "\n";
}

// Joins with the token and the participant data as JSON text; an absent participant is sent as an
// empty string.
void ZRTCConferenceClient::joinWithToken(const std::optional<std::string>& token,
                                         const std::optional<Json::Value>& participant,
                                         ZRTCInfoSuccess onSuccess, ZRTCFailure onFailure)
{
    // A missing token is reported at once, on the caller's thread and before this method returns.
    // An empty token isn't caught here and goes on to the native client.
    if (!token) {
        if (onFailure)
            onFailure(ZRTCError{kZRTCErrorDomain, base::kConferenceInvalidToken, "Token cannot be nil."});
        return;
    }
    // Rebuilding the token from c_str() ends it at the first NUL. The same step appears in the
    // other calls that wrap an argument this way: "ab", a NUL and "cd" is sent as "ab".
    native_->Join(
        std::string(token->c_str()), jsonText(participant),
        [onSuccess](std::shared_ptr<conference::ConferenceInfo> info) {
            if (onSuccess) onSuccess(ZRTCConferenceInfo::initWithNativeInfo(std::move(info)));
        },
        failureCallback(std::move(onFailure)));
}

// The native success callback is always supplied and checks for an empty onSuccess inside, so
// callers may leave out either handler.
void ZRTCConferenceClient::leaveWithOnSuccess(ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->Leave(
        [onSuccess] {
            if (onSuccess) onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::closeConferenceWithOnSuccess(ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->CloseConference(
        [onSuccess] {
            if (onSuccess) onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::clearTaskBeforeRelease()
{
    native_->ClearEventQueueTask();
}

// Publishes one stream. Absent options are passed on as a null pointer, and the application gets
// either a wrapped publication or nullptr, so its success handler must check.
void ZRTCConferenceClient::publish(std::shared_ptr<ZRTCLocalStream> stream,
                                   const std::optional<ZRTCPublishOptions>& options,
                                   ZRTCPublicationSuccess onSuccess, ZRTCFailure onFailure)
{
    // A missing stream is only logged: neither handler runs, so a caller must not wait for one.
    if (!stream) {
        ZUV_RTC_LOG(Error, "publish: stream is missing");
        return;
    }
    native_->Publish(
        stream->nativeLocalStream(), options ? options->nativePublishOptions() : nullptr,
        [onSuccess](std::shared_ptr<conference::ConferencePublication> publication) {
            if (!onSuccess) return;
            onSuccess(publication
                          ? ZRTCConferencePublication::initWithNativePublication(std::move(publication))
                          : nullptr);
        },
        failureCallback(std::move(onFailure)));
}

// Subscribes with default options. These are passed as a real options object, which differs from
// giving the longer overload an empty optional, where the native side gets a null pointer.
void ZRTCConferenceClient::subscribe(std::shared_ptr<ZRTCRemoteStream> stream,
                                     ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure)
{
    subscribe(std::move(stream), ZRTCConferenceSubscribeOptions{}, std::move(onSuccess),
              std::move(onFailure));
}

void ZRTCConferenceClient::subscribe(std::shared_ptr<ZRTCRemoteStream> stream,
                                     const std::optional<ZRTCConferenceSubscribeOptions>& options,
                                     ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure)
{
    if (!stream) {
        ZUV_RTC_LOG(Error, "subscribe: stream is missing");
        return;
    }
    // Taken once and shared by the request and the answer, so the stream is later bound to the
    // very object that was subscribed, even if its native stream changes in between.
    auto native = stream->nativeRemoteStream();
    native_->Subscribe(
        native, options ? options->nativeSubscribeOptions() : nullptr,
        [stream, native, onSuccess](std::shared_ptr<conference::ConferenceSubscription> subscription) {
            // Without a subscription the stream keeps its current binding, and the application is
            // told by a nullptr.
            if (!subscription) {
                if (onSuccess) onSuccess(nullptr);
                return;
            }
            auto object = ZRTCConferenceSubscription::initWithNativeSubscription(std::move(subscription));
            // The binding is set before onSuccess runs, so the handler already sees the stream
            // with its subscribed native object.
            stream->setNativeStream(native);
            if (onSuccess) onSuccess(object);
        },
        failureCallback(std::move(onFailure)));
}

// Subscribes several streams in one request and reports nullptr when no subscription comes back.
// It leaves the streams' native bindings alone, unlike subscribeStreams, which rebinds them.
void ZRTCConferenceClient::subscribeStreamsWithOptionss(
    const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
    const std::vector<ZRTCConferenceSubscribeOptions>& options, ZRTCSubscriptionSuccess onSuccess,
    ZRTCFailure onFailure)
{
    // Each option belongs to the stream at the same index, so the counts must match. Two streams
    // with one option end here with a log line and neither handler called; two empty lists pass.
    if (streams.size() != options.size()) {
        ZUV_RTC_LOG(
            Error, "subscribeStreams: " << streams.size() << " streams but " << options.size() << " options");
        return;
    }
    native_->Subscribe(
        nativeRemoteStreams(streams), nativeSubscribeOptions(options),
        [onSuccess](std::shared_ptr<conference::ConferenceSubscription> subscription) {
            if (!onSuccess) return;
            onSuccess(subscription
                          ? ZRTCConferenceSubscription::initWithNativeSubscription(std::move(subscription))
                          : nullptr);
        },
        failureCallback(std::move(onFailure)));
}

// Subscribes several streams and binds them again to the native objects they were sent with before
// reporting. The lambda holds both lists, so the objects and natives live until the answer comes.
void ZRTCConferenceClient::subscribeStreams(const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
                                            const std::vector<ZRTCConferenceSubscribeOptions>& options,
                                            ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure)
{
    if (streams.size() != options.size()) {
        ZUV_RTC_LOG(
            Error, "subscribeStreams: " << streams.size() << " streams but " << options.size() << " options");
        return;
    }
    auto natives = nativeRemoteStreams(streams);
    native_->Subscribe(
        natives, nativeSubscribeOptions(options),
        [streams, natives, onSuccess](std::shared_ptr<conference::ConferenceSubscription> subscription) {
            if (!onSuccess) return;
            rebind(streams, natives);
            // The wrapper is made whatever the answer holds, so this handler gets a non-null
            // object where subscribeStreamsWithOptionss may pass nullptr.
            onSuccess(std::make_shared<ZRTCConferenceSubscription>(std::move(subscription)));
        },
        failureCallback(std::move(onFailure)));
}

// Publishes several streams in one request, with options matched by index as in the subscribe
// calls. Unlike publish, the success handler gets a wrapper object in every case, so its pointer
// alone doesn't tell whether a native publication came back.
void ZRTCConferenceClient::publishStreams(const std::vector<std::shared_ptr<ZRTCLocalStream>>& streams,
                                          const std::vector<ZRTCPublishOptions>& options,
                                          ZRTCPublicationSuccess onSuccess, ZRTCFailure onFailure)
{
    if (streams.size() != options.size()) {
        ZUV_RTC_LOG(Error,
                    "publishStreams: " << streams.size() << " streams but " << options.size() << " options");
        return;
    }
    native_->Publish(
        nativeLocalStreams(streams), nativePublishOptions(options),
        [onSuccess](std::shared_ptr<conference::ConferencePublication> publication) {
            if (onSuccess) onSuccess(std::make_shared<ZRTCConferencePublication>(std::move(publication)));
        },
        failureCallback(std::move(onFailure)));
}

// Asks for another resolution on a subscribed stream. The answer is passed on whole, or as no text
// when it isn't valid UTF-8; onSuccess runs either way.
void ZRTCConferenceClient::updateSubscribeInfoWithSessionId(const std::string& sessionId,
                                                            const std::string& streamId, ZRTCSize resolution,
                                                            ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    // The native sizes are unsigned, so a negative side is turned into 0 before the cast: -1 by
    // 720 is sent as 0 by 720.
    const auto width = resolution.width > 0 ? static_cast<std::uint64_t>(resolution.width) : 0;
    const auto height = resolution.height > 0 ? static_cast<std::uint64_t>(resolution.height) : 0;
    native_->UpdateSubscribeInfo(
        sessionId, streamId, width, height,
        [onSuccess](const std::string& text) {
            if (onSuccess) onSuccess(byteText(text));
        },
        failureCallback(std::move(onFailure)));
}

// Adds streams to an existing session, under the same rule of equal counts. The answer's text is
// dropped and the success handler only learns that the request succeeded.
void ZRTCConferenceClient::addPublishStreamWithSessionId(
    const std::string& sessionId, const std::vector<std::shared_ptr<ZRTCLocalStream>>& streams,
    const std::vector<ZRTCPublishOptions>& options, ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    if (streams.size() != options.size()) {
        ZUV_RTC_LOG(
            Error, "addPublishStream: " << streams.size() << " streams but " << options.size() << " options");
        return;
    }
    native_->AddPublishStream(
        sessionId, nativeLocalStreams(streams), nativePublishOptions(options),
        [onSuccess](const std::string&) {
            if (onSuccess) onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::removePublishStreamWithSessionId(const std::string& sessionId,
                                                            const std::vector<std::string>& streamIds,
                                                            ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    // An empty session id or an empty list is refused here with a log line and no callback. Ids
    // that are themselves empty strings aren't checked.
    if (sessionId.empty() || streamIds.empty()) {
        ZUV_RTC_LOG(Error, "removePublishStream: a session id and stream ids are needed");
        return;
    }
    native_->RemovePublishStream(
        sessionId, streamIds,
        [onSuccess](const std::string&) {
            if (onSuccess) onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

// Adds streams to an existing subscription session. On success the streams are bound again to the
// natives captured below, before the handler runs.
void ZRTCConferenceClient::addSubscribeStreamWithSessionId(
    const std::string& sessionId, const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
    const std::vector<ZRTCConferenceSubscribeOptions>& options, ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    if (streams.size() != options.size()) {
        ZUV_RTC_LOG(Error, "addSubscribeStream: " << streams.size() << " streams but " << options.size()
                                                  << " options");
        return;
    }
    // Converted once and captured, so the list that was sent and the list used for rebinding are
    // the same objects.
    auto natives = nativeRemoteStreams(streams);
    native_->AddSubscribeStream(
        sessionId, natives, nativeSubscribeOptions(options),
        [streams, natives, onSuccess](const std::string&) {
            if (!onSuccess) return;
            rebind(streams, natives);
            onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::removeSubscribeStreamWithSessionId(const std::string& sessionId,
                                                              const std::vector<std::string>& streamIds,
                                                              ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    // The same guard as in removePublishStreamWithSessionId: the request isn't sent and neither
    // handler is called.
    if (sessionId.empty() || streamIds.empty()) {
        ZUV_RTC_LOG(Error, "removeSubscribeStream: a session id and stream ids are needed");
        return;
    }
    native_->RemoveSubscribeStream(
        sessionId, streamIds,
        [onSuccess](const std::string&) {
            if (onSuccess) onSuccess();
        },
        failureCallback(std::move(onFailure)));
}

namespace {
// Adapts an optional success handler to the native callback type, which the calls below then
// needn't check for being empty.
NativeConferenceClient::Done done(ZRTCSuccess onSuccess)
{
    return [onSuccess = std::move(onSuccess)] {
        if (onSuccess) onSuccess();
    };
}
// Adapts a text handler, with convert choosing how the answer is read: byteText for the whole
// text, cText up to the first NUL. A text that fails conversion still counts as success and
// arrives as an empty optional.
NativeConferenceClient::TextDone text(ZRTCTextSuccess onSuccess,
                                      std::optional<std::string> (*convert)(const std::string&))
{
    return [onSuccess = std::move(onSuccess), convert](const std::string& answer) {
        if (onSuccess) onSuccess(convert(answer));
    };
}
}  // namespace

// Sends without a recipient, which is told apart by std::nullopt.
void ZRTCConferenceClient::send(const std::string& message, bool useByte, ZRTCSuccess onSuccess,
                                ZRTCFailure onFailure)
{
    native_->Send(std::string(message.c_str()), std::nullopt, useByte, done(std::move(onSuccess)),
                  failureCallback(std::move(onFailure)));
}

// Sends to one recipient. An empty "to" is still passed as a present, empty string, so it is not
// the same request as the overload without a recipient.
void ZRTCConferenceClient::send(const std::string& message, const std::string& to, bool useByte,
                                ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->Send(std::string(message.c_str()), std::string(to.c_str()), useByte, done(std::move(onSuccess)),
                  failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::sendFreeLayout(const std::string& layout, ZRTCSuccess onSuccess,
                                          ZRTCFailure onFailure)
{
    native_->SendFreeLayout(std::string(layout.c_str()), done(std::move(onSuccess)),
                            failureCallback(std::move(onFailure)));
}

// The version ends at its first NUL, but the answer is read with byteText, so a NUL inside the
// layouts doesn't shorten them.
void ZRTCConferenceClient::getFreeLayouts(const std::string& version, ZRTCTextSuccess onSuccess,
                                          ZRTCFailure onFailure)
{
    native_->GetFreeLayouts(std::string(version.c_str()), text(std::move(onSuccess), byteText),
                            failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::getBlackboardSnap(const std::string& snapId, const std::string& layoutId,
                                             ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->GetBlackboardSnap(std::string(snapId.c_str()), std::string(layoutId.c_str()),
                               text(std::move(onSuccess), byteText), failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::liveControl(const std::string& json, ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->LiveControl(std::string(json.c_str()), done(std::move(onSuccess)),
                         failureCallback(std::move(onFailure)));
}

// The info goes through jsonText, as in the other calls that take an optional JSON value: a scalar
// or absent value is sent as empty text rather than reported as an error.
void ZRTCConferenceClient::updateParticipant(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                                             ZRTCFailure onFailure)
{
    native_->UpdateParticipant(jsonText(info), done(std::move(onSuccess)),
                               failureCallback(std::move(onFailure)));
}

// The participant id is passed on unchanged, without the cut at the first NUL that the text
// arguments of the neighbouring calls get.
void ZRTCConferenceClient::getConferenceInfoWithParticipantId(const std::string& participantId,
                                                              ZRTCInfoSuccess onSuccess,
                                                              ZRTCFailure onFailure)
{
    native_->GetConferenceInfo(
        participantId,
        [onSuccess](std::shared_ptr<conference::ConferenceInfo> info) {
            if (onSuccess) onSuccess(ZRTCConferenceInfo::initWithNativeInfo(std::move(info)));
        },
        failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::dropPartitipant(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                                           ZRTCFailure onFailure)
{
    native_->DropPartitipant(jsonText(info), done(std::move(onSuccess)),
                             failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::updateConference(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                                            ZRTCFailure onFailure)
{
    native_->UpdateConference(jsonText(info), done(std::move(onSuccess)),
                              failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::streamControl(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                                         ZRTCFailure onFailure)
{
    native_->StreamControl(jsonText(info), done(std::move(onSuccess)), failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::participantControl(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                                              ZRTCFailure onFailure)
{
    native_->ParticipantControl(jsonText(info), done(std::move(onSuccess)),
                                failureCallback(std::move(onFailure)));
}

// The answer is read with cText, so the handler gets it up to the first NUL. The matching unrecord
// reports success without a text.
void ZRTCConferenceClient::record(const std::string& json, ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->Record(std::string(json.c_str()), text(std::move(onSuccess), cText),
                    failureCallback(std::move(onFailure)));
}

void ZRTCConferenceClient::unrecord(const std::string& json, ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->UnRecord(std::string(json.c_str()), done(std::move(onSuccess)),
                      failureCallback(std::move(onFailure)));
}

// Fetches the resources of a category and copies each native record into a plain value, so the map
// given to the handler holds no native objects.
void ZRTCConferenceClient::syncResources(const std::string& category, ZRTCResourcesSuccess onSuccess,
                                         ZRTCFailure onFailure)
{
    native_->SyncResources(
        std::string(category.c_str()),
        [onSuccess](const std::map<std::string, std::shared_ptr<NativeResourceRecord>>& records) {
            if (!onSuccess) return;
            std::map<std::string, ZRTCConferenceResource> out;
            for (const auto& [no, record] : records) {
                ZRTCConferenceResource resource;
                // A null record still gets an entry with default fields, so the result has the
                // same keys as the native map.
                if (record) {
                    resource.category = record->category;
                    resource.no = record->no;
                    resource.userId = record->userId;
                    resource.deviceType = record->deviceType;
                    resource.role = record->role;
                    resource.assignMode = record->assignMode;
                    resource.status = ZRTCConferenceResource::statusWithValue(record->status);
                }
                // The key comes from the native map and not from the record's own no field, so
                // entries can't collide even if two records carry the same number.
                out.emplace(no, std::move(resource));
            }
            onSuccess(out);
        },
        failureCallback(std::move(onFailure)));
}

namespace {
// Turns an absent text into an empty one and cuts a present one at the first NUL, so the resource
// commands send each of their fields as a string and never as JSON null.
std::string cOrEmpty(const std::optional<std::string>& text)
{
    return text ? std::string(text->c_str()) : std::string();
}
}  // namespace

// The common path of the three resource commands below: it wraps the item with its category and
// sends it as the "resource" command. Failures go through failureCallback here, not through the
// handler that sendCommonCommand builds.
void ZRTCConferenceClient::sendResource(Json::Value item, const std::optional<std::string>& category,
                                        ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    native_->SendCommonCommand("resource", resourceCommandBody(cOrEmpty(category), item),
                               text(std::move(onSuccess), cText), failureCallback(std::move(onFailure)));
}

// Describes the change by its item alone. An absent userId or deviceType is still sent, as "", so
// the item has the same four keys in each call.
void ZRTCConferenceClient::assignResource(const std::optional<std::string>& category,
                                          const std::optional<std::string>& no,
                                          const std::optional<std::string>& userId,
                                          const std::optional<std::string>& deviceType,
                                          ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    Json::Value item(Json::objectValue);
    item["no"] = cOrEmpty(no);
    item["userId"] = cOrEmpty(userId);
    item["deviceType"] = cOrEmpty(deviceType);
    item["changeType"] = "assigned";
    sendResource(std::move(item), category, std::move(onSuccess), std::move(onFailure));
}

// Sends the same four keys as assignResource; only the changeType value tells the two requests
// apart.
void ZRTCConferenceClient::exchangeResource(const std::optional<std::string>& category,
                                            const std::optional<std::string>& no,
                                            const std::optional<std::string>& userId,
                                            const std::optional<std::string>& deviceType,
                                            ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    Json::Value item(Json::objectValue);
    item["no"] = cOrEmpty(no);
    item["userId"] = cOrEmpty(userId);
    item["deviceType"] = cOrEmpty(deviceType);
    item["changeType"] = "exchange";
    sendResource(std::move(item), category, std::move(onSuccess), std::move(onFailure));
}

// Names only the resource, with no userId or deviceType. The autoAssign flag isn't a field of its
// own but picks the changeType: true gives "releasedAuto", false gives "released".
void ZRTCConferenceClient::releaseResource(const std::optional<std::string>& category,
                                           const std::optional<std::string>& no, bool autoAssign,
                                           ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    Json::Value item(Json::objectValue);
    item["no"] = cOrEmpty(no);
    item["changeType"] = autoAssign ? "releasedAuto" : "released";
    sendResource(std::move(item), category, std::move(onSuccess), std::move(onFailure));
}

// Sends a command whose name and JSON text come from the caller; the text isn't parsed here, only
// cut at its first NUL.
void ZRTCConferenceClient::sendCommonCommand(const std::string& name, const std::string& json,
                                             ZRTCTextSuccess onSuccess, ZRTCFailure onFailure)
{
    // This failure handler differs from failureCallback in two ways: it doesn't hold the client,
    // so a failure is reported even after the client is gone, and a failure without an exception
    // is dropped instead of arriving as a default error.
    native_->SendCommonCommand(std::string(name.c_str()), std::string(json.c_str()),
                               text(std::move(onSuccess), cText),
                               [onFailure](std::unique_ptr<base::Exception> exception) {
                                   if (onFailure && exception) onFailure(ZRTCErrorFromException(*exception));
                               });
}

}  // namespace zuv::rtc::api
