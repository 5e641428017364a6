#pragma once
// Overviews read on worker threads, so that opening a project of many long sources, loading one
// or changing the display interval never holds the window: the model's slots get the overview's
// size and step at once and an empty buffer (drawn as a row without a waveform), and the bytes
// are installed on the window's thread as each read comes back.
//
// A read may take as long as its disk (a slow or stalled network mount): nothing on the window's
// thread ever waits for one. The readers share their state with the loader and may outlive it;
// a read dropped by Clear() no longer occupies a reader of the reads queued after it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRACK_DATA_CLASS;
class PEAK_CACHE;

class OVERVIEW_LOADER {
public:
    // The read of one overview: ReadSourceFrames' arguments and result (tests put a slow disk here).
    using READ = std::function<bool(const char* path, int32_t first_frame, int32_t frame_count, uint8_t* buffer,
                                    int32_t buffer_bytes, int32_t step)>;

    // threads readers; notify is called on a reader's thread after each finished read, under
    // the loader's lock (it must only hand the news on, e.g. by posting a message).
    explicit OVERVIEW_LOADER(int32_t threads = 2, READ read = nullptr);
    // Returns at once when no read is under way, and after a short grace otherwise: the reads
    // still under way then end on their own and are dropped.
    ~OVERVIEW_LOADER();
    OVERVIEW_LOADER(const OVERVIEW_LOADER&) = delete;
    OVERVIEW_LOADER& operator=(const OVERVIEW_LOADER&) = delete;

    void SetNotify(std::function<void()> notify);

    // Peak summaries (off until set): with build on, each overview read is followed, once no
    // overview waits, by a full read of its source that builds the slot's peak summary, on at most
    // all readers but one; with a cache, an overview read first looks for the source's stored
    // summary (and the overview stored with it, which then spares the read), and built summaries
    // are stored. Peak reads do not count in the batch and are dropped by Clear() as reads are.
    void SetPeaks(std::shared_ptr<const PEAK_CACHE> cache, bool build);

    // Queues a read for every slot that waits for its overview (a path, a size above 0 and no
    // bytes) and is not already being read as it now stands. Returns how many were queued.
    int32_t RequestMissing(const TRACK_DATA_CLASS& model);
    // Installs the reads that came back into the slots they were made for, when those still
    // wait for exactly that overview; the others are dropped. Returns the slots installed.
    std::vector<int32_t> Install(TRACK_DATA_CLASS* model);
    // Forgets every queued read and every read not yet installed (a new project or another
    // one opened); reads under way finish and are dropped, and the batch counts start again.
    void Clear();

    // Reads of the current batch: done and in all, the batch ending when nothing is left.
    int32_t BatchDone() const;
    int32_t BatchTotal() const;
    // Reads of the current batch are queued or under way (dropped reads do not count).
    bool Busy() const;

    // Waits until nothing is queued or under way, dropped reads and peak reads included (tests,
    // benchmarks).
    void WaitIdle();

    struct SHARED;

private:
    std::shared_ptr<SHARED> shared_;
};
