// Audio outputs of the media interface: a Qt audio sink fed from the WAV file, converted to the
// device's preferred format when it cannot take the file's own, and the silent stand-in.
#include "platform/audio_device.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/window_internal.h"
#include "wave/wave_reader.h"

namespace layer {
namespace {

class SILENT_OUTPUT : public AUDIO_OUTPUT {
public:
    explicit SILENT_OUTPUT(int64_t length_ms) : start_(NowMs()), length_(length_ms)
    {
        // Outside test mode the loop sleeps until something happens: wake it at the end.
        if (!TestMode() && ApplicationReady())
            QTimer::singleShot(int(std::clamp<int64_t>(length_ms + 1, 0, 1 << 30)), qApp, [] { WakeLoop(); });
    }
    int64_t ElapsedMs() override { return NowMs() - start_; }
    bool Finished() override { return ElapsedMs() >= length_; }
    bool Failed() override { return false; }

private:
    int64_t start_;
    int64_t length_;
};

// Reads the file's frames and hands them out in the sink's format. Runs wherever the sink pulls
// (possibly the audio thread): it owns its file and touches nothing else.
class WAVE_SOURCE : public QIODevice {
public:
    WAVE_SOURCE(const PCM_FORMAT& in, const QAudioFormat& out, int64_t first, int64_t end)
        : in_(in), out_(out), next_out_(0), first_(first), end_(end)
    {
    }
    ~WAVE_SOURCE() override { CloseWaveStream(&stream_); }
    bool Open(const std::string& path)
    {
        if (!OpenWaveStream(path.c_str(), &stream_))
            return false;
        return QIODevice::open(QIODevice::ReadOnly);
    }
    bool Exhausted() const { return exhausted_; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return exhausted_ ? 0 : 1 << 16; }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 readData(char* data, qint64 max_bytes) override
    {
        int out_frame = out_.bytesPerFrame();
        if (out_frame <= 0)
            return -1;
        qint64 frames = max_bytes / out_frame;
        qint64 written = 0;
        for (qint64 i = 0; i < frames; ++i) {
            // Nearest source frame for this output frame (rates may differ).
            int64_t src = first_ + next_out_ * int64_t(in_.sample_rate) / std::max(1, out_.sampleRate());
            if (src >= end_) {
                exhausted_ = true;
                break;
            }
            float v[2];
            if (!SourceFrame(src, v)) {
                exhausted_ = true;
                break;
            }
            WriteFrame(data + written, v);
            written += out_frame;
            ++next_out_;
        }
        return written;
    }

private:
    bool SourceFrame(int64_t frame, float* v)
    {
        int fb = FrameBytes(in_);
        if (frame < block_first_ || frame >= block_first_ + block_frames_) {
            constexpr int32_t BLOCK_FRAMES = 4096;
            int64_t n = std::min<int64_t>(BLOCK_FRAMES, end_ - frame);
            block_.resize(size_t(n * fb));
            if (n <= 0 || !StreamRead(&stream_, int32_t(frame * fb), block_.data(), int32_t(n * fb)))
                return false;
            block_first_ = frame;
            block_frames_ = n;
        }
        const uint8_t* f = block_.data() + (frame - block_first_) * fb;
        for (int c = 0; c < 2; ++c)
            v[c] = float(GetFrameSample(f, std::min(c, in_.channels - 1), in_)) / 32768.0f;
        return true;
    }
    void WriteFrame(char* dst, const float* v) const
    {
        int channels = out_.channelCount();
        int bytes = out_.bytesPerSample();
        for (int c = 0; c < channels; ++c) {
            float s = channels == 1 && in_.channels == 2 ? (v[0] + v[1]) * 0.5f : v[std::min(c, 1)];
            s = std::clamp(s, -1.0f, 1.0f);
            char* p = dst + c * bytes;
            switch (out_.sampleFormat()) {
            case QAudioFormat::UInt8: *reinterpret_cast<uint8_t*>(p) = uint8_t(int(s * 127.0f) + 128); break;
            case QAudioFormat::Int16: { int16_t x = int16_t(s * 32767.0f); std::memcpy(p, &x, 2); break; }
            case QAudioFormat::Int32: { int32_t x = int32_t(double(s) * 2147483647.0); std::memcpy(p, &x, 4); break; }
            case QAudioFormat::Float: std::memcpy(p, &s, 4); break;
            default: std::memset(p, 0, size_t(bytes)); break;
            }
        }
    }

    PCM_FORMAT in_;
    QAudioFormat out_;
    WAVE_STREAM stream_;
    int64_t next_out_;
    int64_t first_;
    int64_t end_;
    std::vector<uint8_t> block_;
    int64_t block_first_ = 0;
    int64_t block_frames_ = 0;
    bool exhausted_ = false;
};

class SINK_OUTPUT : public AUDIO_OUTPUT {
public:
    SINK_OUTPUT(std::unique_ptr<WAVE_SOURCE> source, std::unique_ptr<QAudioSink> sink)
        : source_(std::move(source)), sink_(std::move(sink))
    {
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, qApp, [](QAudio::State) { WakeLoop(); });
    }
    ~SINK_OUTPUT() override
    {
        sink_->stop();
        sink_.reset();
        source_.reset();
    }
    int64_t ElapsedMs() override { return sink_->processedUSecs() / 1000; }
    bool Finished() override { return source_->Exhausted() && sink_->state() == QAudio::IdleState; }
    bool Failed() override
    {
        QAudio::Error e = sink_->error();
        return e == QAudio::OpenError || e == QAudio::IOError || e == QAudio::FatalError ||
               (e == QAudio::UnderrunError && !source_->Exhausted() && sink_->state() == QAudio::StoppedState);
    }

private:
    std::unique_ptr<WAVE_SOURCE> source_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace

bool AudioOutputAvailable()
{
    if (TestMode() || !ApplicationReady())
        return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<AUDIO_OUTPUT> StartSilentOutput(int64_t length_ms) { return std::make_unique<SILENT_OUTPUT>(length_ms); }

std::unique_ptr<AUDIO_OUTPUT> StartSinkOutput(const std::string& path, const PCM_FORMAT& format, int64_t first_frame,
                                              int64_t end_frame)
{
    if (!AudioOutputAvailable())
        return nullptr;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat want;
    want.setSampleRate(int(format.sample_rate));
    want.setChannelCount(format.channels);
    want.setSampleFormat(format.bits_per_sample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    QAudioFormat use = device.isFormatSupported(want) ? want : device.preferredFormat();
    if (!use.isValid() || use.channelCount() <= 0 || use.sampleRate() <= 0)
        return nullptr;
    auto source = std::make_unique<WAVE_SOURCE>(format, use, first_frame, end_frame);
    if (!source->Open(path))
        return nullptr;
    auto sink = std::make_unique<QAudioSink>(device, use);
    sink->start(source.get());
    if (sink->error() != QAudio::NoError && sink->error() != QAudio::UnderrunError)
        return nullptr;
    return std::make_unique<SINK_OUTPUT>(std::move(source), std::move(sink));
}

}  // namespace layer
