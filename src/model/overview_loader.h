#pragma once
// Overviews read on worker threads, so that opening a project of many long sources, loading one
// or changing the display interval never holds the window: the model's slots get the overview's
// size and step at once and an empty buffer (drawn as a row without a waveform), and the bytes
// are installed on the window's thread as each read comes back.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wave/pcm_format.h"

class TRACK_DATA_CLASS;

class OVERVIEW_LOADER {
public:
    // threads readers; notify is called on a reader's thread after each finished read, under
    // the loader's lock (it must only hand the news on, e.g. by posting a message).
    explicit OVERVIEW_LOADER(int32_t threads = 2);
    ~OVERVIEW_LOADER();
    OVERVIEW_LOADER(const OVERVIEW_LOADER&) = delete;
    OVERVIEW_LOADER& operator=(const OVERVIEW_LOADER&) = delete;

    void SetNotify(std::function<void()> notify);

    // Queues a read for every slot that waits for its overview (a path, a size above 0 and no
    // bytes) and is not already being read as it now stands. Returns how many were queued.
    int32_t RequestMissing(const TRACK_DATA_CLASS& model);
    // Installs the reads that came back into the slots they were made for, when those still
    // wait for exactly that overview; the others are dropped. Returns the slots installed.
    std::vector<int32_t> Install(TRACK_DATA_CLASS* model);
    // Forgets every queued read; reads under way finish and are dropped.
    void Clear();

    // Reads of the current batch: done and in all, the batch ending when nothing is left.
    int32_t BatchDone() const;
    int32_t BatchTotal() const;
    bool Busy() const;

    // Waits until nothing is queued or under way (for tests and benchmarks).
    void WaitIdle();

private:
    struct JOB {
        int32_t slot = 0;
        std::string path;
        int32_t frame_count = 0;
        int32_t size = 0;
        int32_t step = 0;
        uint64_t generation = 0;
    };
    struct RESULT {
        JOB job;
        bool ok = false;
        std::vector<uint8_t> bytes;
    };
    void Run();

    mutable std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<JOB> queue_;
    std::vector<RESULT> results_;
    std::map<int32_t, JOB> wanted_;  // per slot, the read last queued
    std::function<void()> notify_;
    std::vector<std::thread> threads_;
    uint64_t generation_ = 1;
    int32_t running_ = 0;
    int32_t batch_done_ = 0;
    int32_t batch_total_ = 0;
    bool quit_ = false;
};
