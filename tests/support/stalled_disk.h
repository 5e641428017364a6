#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "model/overview_loader.h"
#include "model/track_data.h"
#include "wave/source_reader.h"

// A disk on which reads of the files named stalled never end until the test lets them (a stalled
// network mount); every other file reads as usual.
class StalledDisk {
public:
    // Any path that contains stalled stalls.
    explicit StalledDisk(std::string stalled) : gate_(std::make_shared<GATE>()) { gate_->stalled = std::move(stalled); }
    ~StalledDisk() { Release(); }
    OVERVIEW_LOADER::READ Read() const
    {
        auto gate = gate_;
        return [gate](const char* path, int32_t first, int32_t count, uint8_t* buffer, int32_t bytes, int32_t step) {
            if (std::string(path).find(gate->stalled) == std::string::npos)
                return ReadSourceFrames(path, first, count, buffer, bytes, step);
            std::unique_lock<std::mutex> hold(gate->lock);
            ++gate->entered;
            gate->change.notify_all();
            gate->change.wait(hold, [&] { return gate->released; });
            return false;
        };
    }
    // A slot that waits for the overview of a stalled file.
    void AddTo(TRACK_DATA_CLASS* model, const std::string& prefix = "") const
    {
        WAVE_ENTRY entry;
        entry.path = prefix + gate_->stalled;
        entry.frame_count = 1000;
        entry.overview_size = 2000;
        entry.overview_step = 1;
        model->sources.push_back(entry);
    }
    // False when fewer than readers readers began a stalled read within the limit.
    bool WaitUntilStalled(int readers = 1) const
    {
        std::unique_lock<std::mutex> hold(gate_->lock);
        return gate_->change.wait_for(hold, std::chrono::seconds(10), [&] { return gate_->entered >= readers; });
    }
    void Release() const
    {
        std::lock_guard<std::mutex> hold(gate_->lock);
        gate_->released = true;
        gate_->change.notify_all();
    }

private:
    struct GATE {
        std::string stalled;
        std::mutex lock;
        std::condition_variable change;
        int entered = 0;
        bool released = false;
    };
    std::shared_ptr<GATE> gate_;
};

