#include "GstPeerConnectionFactory.h"

#include "GstPeerConnection.h"
#include "Tracks.h"
#include "platform/system/CryptoAtExit.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gst/gst.h>

#include <mutex>
#include <thread>

namespace zuv::webrtc {

std::shared_ptr<PeerConnectionFactory> PeerConnectionFactory::Create(const PeerConnectionFactoryOptions& options)
{
    if (!internal::GstPeerConnectionFactory::runtimeAvailable()) return nullptr;
    return std::make_shared<internal::GstPeerConnectionFactory>(options);
}

namespace {
std::mutex g_prepareMutex;
// Joined at the latest when the process exits, also by an exit() that skips the end of main (Qt's
// on a lost X server): a joinable thread destroyed there aborts the program.
struct PrepareWorker {
    std::thread thread;
    ~PrepareWorker()
    {
        if (thread.joinable()) thread.join();
    }
};
PrepareWorker g_prepareWorker;
}  // namespace

void PeerConnectionFactory::prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Every connection shares one certificate, made with the first DTLS element (a key
        // pair: a few hundred milliseconds on a busy machine, which every first offer waited for).
        std::lock_guard lock(g_prepareMutex);
        g_prepareWorker.thread = std::thread([] {
            if (!internal::GstPeerConnectionFactory::runtimeAvailable()) return;
            if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr))
                gst_object_unref(gst_object_ref_sink(dtls));
        });
    });
}

void PeerConnectionFactory::finishPreparing()
{
    // Joined before the process exits: the crypto library's exit handlers must not run under the key's making.
    std::lock_guard lock(g_prepareMutex);
    if (g_prepareWorker.thread.joinable()) g_prepareWorker.thread.join();
}

}  // namespace zuv::webrtc

namespace zuv::webrtc::internal {

bool GstPeerConnectionFactory::runtimeAvailable()
{
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] {
        // Before the DTLS elements first use the crypto library.
        platform::keepCryptoLibraryUntilExit();
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            ZUV_RTC_LOG(Error, "GStreamer does not start: " << (error ? error->message : "?"));
            if (error) g_error_free(error);
            return;
        }
        available = true;
        for (const char* name : {"webrtcbin", "appsrc", "appsink", "rtpopuspay", "rtpopusdepay", "rtpvp8pay",
                                 "rtpvp8depay", "rtph264pay", "rtph264depay", "nicesrc", "dtlssrtpenc", "sctpenc"}) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory) {
                ZUV_RTC_LOG(Error, "GStreamer element missing: " << name);
                available = false;
            } else {
                gst_object_unref(factory);
            }
        }
    });
    return available;
}

GstPeerConnectionFactory::GstPeerConnectionFactory(const PeerConnectionFactoryOptions& options)
    : m_options(options),
      m_signaling(std::make_unique<platform::SerialQueue>(options.signalingQueueName, nullptr,
                                                          options.queueWaiter ? options.queueWaiter() : nullptr))
{
    if (!m_options.videoEncoderFactory) m_options.videoEncoderFactory = createBuiltinVideoEncoderFactory();
    if (!m_options.videoDecoderFactory) m_options.videoDecoderFactory = createBuiltinVideoDecoderFactory();
}

GstPeerConnectionFactory::~GstPeerConnectionFactory() { m_signaling->shutdown(); }

std::shared_ptr<PeerConnection> GstPeerConnectionFactory::CreatePeerConnection(const RtcConfiguration& configuration,
                                                                               PeerConnectionObserver* observer)
{
    auto self = std::static_pointer_cast<GstPeerConnectionFactory>(shared_from_this());
    return GstPeerConnection::create(self, configuration, observer);
}

std::shared_ptr<MediaStream> GstPeerConnectionFactory::CreateLocalMediaStream(const std::string& label)
{
    return MediaStream::create(label);
}

std::shared_ptr<AudioSource> GstPeerConnectionFactory::CreateAudioSource() { return AudioSource::create(); }

std::shared_ptr<AudioTrack> GstPeerConnectionFactory::CreateAudioTrack(const std::string& id,
                                                                       std::shared_ptr<AudioSource> source)
{
    if (!source) source = AudioSource::create();
    return std::make_shared<LocalAudioTrack>(id, std::move(source));
}

std::shared_ptr<VideoSource> GstPeerConnectionFactory::CreateVideoSource(bool screencast)
{
    return VideoSource::create(screencast);
}

std::shared_ptr<VideoTrack> GstPeerConnectionFactory::CreateVideoTrack(const std::string& id,
                                                                       std::shared_ptr<VideoSource> source)
{
    if (!source) return nullptr;
    return std::make_shared<LocalVideoTrack>(id, std::move(source));
}

}  // namespace zuv::webrtc::internal
