// Audio outputs of the media interface: an audio sink fed from the WAV file, in the file's own
// format when the sink takes it and otherwise converted without moving any level, and the silent
// stand-in. The sink is Qt's, or in test mode the layer's own test sink on the layer clock.
#include "platform/audio_device.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/controls_test_hooks.h"
#include "platform/window_internal.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace layer {
namespace {

struct TEST_SINK_STATE {
    bool on = false;
    layer_test::TEST_AUDIO_SINK settings;
    layer_test::TEST_AUDIO_PLAYED played;
};

TEST_SINK_STATE& TestSink()
{
    static TEST_SINK_STATE state;
    return state;
}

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

bool SameLayout(const PCM_FORMAT& in, const QAudioFormat& out)
{
    // Deeper samples always go through the conversion, at 16-bit precision.
    if (in.format_tag != WAVE_FORMAT_PCM || (in.bits_per_sample != 8 && in.bits_per_sample != 16))
        return false;
    const QAudioFormat::SampleFormat own = in.bits_per_sample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16;
    return out.sampleRate() == int(in.sample_rate) && out.channelCount() == in.channels && out.sampleFormat() == own;
}

// One frame in the sink's format from the samples of a frame in the format in, in 16-bit steps
// (exact for both widths). A mono sink hears the mean of a stereo frame; further sink channels
// repeat the last.
void ConvertFrame(char* dst, const uint8_t* frame, const PCM_FORMAT& in, const QAudioFormat& out)
{
    int32_t v[2];
    for (int c = 0; c < 2; ++c)
        v[c] = GetFrameSample(frame, std::min(c, in.channels - 1), in);
    const int channels = out.channelCount();
    const int bytes = out.bytesPerSample();
    for (int c = 0; c < channels; ++c) {
        const int32_t s = channels == 1 && in.channels == 2 ? (v[0] + v[1]) >> 1 : v[std::min(c, 1)];
        char* p = dst + c * bytes;
        switch (out.sampleFormat()) {
        case QAudioFormat::UInt8: *reinterpret_cast<uint8_t*>(p) = uint8_t((s >> 8) + 128); break;
        case QAudioFormat::Int16: { const int16_t x = int16_t(s); std::memcpy(p, &x, 2); break; }
        case QAudioFormat::Int32: { const int32_t x = s * 65536; std::memcpy(p, &x, 4); break; }
        case QAudioFormat::Float: { const float x = float(s) / 32768.0f; std::memcpy(p, &x, 4); break; }
        default: std::memset(p, 0, size_t(bytes)); break;
        }
    }
}

// Reads the file's frames and hands them out in the sink's format: the file's bytes as they are
// when the sink takes its format, otherwise the nearest earlier frame at the sink's rate with
// every sample carried over exactly (an 8-bit level u becomes (u - 128) × 256 in 16 bits).
// Runs wherever the sink pulls (possibly the audio thread): it owns its file and touches nothing
// else.
class WAVE_SOURCE : public QIODevice {
public:
    WAVE_SOURCE(const PCM_FORMAT& in, const QAudioFormat& out, int64_t first, int64_t end)
        : in_(in), out_(out), same_(SameLayout(in, out)), first_(first), end_(end)
    {
    }
    ~WAVE_SOURCE() override = default;
    bool Open(const std::string& path)
    {
        reader_ = OpenSourceReader(path.c_str());
        if (!reader_)
            return false;
        // Unbuffered: what the sink reads is what was handed out, frame for frame.
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool Exhausted() const { return exhausted_; }
    // Frames handed to the sink so far, in its format.
    int64_t FramesOut() const { return next_out_; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return exhausted_ ? 0 : 1 << 16; }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 readData(char* data, qint64 max_bytes) override
    {
        const int out_frame = out_.bytesPerFrame();
        if (out_frame <= 0)
            return -1;
        const qint64 frames = max_bytes / out_frame;
        qint64 written = 0;
        for (qint64 i = 0; i < frames; ++i) {
            const int64_t src = first_ + next_out_ * int64_t(in_.sample_rate) / std::max(1, out_.sampleRate());
            const uint8_t* frame = src < end_ ? SourceFrame(src) : nullptr;
            if (!frame) {
                exhausted_ = true;
                break;
            }
            if (same_)
                std::memcpy(data + written, frame, size_t(out_frame));
            else
                WriteFrame(data + written, frame);
            written += out_frame;
            ++next_out_;
        }
        return written;
    }

private:
    const uint8_t* SourceFrame(int64_t frame)
    {
        const int fb = FrameBytes(in_);
        if (frame < block_first_ || frame >= block_first_ + block_frames_) {
            constexpr int32_t BLOCK_FRAMES = 4096;
            const int64_t n = std::min<int64_t>(BLOCK_FRAMES, end_ - frame);
            block_.resize(size_t(std::max<int64_t>(n, 0) * fb));
            if (n <= 0 || !reader_->Read(frame, n, block_.data()))
                return nullptr;
            block_first_ = frame;
            block_frames_ = n;
        }
        return block_.data() + (frame - block_first_) * fb;
    }
    void WriteFrame(char* dst, const uint8_t* frame) const { ConvertFrame(dst, frame, in_, out_); }

    PCM_FORMAT in_;
    QAudioFormat out_;
    bool same_;
    std::unique_ptr<SOURCE_READER> reader_;
    int64_t next_out_ = 0;
    int64_t first_;
    int64_t end_;
    std::vector<uint8_t> block_;
    int64_t block_first_ = 0;
    int64_t block_frames_ = 0;
    bool exhausted_ = false;
};

// Frames written ahead by the program, handed to the sink as it pulls: as they are when the sink
// takes their format, otherwise converted as WAVE_SOURCE converts. Written on the program's
// thread, read wherever the sink pulls.
class STREAM_SOURCE : public QIODevice {
public:
    STREAM_SOURCE(const PCM_FORMAT& in, const QAudioFormat& out) : in_(in), out_(out), same_(SameLayout(in, out))
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void Append(const uint8_t* bytes, size_t count)
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The bytes already handed out go once they are half the store.
        if (head_ > 0 && head_ * 2 >= held_.size()) {
            held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(head_));
            head_ = 0;
        }
        held_.insert(held_.end(), bytes, bytes + count);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        std::lock_guard<std::mutex> hold(lock_);
        const int64_t in_frames = int64_t(held_.size() - head_) / std::max(1, FrameBytes(in_));
        return qint64(in_frames * out_.sampleRate() / std::max<int64_t>(1, in_.sample_rate) * out_.bytesPerFrame());
    }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 readData(char* data, qint64 max_bytes) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        const int out_frame = out_.bytesPerFrame();
        const int in_frame = FrameBytes(in_);
        if (out_frame <= 0 || in_frame <= 0)
            return -1;
        const int64_t have = int64_t(held_.size() - head_) / in_frame;
        qint64 written = 0;
        for (qint64 i = 0; i < max_bytes / out_frame; ++i) {
            // The nearest earlier frame at the sink's rate.
            const int64_t src = next_out_ * int64_t(in_.sample_rate) / std::max(1, out_.sampleRate()) - in_taken_;
            if (src >= have)
                break;
            const uint8_t* frame = held_.data() + head_ + src * in_frame;
            if (same_)
                std::memcpy(data + written, frame, size_t(out_frame));
            else
                ConvertFrame(data + written, frame, in_, out_);
            written += out_frame;
            ++next_out_;
        }
        // Frames no later output frame takes are done with.
        const int64_t next_src = next_out_ * int64_t(in_.sample_rate) / std::max(1, out_.sampleRate()) - in_taken_;
        const int64_t drop = std::min(next_src, have);
        head_ += size_t(drop * in_frame);
        in_taken_ += drop;
        return written;
    }

private:
    PCM_FORMAT in_;
    QAudioFormat out_;
    bool same_;
    mutable std::mutex lock_;
    std::vector<uint8_t> held_;
    size_t head_ = 0;        // bytes of held_ already handed out
    int64_t in_taken_ = 0;   // frames dropped from the front
    int64_t next_out_ = 0;   // frames handed to the sink, in its format
};

// What a play goes through: a sink that pulls frames from the source and plays them.
class SINK {
public:
    virtual ~SINK() = default;
    virtual void Start(QIODevice* source) = 0;
    // Lets a sink that does not pull by itself take and play what is due by now.
    virtual void Poll() {}
    // Time of the frames actually played since the start, in microseconds.
    virtual int64_t PlayedUs() = 0;
    // The same as a count of frames in the sink's format.
    virtual int64_t PlayedFrames(int rate) { return PlayedUs() * rate / 1000000; }
    // Nothing taken from the source is still waiting to be played.
    virtual bool Drained() = 0;
    // How long the frames the sink holds may take to play.
    virtual int64_t BufferMs() = 0;
    virtual bool Failed(bool exhausted) = 0;
};

class QT_SINK : public SINK {
public:
    QT_SINK(const QAudioDevice& device, const QAudioFormat& format) : sink_(device, format), format_(format)
    {
        QObject::connect(&sink_, &QAudioSink::stateChanged, qApp, [](QAudio::State) { WakeLoop(); });
    }
    ~QT_SINK() override { sink_.stop(); }
    void Start(QIODevice* source) override { sink_.start(source); }
    // The device pushed to instead of pulling: each poll tops its buffer up from the source, so
    // that a late pull of the device's own never lets the server run dry.
    void StartPushed(QIODevice* source)
    {
        source_ = source;
        pushed_ = sink_.start();
        Poll();
    }
    void Poll() override
    {
        if (!pushed_ || !source_)
            return;
        const qint64 frame = std::max(1, format_.bytesPerFrame());
        for (;;) {
            const qint64 room = sink_.bytesFree() / frame * frame;
            if (room <= 0)
                break;
            chunk_.resize(size_t(room));
            const qint64 got = source_->read(chunk_.data(), room);
            if (got <= 0)
                break;
            if (pushed_->write(chunk_.data(), got) < got)
                break;
        }
    }
    void SetBufferMs(int ms) { sink_.setBufferSize(qsizetype(format_.bytesForDuration(qint64(ms) * 1000))); }
    bool StartFailed() const { return sink_.error() != QAudio::NoError && sink_.error() != QAudio::UnderrunError; }
    // Qt counts what the sound server reports as played, which lags what it was given by the
    // server's buffer.
    int64_t PlayedUs() override { return sink_.processedUSecs(); }
    // What the device has taken less what it still holds: the frames heard.
    int64_t PlayedFrames(int rate) override
    {
        const int64_t taken = sink_.processedUSecs() * rate / 1000000;
        const int64_t frame = std::max(1, format_.bytesPerFrame());
        const int64_t held = std::max<int64_t>(0, sink_.bufferSize() - sink_.bytesFree()) / frame;
        return std::max<int64_t>(0, taken - held);
    }
    bool Drained() override { return sink_.bytesFree() >= sink_.bufferSize(); }
    int64_t BufferMs() override
    {
        const int64_t frame = std::max(1, format_.bytesPerFrame());
        return sink_.bufferSize() / frame * 1000 / std::max(1, format_.sampleRate());
    }
    bool Failed(bool exhausted) override
    {
        const QAudio::Error e = sink_.error();
        return e == QAudio::OpenError || e == QAudio::IOError || e == QAudio::FatalError ||
               (e == QAudio::UnderrunError && !exhausted && sink_.state() == QAudio::StoppedState);
    }

private:
    QAudioSink sink_;
    QAudioFormat format_;
    QIODevice* source_ = nullptr;
    QIODevice* pushed_ = nullptr;
    std::vector<char> chunk_;
};

// The test sink: it plays as many frames as the layer clock allows, keeping them, and holds up
// to its buffer's time beyond them, as a sound server does.
class TEST_SINK : public SINK {
public:
    explicit TEST_SINK(const QAudioFormat& format) : format_(format)
    {
        auto& played = TestSink().played;
        played = layer_test::TEST_AUDIO_PLAYED{};
        played.rate = format.sampleRate();
        played.channels = format.channelCount();
        played.bits = format.sampleFormat() == QAudioFormat::UInt8 ? 8 : 16;
    }
    void Start(QIODevice* source) override
    {
        source_ = source;
        start_ms_ = NowMs();
        Update();
    }
    void Poll() override { Update(); }
    int64_t PlayedUs() override { return played_frames_ * 1000000 / format_.sampleRate(); }
    int64_t PlayedFrames(int) override { return played_frames_; }
    bool Drained() override { return held_.empty(); }
    int64_t BufferMs() override { return TestSink().settings.buffer_ms; }
    bool Failed(bool) override
    {
        const int64_t after = TestSink().settings.fails_after_ms;
        return after >= 0 && NowMs() - start_ms_ >= after;
    }

private:
    void Update()
    {
        if (!source_)
            return;
        const int64_t frame = format_.bytesPerFrame();
        const int64_t rate = format_.sampleRate();
        int64_t now = NowMs() - start_ms_;
        const int64_t stall = TestSink().settings.stalls_after_ms;
        if (stall >= 0)
            now = std::min(now, stall);
        const int64_t due = now * rate / 1000;
        const int64_t play = std::min<int64_t>(due - played_frames_, int64_t(held_.size()) / frame);
        if (play > 0) {
            auto& bytes = TestSink().played.bytes;
            bytes.insert(bytes.end(), held_.begin(), held_.begin() + play * frame);
            held_.erase(held_.begin(), held_.begin() + play * frame);
            played_frames_ += play;
        }
        const int64_t room = TestSink().settings.buffer_ms * rate / 1000 * frame - int64_t(held_.size());
        if (room >= frame) {
            std::vector<char> more(size_t(room / frame * frame));
            const qint64 got = source_->read(more.data(), qint64(more.size()));
            if (got > 0)
                held_.insert(held_.end(), more.begin(), more.begin() + got);
        }
    }

    QAudioFormat format_;
    QIODevice* source_ = nullptr;
    int64_t start_ms_ = 0;
    int64_t played_frames_ = 0;
    std::vector<char> held_;
};

class SINK_OUTPUT : public AUDIO_OUTPUT {
public:
    SINK_OUTPUT(std::unique_ptr<WAVE_SOURCE> source, std::unique_ptr<SINK> sink, int rate)
        : source_(std::move(source)), sink_(std::move(sink)), rate_(rate)
    {
        // Nothing wakes the loop while the sink plays out what it holds: look now and then.
        if (!TestMode() && ApplicationReady()) {
            wake_ = std::make_unique<QTimer>();
            QObject::connect(wake_.get(), &QTimer::timeout, [] { WakeLoop(); });
            wake_->start(25);
        }
    }
    ~SINK_OUTPUT() override
    {
        wake_.reset();
        sink_.reset();
        source_.reset();
    }
    int64_t ElapsedMs() override
    {
        sink_->Poll();
        return sink_->PlayedUs() / 1000;
    }
    // Over when every frame handed to the sink has been played, not merely handed over: the
    // sink is drained, never cut off while it still holds the end.
    bool Finished() override
    {
        sink_->Poll();
        if (!source_->Exhausted())
            return false;
        if (exhausted_at_ < 0)
            exhausted_at_ = NowMs();
        const int64_t frame_us = 1000000 / std::max(1, rate_);
        const int64_t handed_us = source_->FramesOut() * 1000000 / std::max(1, rate_);
        if (sink_->PlayedUs() + frame_us >= handed_us && sink_->Drained())
            return true;
        // A sink that never gets there (a stalled server) ends the play a second after its
        // buffer's time, so that a play always ends.
        return NowMs() - exhausted_at_ > sink_->BufferMs() + 1000;
    }
    bool Failed() override { return sink_->Failed(source_->Exhausted()); }

private:
    std::unique_ptr<WAVE_SOURCE> source_;
    std::unique_ptr<SINK> sink_;
    int rate_;
    std::unique_ptr<QTimer> wake_;
    int64_t exhausted_at_ = -1;
};

class STREAM_OUTPUT : public AUDIO_STREAM {
public:
    STREAM_OUTPUT(const PCM_FORMAT& format, std::unique_ptr<STREAM_SOURCE> source, std::unique_ptr<SINK> sink,
                  int rate)
        : format_(format), source_(std::move(source)), sink_(std::move(sink)), rate_(rate)
    {
    }
    ~STREAM_OUTPUT() override
    {
        sink_.reset();
        source_.reset();
    }
    void Write(const uint8_t* bytes, size_t count) override
    {
        source_->Append(bytes, count);
        sink_->Poll();
    }
    int64_t PlayedFrames() override
    {
        sink_->Poll();
        const int64_t out = sink_->PlayedFrames(rate_);
        return out * int64_t(format_.sample_rate) / std::max(1, rate_);
    }
    bool Failed() override { return sink_->Failed(false); }

private:
    PCM_FORMAT format_;
    std::unique_ptr<STREAM_SOURCE> source_;
    std::unique_ptr<SINK> sink_;
    int rate_;
};

QAudioFormat FormatOf(const PCM_FORMAT& format)
{
    QAudioFormat own;
    own.setSampleRate(int(format.sample_rate));
    own.setChannelCount(format.channels);
    own.setSampleFormat(format.bits_per_sample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return own;
}

}  // namespace

void ResetTestAudioSink() { TestSink() = TEST_SINK_STATE{}; }

bool AudioOutputAvailable()
{
    if (TestSink().on)
        return true;
    if (TestMode() || !ApplicationReady())
        return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

namespace {

constexpr double BEEP_HZ = 880.0;
constexpr double BEEP_SECONDS = 0.15;
constexpr double BEEP_LEVEL = 0.3;    // of full scale
constexpr double BEEP_FADE_SECONDS = 0.01;  // no click at either end

// The tone in the device's own sample format, every channel alike.
QByteArray BeepSamples(const QAudioFormat& format)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int frames = int(rate * BEEP_SECONDS);
    const int fade = std::max(1, int(rate * BEEP_FADE_SECONDS));
    QByteArray bytes;
    bytes.reserve(frames * channels * format.bytesPerSample());
    for (int i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
        const double v = BEEP_LEVEL * envelope * std::sin(2.0 * M_PI * BEEP_HZ * i / rate);
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8: {
                const uint8_t s = uint8_t(std::lround(128.0 + v * 127.0));
                bytes.append(reinterpret_cast<const char*>(&s), 1);
                break;
            }
            case QAudioFormat::Int16: {
                const int16_t s = int16_t(std::lround(v * 32767.0));
                bytes.append(reinterpret_cast<const char*>(&s), 2);
                break;
            }
            case QAudioFormat::Int32: {
                const int32_t s = int32_t(std::lround(v * 2147483647.0));
                bytes.append(reinterpret_cast<const char*>(&s), 4);
                break;
            }
            case QAudioFormat::Float: {
                const float s = float(v);
                bytes.append(reinterpret_cast<const char*>(&s), 4);
                break;
            }
            default: return QByteArray();
            }
        }
    }
    return bytes;
}

// The tone now sounding; the buffer must outlive the sink that reads it.
struct BEEP_PLAYER {
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<QBuffer> buffer;
    QByteArray samples;
};

BEEP_PLAYER& Beep()
{
    static BEEP_PLAYER* player = new BEEP_PLAYER;  // left to the end of the process with the Qt objects
    return *player;
}

}  // namespace

bool PlayBeepTone()
{
    if (TestMode() || !ApplicationReady() || QMediaDevices::audioOutputs().isEmpty())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat want;
    want.setSampleRate(44100);
    want.setChannelCount(1);
    want.setSampleFormat(QAudioFormat::Int16);
    const QAudioFormat use = device.isFormatSupported(want) ? want : device.preferredFormat();
    if (!use.isValid() || use.channelCount() <= 0 || use.sampleRate() <= 0)
        return false;
    BEEP_PLAYER& beep = Beep();
    if (beep.sink)
        beep.sink->stop();
    beep.sink.reset();
    beep.buffer.reset();
    beep.samples = BeepSamples(use);
    if (beep.samples.isEmpty())
        return false;
    beep.buffer = std::make_unique<QBuffer>(&beep.samples);
    beep.buffer->open(QIODevice::ReadOnly);
    beep.sink = std::make_unique<QAudioSink>(device, use);
    beep.sink->start(beep.buffer.get());
    if (beep.sink->error() == QAudio::OpenError || beep.sink->error() == QAudio::FatalError) {
        beep.sink.reset();
        beep.buffer.reset();
        return false;
    }
    return true;
}

std::unique_ptr<AUDIO_OUTPUT> StartSilentOutput(int64_t length_ms) { return std::make_unique<SILENT_OUTPUT>(length_ms); }

// The test sink, or the default device in the file's format when it takes it and in its own
// otherwise; *use is the format chosen. buffer_ms above 0 sets the device's buffer. None when
// there is no usable device.
std::unique_ptr<SINK> MakeSink(const PCM_FORMAT& format, int buffer_ms, QAudioFormat* use)
{
    const QAudioFormat own = FormatOf(format);
    if (TestSink().on) {
        *use = own;
        if (!TestSink().settings.takes_file_format) {
            use->setSampleRate(48000);
            use->setChannelCount(2);
            use->setSampleFormat(QAudioFormat::Int16);
        }
        return std::make_unique<TEST_SINK>(*use);
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    *use = device.isFormatSupported(own) ? own : device.preferredFormat();
    if (!use->isValid() || use->channelCount() <= 0 || use->sampleRate() <= 0)
        return nullptr;
    auto qt = std::make_unique<QT_SINK>(device, *use);
    if (buffer_ms > 0)
        qt->SetBufferMs(buffer_ms);
    return qt;
}

std::unique_ptr<AUDIO_OUTPUT> StartSinkOutput(const std::string& path, const PCM_FORMAT& format, int64_t first_frame,
                                              int64_t end_frame)
{
    if (!AudioOutputAvailable())
        return nullptr;
    QAudioFormat use;
    std::unique_ptr<SINK> sink = MakeSink(format, 0, &use);
    if (!sink)
        return nullptr;
    auto source = std::make_unique<WAVE_SOURCE>(format, use, first_frame, end_frame);
    if (!source->Open(path))
        return nullptr;
    sink->Start(source.get());
    if (auto* qt = dynamic_cast<QT_SINK*>(sink.get()); qt && qt->StartFailed())
        return nullptr;
    return std::make_unique<SINK_OUTPUT>(std::move(source), std::move(sink), use.sampleRate());
}

// What the stream's sink may hold beyond what has been heard. Its played position is what it
// took less what it still holds, so the program's lead ahead of what is heard covers this too.
constexpr int STREAM_SINK_BUFFER_MS = 150;

std::unique_ptr<AUDIO_STREAM> StartStreamOutput(const PCM_FORMAT& format)
{
    if (!AudioOutputAvailable())
        return nullptr;
    if (format.format_tag != WAVE_FORMAT_PCM || (format.channels != 1 && format.channels != 2) ||
        (format.bits_per_sample != 8 && format.bits_per_sample != 16) || format.sample_rate == 0)
        return nullptr;
    if (TestSink().on && TestSink().settings.refuses_start)
        return nullptr;
    QAudioFormat use;
    std::unique_ptr<SINK> sink = MakeSink(format, STREAM_SINK_BUFFER_MS, &use);
    if (!sink)
        return nullptr;
    auto source = std::make_unique<STREAM_SOURCE>(format, use);
    if (auto* qt = dynamic_cast<QT_SINK*>(sink.get()))
        qt->StartPushed(source.get());
    else
        sink->Start(source.get());
    if (auto* qt = dynamic_cast<QT_SINK*>(sink.get()); qt && qt->StartFailed())
        return nullptr;
    return std::make_unique<STREAM_OUTPUT>(format, std::move(source), std::move(sink), use.sampleRate());
}

}  // namespace layer

namespace layer_test {

void UseTestAudioSink(TEST_AUDIO_SINK sink)
{
    static bool registered = false;
    if (!registered)
        layer::AddTestModeReset(&layer::ResetTestAudioSink);
    registered = true;
    layer::TestSink().on = true;
    layer::TestSink().settings = sink;
}

TEST_AUDIO_PLAYED TestAudioPlayed() { return layer::TestSink().played; }

}  // namespace layer_test
