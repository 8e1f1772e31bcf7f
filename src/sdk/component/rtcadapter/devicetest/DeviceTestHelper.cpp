/*
 * Runs the microphone and speaker tests, each as a worker thread that moves audio blocks through a
 * blocking PulseAudio stream and publishes the power of the latest block. Start and stop calls
 * take the lock and end the previous worker first; the workers never take that lock, so joining
 * them under it cannot deadlock. The level getters read only atomics and so never wait for a
 * device.
 */
#include "DeviceTestHelper.h"

#include "appsdk/util/DbgPrint.h"

#include <QByteArray>
#include <QFile>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr char kDefaultPrefix[] = "[default]";

// Average power in dB (full scale = 0 dB) of interleaved 16-bit samples; only `channel` of `channels`
// counts when channel >= 0, else the average over the channels' averages.
double powerDb(const int16_t* samples, size_t frames, int channels, int channel)
{
    if (frames == 0 || channels <= 0)
        return -100.0;
    double dbSum = 0;
    int counted = 0;
    for (int c = 0; c < channels; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        double sum = 0;
        for (size_t f = 0; f < frames; ++f) {
            // Scales a sample to -1..1. A steady half-scale signal of 16384 gives 0.5, an rms of
            // 0.5 and about -6 dB.
            const double v = samples[f * channels + c] / 32768.0;
            sum += v * v;
        }
        const double rms = std::sqrt(sum / frames);
        // Silence has no logarithm, so it counts as -100 dB, the same value as for no input.
        dbSum += rms > 0 ? 20.0 * std::log10(rms) : -100.0;
        ++counted;
    }
    // Nothing is counted when the requested channel does not exist.
    return counted ? dbSum / counted : -100.0;
}

struct Wav {
    int channels = 0;
    int rate = 0;
    QByteArray pcm;  // 16-bit little-endian
};

// Reads a PCM 16-bit RIFF/WAVE file; false for anything else.
bool readWav(const std::string& path, Wav& wav)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The first 12 bytes are "RIFF", a size that is not checked, and "WAVE"; the chunks start
    // after them.
    if (data.size() < 12 || data.mid(0, 4) != "RIFF" || data.mid(8, 4) != "WAVE")
        return false;
    auto u16 = [&](qsizetype at) { return static_cast<uint16_t>(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return static_cast<uint32_t>(u16(at) | uint32_t(u16(at + 2)) << 16); };
    qsizetype at = 12;
    int bits = 0;
    bool haveFormat = false;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const uint32_t size = u32(at + 4);
        const qsizetype body = at + 8;
        // The loop condition keeps body within the data, so the difference is not negative. A
        // chunk that claims more bytes than are left refuses the whole file.
        if (size > static_cast<uint32_t>(data.size() - body))
            return false;
        if (id == "fmt " && size >= 16) {
            // Format tag 1 is plain PCM; compressed and extended formats are refused.
            if (u16(body) != 1)
                return false;
            wav.channels = u16(body + 2);
            wav.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            wav.pcm = data.mid(body, size);
        }
        // Chunks are padded to an even length and the pad byte is not in the size: a 5-byte chunk
        // with its body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return haveFormat && bits == 16 && wav.channels > 0 && wav.channels <= 8 && wav.rate > 0 && !wav.pcm.isEmpty();
}

// The pointer belongs to the given string, so that must outlive the call that uses it.
const char* deviceOrDefault(const std::string& id) { return id.empty() ? nullptr : id.c_str(); }

}  // namespace

struct DeviceTestHelper::Sound {
    Wav wav;
};

DeviceTestHelper& DeviceTestHelper::instance()
{
    static DeviceTestHelper helper;
    return helper;
}

DeviceTestHelper::~DeviceTestHelper()
{
    // A std::thread destroyed while joinable ends the process, so both workers are joined here.
    stopRunner(m_capture);
    stopRunner(m_player);
}

int DeviceTestHelper::levelFromDb(double db)
{
    if (db < -60.0)
        db = -60.0;
    // For example -30 dB gives 50 and -6 dB gives 90; full scale gives 100, and silence at -100 dB
    // is clamped to 0.
    return static_cast<int>((db + 60.0) / 60.0 * 100.0);
}

std::string DeviceTestHelper::stripDefaultPrefix(std::string id)
{
    // Matches only at the start of the id. The array's size counts the terminating zero, hence the
    // minus one.
    if (id.rfind(kDefaultPrefix, 0) == 0)
        id.erase(0, sizeof(kDefaultPrefix) - 1);
    return id;
}

void DeviceTestHelper::stopRunner(Runner& runner)
{
    // The flag is lowered only after the join; lowered earlier, the worker could miss it and run
    // on. The wait lasts until the worker's current blocking read or write returns.
    runner.stop = true;
    if (runner.thread.joinable())
        runner.thread.join();
    runner.stop = false;
    runner.active = false;
    runner.db = -100.0;
}

void DeviceTestHelper::startRecording(std::string micId, std::string)
{
    std::lock_guard lock(m_lock);
    stopRunner(m_capture);
    const std::string source = stripDefaultPrefix(std::move(micId));
    // Set before the thread starts and left set if the device fails to open: the level then reads
    // 0 from the initial -100 dB.
    m_capture.active = true;
    m_capture.thread = std::thread([this, source] {
        const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "ZUVMeeting", PA_STREAM_RECORD, deviceOrDefault(source),
                                          "microphone test", &format, nullptr, nullptr, &error);
        if (!stream) {
            // A microphone without a matching device gives a test without input.
            DbgPrint("[DeviceTestHelper::startRecording]:no capture device: %s", pa_strerror(error));
            return;
        }
        std::vector<int16_t> block(4800);  // 100 ms
        while (!m_capture.stop) {
            // Blocks until the whole block is filled, so the level changes about ten times a
            // second.
            if (pa_simple_read(stream, block.data(), block.size() * sizeof(int16_t), &error) < 0)
                break;
            m_capture.db = powerDb(block.data(), block.size(), 1, -1);
        }
        pa_simple_free(stream);
    });
}

void DeviceTestHelper::stopRecording()
{
    std::lock_guard lock(m_lock);
    stopRunner(m_capture);
}

int DeviceTestHelper::microphonePowerLevel()
{
    if (!m_capture.active)
        return 0;
    return levelFromDb(m_capture.db);
}

void DeviceTestHelper::playfile(std::string filePath, std::string speakerId)
{
    std::lock_guard lock(m_lock);
    stopRunner(m_player);
    if (!m_sound) {
        Wav loaded;
        if (!readWav(filePath, loaded)) {
            DbgPrint("[DeviceTestHelper::playfile]:cannot play %s", filePath.c_str());
            // A failed load leaves m_sound empty.
            return;  // no sound yet: the next call tries again
        }
        m_sound = std::make_shared<const Sound>(Sound{std::move(loaded)});
    }
    // The worker gets its own Wav, whose sample bytes are shared by QByteArray's reference count
    // and not duplicated.
    const Wav wav = m_sound->wav;
    const std::string sink = stripDefaultPrefix(std::move(speakerId));
    m_player.active = true;
    m_player.thread = std::thread([this, sink, wav] {
        const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<uint32_t>(wav.rate), static_cast<uint8_t>(wav.channels)};
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "ZUVMeeting", PA_STREAM_PLAYBACK, deviceOrDefault(sink),
                                          "speaker test", &format, nullptr, nullptr, &error);
        if (!stream) {
            DbgPrint("[DeviceTestHelper::playfile]:no output device: %s", pa_strerror(error));
            return;
        }
        const size_t frameBytes = static_cast<size_t>(wav.channels) * sizeof(int16_t);
        // At 48000 Hz this is 2400 frames, which also bounds how much is written between two looks
        // at the stop flag.
        const size_t chunkFrames = static_cast<size_t>(wav.rate) / 20;  // 50 ms
        const size_t totalFrames = static_cast<size_t>(wav.pcm.size()) / frameBytes;
        size_t frame = 0;
        // An endless loop over the file until stopPlay.
        while (!m_player.stop && totalFrames > 0) {
            // The last block of a pass is cut to what is left, so the position lands exactly on
            // the end and wraps to 0. With 5000 frames and blocks of 2400, the writes are 2400,
            // 2400 and 200.
            const size_t frames = std::min(chunkFrames, totalFrames - frame);
            const auto* samples = reinterpret_cast<const int16_t*>(wav.pcm.constData() + frame * frameBytes);
            m_player.db = powerDb(samples, frames, wav.channels, 0);
            if (pa_simple_write(stream, samples, frames * frameBytes, &error) < 0)
                break;
            frame = (frame + frames) % totalFrames;
        }
        pa_simple_free(stream);
    });
}

void DeviceTestHelper::stopPlay()
{
    std::lock_guard lock(m_lock);
    stopRunner(m_player);
}

int DeviceTestHelper::speakerPowerLevel()
{
    if (!m_player.active)
        return 0;
    return levelFromDb(m_player.db);
}
