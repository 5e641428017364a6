#pragma once
// The clip-major mixdown the engine used to run, kept as a reference: it adds one clip after
// another into an output file created full of silence, through two 100000-byte blocks, and
// writes each block back as it moves on. The block-major engine must give the same bytes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/conversions.h"
#include "model/track_data.h"
#include "render/mixdown.h"
#include "wave/wave_reader.h"
#include "wave/wave_writer.h"

namespace clip_major {

constexpr int32_t BLOCK_CAPACITY_BYTES = 100000;

// A window of loaded sample bytes of one file.
struct FRAME_BLOCK {
    int32_t capacity = BLOCK_CAPACITY_BYTES;
    std::vector<uint8_t> buffer;
    int32_t key = -1;     // source slot index, -1 for the output
    int32_t start = -1;   // byte offset in the data of the loaded bytes, -1 while none
    int32_t length = 0;   // loaded bytes
};

// Loads the block that holds `frame` of the stream unless it is already loaded; with
// write_back, first writes the loaded bytes back. The block begins at `frame` and holds as
// many whole frames as fit, up to the end of the data. False, with the block unchanged, when
// frame lies outside 0 .. frame_count - 1 or the block's buffer cannot hold one frame; false
// also when the write back fails (block unchanged) or the read fails (block left empty).
inline bool FetchBlock(FRAME_BLOCK* block, int32_t frame, int32_t key, WAVE_STREAM* stream, bool write_back);

namespace detail {

constexpr int64_t NO_LIMIT = std::numeric_limits<int64_t>::max();
constexpr int32_t PERCENT_FULL = 100;

// Truncation toward zero clamped to int32, NaN giving 0: the same rule as TruncToInt32,
// inlined for the frame loop.
inline int32_t TruncClamp(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline int64_t ClampToInt32(int64_t v)
{
    return std::min<int64_t>(std::max<int64_t>(v, std::numeric_limits<int32_t>::min()),
                             std::numeric_limits<int32_t>::max());
}

// The frame loop decodes and stores samples itself instead of calling GetFrameSample and
// PutFrameSamples for every frame; the conversions are theirs exactly (8-bit: (byte - 128) x 256
// in, v / 256 truncated + 128 limited to 0 .. 255 out; 16-bit: limited to its range), and the
// tests hold whole renders to an independent frame-by-frame reference.
template <int BITS>
inline int32_t ReadSample(const uint8_t* p)
{
    if (BITS == 8) return (static_cast<int32_t>(p[0]) - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

template <int BITS>
inline void WriteSample(uint8_t* p, int32_t v)
{
    if (BITS == 8) {
        const int32_t q = v / 256 + 128;
        p[0] = static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    } else {
        const int32_t q = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
        p[0] = static_cast<uint8_t>(q);
        p[1] = static_cast<uint8_t>(static_cast<uint32_t>(q) >> 8);
    }
}

// Progress reporting and the cancel poll of one run.
struct RUN_STATE {
    MIXDOWN_PROGRESS* progress = nullptr;
    const std::atomic<bool>* cancel_flag = nullptr;
    int32_t last_percent = -1;

    void Percent(int32_t percent)
    {
        if (progress && percent != last_percent) {
            last_percent = percent;
            progress->SetProgress(percent);
        }
    }
    bool Poll() const
    {
        if (cancel_flag) return cancel_flag->load(std::memory_order_relaxed);
        return progress && progress->CancelRequested();
    }
};

// One stretch of output frames over which the loaded blocks, the two channel gains and the
// progress percent all stay the same, so the loop needs no lookups.
struct RUN {
    int64_t first = 0;        // the clip's first output frame, possibly negative
    double ratio = 0.0;       // source rate / output rate
    int64_t first_frame = 0;  // the clip's first source frame
    int64_t j_end = 0;        // last output frame of the run, inclusive
    const uint8_t* src = nullptr;  // source block and its first frame (unused for silence)
    int64_t src_base = 0;
    uint8_t* out = nullptr;   // output block and its first frame
    int64_t out_base = 0;
    double e0 = 0.0;          // ClipGain x g of each source channel
    double e1 = 0.0;
    bool swap = false;
    const RUN_STATE* state = nullptr;
};

// The nearest source frame at or before the exact position of output frame j.
inline int64_t SourceFrame(int64_t j, int64_t first, double ratio, int64_t first_frame)
{
    return static_cast<int64_t>(TruncClamp(static_cast<double>(j - first) * ratio)) + first_frame;
}

// BOUNDED runs have been shown to keep every value finite and well inside int32 (finite gains
// of moderate size, source positions below 2^31), where a plain conversion truncates exactly
// as TruncClamp does; other runs take the full rule.
template <bool BOUNDED>
inline int32_t ToInt32(double v)
{
    return BOUNDED ? static_cast<int32_t>(v) : TruncClamp(v);
}

// Mixes output frames j .. r.j_end; SRC_BITS 0 is a stretch of silent source frames. Returns the
// next frame to render; sets *cancelled after finishing the frame whose poll asked.
template <int SRC_BITS, int SRC_CH, int OUT_BITS, int OUT_CH, bool BOUNDED>
inline int64_t MixRun(const RUN& r, int64_t j, bool* cancelled)
{
    constexpr int SRC_FRAME = SRC_BITS / 8 * SRC_CH;
    constexpr int OUT_FRAME = OUT_BITS / 8 * OUT_CH;
    // Locals, because stores through the byte pointers could otherwise alias every field.
    const int64_t first = r.first;
    const double ratio = r.ratio;
    const int64_t src_index = r.first_frame - r.src_base;
    const uint8_t* const src = r.src;
    uint8_t* const out = r.out + (j - r.out_base) * OUT_FRAME;
    const int64_t j_end = r.j_end;
    const double e0 = r.e0;
    const double e1 = r.e1;
    const bool swap = r.swap;
    const std::atomic<bool>* const flag = r.state->cancel_flag;
    MIXDOWN_PROGRESS* const progress = r.state->progress;
    uint8_t* q = out;
    for (; j <= j_end; ++j, q += OUT_FRAME) {
        const bool stop = flag ? flag->load(std::memory_order_relaxed)
                               : (progress != nullptr && progress->CancelRequested());
        int32_t src0 = 0;
        int32_t src1 = 0;
        if (SRC_BITS != 0) {
            const int64_t k = ToInt32<BOUNDED>(static_cast<double>(j - first) * ratio) + src_index;
            const uint8_t* p = src + k * SRC_FRAME;
            src0 = ReadSample<SRC_BITS>(p);
            if (SRC_CH == 2) src1 = ReadSample<SRC_BITS>(p + SRC_BITS / 8);
        }
        const int32_t out0 = ReadSample<OUT_BITS>(q);
        const int32_t out1 = OUT_CH == 2 ? ReadSample<OUT_BITS>(q + OUT_BITS / 8) : 0;
        const double p0 = src0 * e0;
        const double p1 = src1 * e1;
        if (OUT_CH == 1) {
            // Written order: src1 x e1 + src0 x e0 + out0, left to right.
            WriteSample<OUT_BITS>(q, ToInt32<BOUNDED>(p1 + p0 + out0));
        } else if (!swap) {
            WriteSample<OUT_BITS>(q, ToInt32<BOUNDED>(out0 + p0));
            WriteSample<OUT_BITS>(q + OUT_BITS / 8, ToInt32<BOUNDED>(out1 + p1));
        } else {
            WriteSample<OUT_BITS>(q, ToInt32<BOUNDED>(out0 + p1));
            WriteSample<OUT_BITS>(q + OUT_BITS / 8, ToInt32<BOUNDED>(out1 + p0));
        }
        if (stop) {
            *cancelled = true;
            return j + 1;
        }
    }
    return j;
}

using MIX_RUN_FN = int64_t (*)(const RUN&, int64_t, bool*);

#if defined(__SSE2__)
// The common case, 16-bit sources into 16-bit stereo in a bounded run, with both channels in
// one register: the lane operations are the scalar IEEE operations, cvttpd2dq truncates like
// the plain conversion, and the signed pack limits to -32768 .. 32767 as the store does.
// With equal rates the source frame is j - first + first_frame, which is what the exact
// product by 1.0 gives.
template <int SRC_CH, bool SAME_RATE>
inline int64_t MixRunStereo16(const RUN& r, int64_t j, bool* cancelled)
{
    constexpr int SRC_FRAME = 2 * SRC_CH;
    const int64_t first = r.first;
    const double ratio = r.ratio;
    const int64_t src_index = r.first_frame - r.src_base;
    const uint8_t* const src = r.src;
    uint8_t* q = r.out + (j - r.out_base) * 4;
    const int64_t j_end = r.j_end;
    const __m128d gains = _mm_set_pd(r.e1, r.e0);  // lane 0: e0, lane 1: e1
    const bool swap = r.swap;
    const std::atomic<bool>* const flag = r.state->cancel_flag;
    MIXDOWN_PROGRESS* const progress = r.state->progress;
    for (; j <= j_end; ++j, q += 4) {
        const bool stop = flag ? flag->load(std::memory_order_relaxed)
                               : (progress != nullptr && progress->CancelRequested());
        const int64_t k = SAME_RATE ? (j - first) + src_index
                                    : static_cast<int32_t>(static_cast<double>(j - first) * ratio) + src_index;
        int32_t src_bits;
        if (SRC_CH == 2) {
            std::memcpy(&src_bits, src + k * SRC_FRAME, 4);
        } else {
            uint16_t mono;
            std::memcpy(&mono, src + k * SRC_FRAME, 2);
            src_bits = mono;
        }
        int32_t out_bits;
        std::memcpy(&out_bits, q, 4);
        // Sign-extend the two 16-bit samples of each word to 32 bits, then to doubles.
        const __m128i s16 = _mm_cvtsi32_si128(src_bits);
        const __m128i o16 = _mm_cvtsi32_si128(out_bits);
        const __m128d sd = _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(s16, s16), 16));
        const __m128d od = _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(o16, o16), 16));
        __m128d products = _mm_mul_pd(sd, gains);
        if (swap) products = _mm_shuffle_pd(products, products, 1);
        const __m128i mixed = _mm_cvttpd_epi32(_mm_add_pd(od, products));
        const int32_t stored = _mm_cvtsi128_si32(_mm_packs_epi32(mixed, mixed));
        std::memcpy(q, &stored, 4);
        if (stop) {
            *cancelled = true;
            return j + 1;
        }
    }
    return j;
}
#endif

template <int OUT_BITS, int OUT_CH, bool BOUNDED>
inline MIX_RUN_FN PickForOutput(int src_bits, int src_channels)
{
    if (src_bits == 0) return &MixRun<0, 1, OUT_BITS, OUT_CH, BOUNDED>;
    if (src_bits == 8) {
        return src_channels == 1 ? &MixRun<8, 1, OUT_BITS, OUT_CH, BOUNDED>
                                 : &MixRun<8, 2, OUT_BITS, OUT_CH, BOUNDED>;
    }
    return src_channels == 1 ? &MixRun<16, 1, OUT_BITS, OUT_CH, BOUNDED> : &MixRun<16, 2, OUT_BITS, OUT_CH, BOUNDED>;
}

template <bool BOUNDED>
inline MIX_RUN_FN PickWithBound(int src_bits, int src_channels, int out_bits, int out_channels)
{
    if (out_bits == 8) {
        return out_channels == 1 ? PickForOutput<8, 1, BOUNDED>(src_bits, src_channels)
                                 : PickForOutput<8, 2, BOUNDED>(src_bits, src_channels);
    }
    return out_channels == 1 ? PickForOutput<16, 1, BOUNDED>(src_bits, src_channels)
                             : PickForOutput<16, 2, BOUNDED>(src_bits, src_channels);
}

// src_bits 0 picks the silent loop.
inline MIX_RUN_FN PickMixRun(int src_bits, int src_channels, int out_bits, int out_channels, bool bounded)
{
    return bounded ? PickWithBound<true>(src_bits, src_channels, out_bits, out_channels)
                   : PickWithBound<false>(src_bits, src_channels, out_bits, out_channels);
}

// Whether the gains keep every mixed value of a run finite and far inside int32: samples and
// the running mix lie within +-32768, so |value| <= 32768 (|e0| + |e1| + 1).
inline bool GainsAreBounded(double e0, double e1)
{
    return std::isfinite(e0) && std::isfinite(e1) && (std::fabs(e0) + std::fabs(e1) + 1.0) * 32768.0 < 2.0e9;
}

// The last output frame in j .. j_limit whose source frame is at most s_limit, given that
// frame j's is; source frames never decrease along a clip.
inline int64_t LastFrameUpTo(const RUN& r, int64_t j, int64_t j_limit, int64_t s_limit)
{
    if (SourceFrame(j_limit, r.first, r.ratio, r.first_frame) <= s_limit) return j_limit;
    int64_t lo = j;
    int64_t hi = j_limit;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (SourceFrame(mid, r.first, r.ratio, r.first_frame) <= s_limit)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Last source frame that shares the envelope step of frame s: the gain changes only where
// x = trunc(d x 500 / L) does, d being s - first_frame limited to 0 .. L - 1.
inline int64_t GainStepEnd(const CLIP_ENTRY& clip, int64_t s)
{
    const int64_t length = clip.length;
    if (length == 0) return NO_LIMIT;
    const int64_t d = std::min(std::max<int64_t>(s - clip.first_frame, 0), length - 1);
    if (d == length - 1) return NO_LIMIT;
    const int64_t x = d * 500 / length;
    // The first d of step x + 1 is ceil((x + 1) L / 500).
    const int64_t last_d = ((x + 1) * length + 499) / 500 - 1;
    if (last_d >= length - 1) return NO_LIMIT;
    return clip.first_frame + last_d;
}

// Last frame, as an index into the data, that a loaded block holds.
inline int64_t BlockLastFrame(const FRAME_BLOCK& block, int32_t frame_bytes)
{
    return (static_cast<int64_t>(block.start) + block.length) / frame_bytes - 1;
}

// Creating the output truncates whatever file it names, so it must not be one of the sources,
// however the path is spelt.
inline bool NamesASource(const TRACK_DATA_CLASS& model, const char* path)
{
    for (const WAVE_ENTRY& slot : model.sources) {
        std::error_code error;
        if (!slot.path.empty() && std::filesystem::equivalent(slot.path, path, error)) return true;
    }
    return false;
}

struct RENDER_CONTEXT {
    TRACK_DATA_CLASS* model = nullptr;
    WAVE_STREAM* out = nullptr;
    FRAME_BLOCK* out_block = nullptr;
    FRAME_BLOCK* src_block = nullptr;
    RUN_STATE* state = nullptr;
    int32_t clip_total = 0;
    bool cancelled = false;
    bool failed = false;
};

inline void RenderClip(RENDER_CONTEXT* ctx, int32_t t, int32_t c, WAVE_STREAM* src, int64_t first,
                int64_t last, int32_t ordinal)
{
    const TRACK_ENTRY& track = ctx->model->tracks[t];
    const CLIP_ENTRY& clip = track.clips[c];
    const WAVE_ENTRY& slot = ctx->model->sources[clip.source];
    const double* master = ctx->model->master_volume;
    const uint32_t out_rate = ctx->out->format.sample_rate;

    RUN run;
    run.first = first;
    run.ratio = static_cast<double>(slot.format.sample_rate) / static_cast<double>(out_rate);
    run.first_frame = clip.first_frame;
    run.swap = track.swap != 0;
    run.state = ctx->state;
    const double g0 = (run.swap ? master[1] : master[0]) * track.volume[0];
    const double g1 = (run.swap ? master[0] : master[1]) * track.volume[1];
    const int64_t span = std::max<int64_t>(last - first, 1);

    if (ctx->state->progress) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", ordinal, ctx->clip_total);
        ctx->state->progress->SetStatusText(text);
    }

    const int32_t out_frame_bytes = ctx->out->frame_bytes;
    const int32_t src_frame_bytes = src->frame_bytes;
    const int src_bits = src->format.bits_per_sample;
    const int src_channels = src->format.channels;
    const int out_bits = ctx->out->format.bits_per_sample;
    const int out_channels = ctx->out->format.channels;

    // Frames before time 0 are not rendered; s still counts from the clip's real start.
    int64_t j = std::max<int64_t>(first, 0);
    while (j <= last && !ctx->cancelled) {
        if (!FetchBlock(ctx->out_block, static_cast<int32_t>(j), -1, ctx->out, true)) {
            ctx->failed = true;
            return;
        }
        run.out = ctx->out_block->buffer.data();
        run.out_base = ctx->out_block->start / out_frame_bytes;

        const int64_t s = SourceFrame(j, first, run.ratio, run.first_frame);
        const bool in_data = s >= 0 && s < src->frame_count;
        const bool loaded =
            in_data && FetchBlock(ctx->src_block, static_cast<int32_t>(s), clip.source, src, false);
        int64_t s_limit = GainStepEnd(clip, s);
        if (loaded) {
            run.src = ctx->src_block->buffer.data();
            run.src_base = ctx->src_block->start / src_frame_bytes;
            s_limit = std::min(s_limit, BlockLastFrame(*ctx->src_block, src_frame_bytes));
        } else if (s < 0) {
            s_limit = std::min<int64_t>(s_limit, -1);
        } else if (in_data) {
            s_limit = s;  // the source could not be read here: this frame alone is silent
        }

        const int64_t percent = (j - first) * PERCENT_FULL / span;
        const int64_t percent_end = first + ((percent + 1) * span + PERCENT_FULL - 1) / PERCENT_FULL - 1;
        ctx->state->Percent(static_cast<int32_t>(percent));
        const int64_t j_limit = std::min({last, BlockLastFrame(*ctx->out_block, out_frame_bytes), percent_end});
        run.j_end = LastFrameUpTo(run, j, j_limit, s_limit);

        run.e0 = ctx->model->ClipGain(t, c, s, 0) * g0;
        run.e1 = ctx->model->ClipGain(t, c, s, 1) * g1;
        const bool bounded = GainsAreBounded(run.e0, run.e1) &&
                             static_cast<double>(run.j_end - first) * run.ratio < 2.0e9;
        MIX_RUN_FN mix = loaded ? PickMixRun(src_bits, src_channels, out_bits, out_channels, bounded)
                                : PickMixRun(0, 1, out_bits, out_channels, bounded);
#if defined(__SSE2__)
        if (loaded && bounded && src_bits == 16 && out_bits == 16 && out_channels == 2) {
            const bool same_rate = run.ratio == 1.0;
            if (src_channels == 2)
                mix = same_rate ? &MixRunStereo16<2, true> : &MixRunStereo16<2, false>;
            else
                mix = same_rate ? &MixRunStereo16<1, true> : &MixRunStereo16<1, false>;
        }
#endif
        j = mix(run, j, &ctx->cancelled);
    }
}

}  // namespace detail

using namespace detail;

inline bool FetchBlock(FRAME_BLOCK* block, int32_t frame, int32_t key, WAVE_STREAM* stream, bool write_back)
{
    if (!block || !stream || stream->frame_bytes <= 0) return false;
    if (frame < 0 || frame >= stream->frame_count) return false;
    const int64_t frame_bytes = stream->frame_bytes;
    const int64_t data_bytes = frame_bytes * stream->frame_count;
    if (data_bytes > std::numeric_limits<int32_t>::max()) return false;
    const int64_t off = static_cast<int64_t>(frame) * frame_bytes;
    if (block->key == key && block->start >= 0 && block->start <= off &&
        off < static_cast<int64_t>(block->start) + block->length) {
        return true;
    }
    const int64_t capacity = std::min<int64_t>(block->capacity, static_cast<int64_t>(block->buffer.size()));
    if (capacity < frame_bytes) return false;
    if (write_back && block->start >= 0 &&
        !StreamWrite(stream, block->start, block->buffer.data(), block->length)) {
        return false;
    }
    int64_t length = data_bytes - off;
    if (length >= capacity) length = capacity / frame_bytes * frame_bytes;
    block->length = static_cast<int32_t>(length);
    block->start = static_cast<int32_t>(off);
    block->key = key;
    if (!StreamRead(stream, block->start, block->buffer.data(), block->length)) {
        block->key = -1;
        block->start = -1;
        block->length = 0;
        return false;
    }
    return true;
}

inline bool Mixdown(TRACK_DATA_CLASS* model, const char* path, PCM_FORMAT format, int32_t length_ms,
                    MIXDOWN_PROGRESS* progress)
{
    if (!model) return false;
    const uint16_t bits = format.bits_per_sample;
    const uint16_t channels = format.channels;
    format.format_tag = WAVE_FORMAT_PCM;
    format.avg_bytes_per_sec = static_cast<uint32_t>(bits / 8 * format.sample_rate * channels);
    format.block_align = static_cast<uint16_t>(bits / 8 * channels);

    RUN_STATE state;
    state.progress = progress;
    state.cancel_flag = progress ? progress->cancel_flag() : nullptr;
    if (progress) {
        progress->SetStatusText("");
        state.last_percent = 0;
        progress->SetProgress(0);
    }

    int32_t clip_total = 0;
    for (TRACK_ENTRY& track : model->tracks) {
        for (CLIP_ENTRY& clip : track.clips) {
            ++clip_total;
            if (clip.source < 0 || clip.source >= model->source_count()) continue;
            const uint32_t rate = model->sources[clip.source].format.sample_rate;
            if (rate == 0) continue;
            clip.end_ms = static_cast<int32_t>(
                ClampToInt32(static_cast<int64_t>(SamplesToMs(clip.length, rate)) + clip.pos_ms));
        }
    }

    if (!path || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || format.sample_rate == 0) {
        return false;
    }
    const int32_t frame_count = std::max<int32_t>(MsToSamples(length_ms, format.sample_rate), 0);
    if (static_cast<int64_t>(frame_count) * format.block_align > std::numeric_limits<int32_t>::max()) {
        return false;
    }

    if (NamesASource(*model, path)) return false;

    FRAME_BLOCK out_block;
    FRAME_BLOCK src_block;
    out_block.buffer.resize(BLOCK_CAPACITY_BYTES);
    src_block.buffer.resize(BLOCK_CAPACITY_BYTES);

    WAVE_STREAM out;
    out.format = format;
    out.frame_bytes = format.block_align;
    out.frame_count = frame_count;
    if (!CreateWaveStream(path, &out)) return false;

    RENDER_CONTEXT ctx;
    ctx.model = model;
    ctx.out = &out;
    ctx.out_block = &out_block;
    ctx.src_block = &src_block;
    ctx.state = &state;
    ctx.clip_total = clip_total;

    int32_t ordinal = 0;
    for (int32_t t = 0; t < model->track_count() && !ctx.cancelled && !ctx.failed; ++t) {
        const TRACK_ENTRY& track = model->tracks[t];
        for (int32_t c = 0; c < track.clip_count(); ++c) {
            ++ordinal;
            const CLIP_ENTRY& clip = track.clips[c];
            if (clip.source < 0 || clip.source >= model->source_count() || track.mute) continue;
            const WAVE_ENTRY& slot = model->sources[clip.source];
            if (slot.format.sample_rate == 0) continue;
            WAVE_STREAM src;
            if (!OpenWaveStream(slot.path.c_str(), &src)) continue;
            const int64_t first = MsToSamples(clip.pos_ms, format.sample_rate);
            int64_t last = MsToSamples(clip.end_ms, format.sample_rate);
            if (last >= static_cast<int64_t>(frame_count) - 1) last = static_cast<int64_t>(frame_count) - 1;
            if (first <= last) {
                RenderClip(&ctx, t, c, &src, first, last, ordinal);
                if (!ctx.failed && out_block.start >= 0 &&
                    !StreamWrite(&out, out_block.start, out_block.buffer.data(), out_block.length)) {
                    ctx.failed = true;
                }
            }
            CloseWaveStream(&src);
            if (ctx.cancelled || ctx.failed) break;
        }
        if (!ctx.cancelled && !ctx.failed) state.Percent(PERCENT_FULL);
    }

    CloseWaveStream(&out);
    return !ctx.failed && !out.failed;
}


}  // namespace clip_major
