#include "model/overview_loader.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <set>
#include <utility>

#include "model/track_data.h"
#include "wave/source_reader.h"

namespace {

// A process forked while a reader held a loader's lock would find it locked for ever (the
// tests run guarded calls in children): every loader's lock is taken around a fork.
std::mutex g_loaders_lock;
std::set<std::mutex*>* g_loader_locks = nullptr;

void LockLoaders()
{
    g_loaders_lock.lock();
    if (g_loader_locks)
        for (std::mutex* m : *g_loader_locks) m->lock();
}

void UnlockLoaders()
{
    if (g_loader_locks)
        for (std::mutex* m : *g_loader_locks) m->unlock();
    g_loaders_lock.unlock();
}

void Register(std::mutex* m)
{
    static const int installed = pthread_atfork(LockLoaders, UnlockLoaders, UnlockLoaders);
    (void)installed;
    std::lock_guard<std::mutex> hold(g_loaders_lock);
    if (!g_loader_locks) g_loader_locks = new std::set<std::mutex*>;
    g_loader_locks->insert(m);
}

void Unregister(std::mutex* m)
{
    std::lock_guard<std::mutex> hold(g_loaders_lock);
    if (g_loader_locks) g_loader_locks->erase(m);
}

}  // namespace

OVERVIEW_LOADER::OVERVIEW_LOADER(int32_t threads)
{
    Register(&lock_);
    for (int32_t i = 0; i < std::max(threads, 1); ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

OVERVIEW_LOADER::~OVERVIEW_LOADER()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        queue_.clear();
        notify_ = nullptr;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    Unregister(&lock_);
}

void OVERVIEW_LOADER::SetNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> hold(lock_);
    notify_ = std::move(notify);
}

int32_t OVERVIEW_LOADER::RequestMissing(const TRACK_DATA_CLASS& model)
{
    int32_t queued = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (int32_t slot = 0; slot < model.source_count(); ++slot) {
            const WAVE_ENTRY& entry = model.sources[slot];
            if (entry.path.empty() || entry.overview_size <= 0 || !entry.overview.empty()) continue;
            auto found = wanted_.find(slot);
            if (found != wanted_.end() && found->second.path == entry.path &&
                found->second.size == entry.overview_size && found->second.step == entry.overview_step &&
                found->second.frame_count == entry.frame_count) {
                continue;
            }
            JOB job;
            job.slot = slot;
            job.path = entry.path;
            job.frame_count = entry.frame_count;
            job.size = entry.overview_size;
            job.step = entry.overview_step;
            job.generation = generation_++;
            wanted_[slot] = job;
            if (queue_.empty() && running_ == 0 && results_.empty()) {
                batch_done_ = 0;
                batch_total_ = 0;
            }
            queue_.push_back(job);
            ++batch_total_;
            ++queued;
        }
    }
    if (queued > 0) work_.notify_all();
    return queued;
}

std::vector<int32_t> OVERVIEW_LOADER::Install(TRACK_DATA_CLASS* model)
{
    std::vector<RESULT> results;
    {
        std::lock_guard<std::mutex> hold(lock_);
        results.swap(results_);
        for (const RESULT& r : results) {
            auto found = wanted_.find(r.job.slot);
            if (found != wanted_.end() && found->second.generation == r.job.generation) wanted_.erase(found);
        }
    }
    std::vector<int32_t> installed;
    for (RESULT& r : results) {
        if (!model || r.job.slot >= model->source_count()) continue;
        WAVE_ENTRY& entry = model->sources[r.job.slot];
        if (entry.path != r.job.path || entry.overview_size != r.job.size || entry.overview_step != r.job.step ||
            entry.frame_count != r.job.frame_count || !entry.overview.empty()) {
            continue;
        }
        if (r.ok) {
            entry.overview = std::move(r.bytes);
            entry.overview_serial = NextOverviewSerial();
        } else {
            entry.overview_size = 0;  // as a read on the spot leaves a slot whose file cannot be read
        }
        installed.push_back(r.job.slot);
    }
    return installed;
}

void OVERVIEW_LOADER::Clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    wanted_.clear();
    batch_total_ = batch_done_ + running_ + static_cast<int32_t>(results_.size());
}

int32_t OVERVIEW_LOADER::BatchDone() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return batch_done_;
}

int32_t OVERVIEW_LOADER::BatchTotal() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return batch_total_;
}

bool OVERVIEW_LOADER::Busy() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return !queue_.empty() || running_ > 0;
}

void OVERVIEW_LOADER::WaitIdle()
{
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [&] { return queue_.empty() && running_ == 0; });
}

void OVERVIEW_LOADER::Run()
{
    for (;;) {
        JOB job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [&] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        RESULT result;
        result.job = job;
        try {
            result.bytes.resize(static_cast<size_t>(job.size));
            result.ok = ReadSourceFrames(job.path.c_str(), 0, job.frame_count, result.bytes.data(), job.size, job.step);
        } catch (const std::bad_alloc&) {
            result.ok = false;
        }
        if (!result.ok) std::vector<uint8_t>().swap(result.bytes);
        std::lock_guard<std::mutex> hold(lock_);
        --running_;
        ++batch_done_;
        results_.push_back(std::move(result));
        // Under the lock, so that no notice goes out after SetNotify(nullptr) has returned.
        if (notify_) notify_();
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}
