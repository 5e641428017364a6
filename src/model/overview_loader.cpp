#include "model/overview_loader.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "model/peak_cache.h"
#include "model/peak_summary.h"
#include "model/track_data.h"
#include "wave/source_reader.h"

namespace {

// How long the loader's end waits for reads under way before leaving them to end on their own.
constexpr std::chrono::milliseconds END_GRACE{150};

// A process forked while a reader held a loader's lock would find it locked for ever (the
// tests run guarded calls in children): every loader's lock is taken around a fork.
std::mutex g_loaders_lock;
std::set<std::mutex*>* g_loader_locks = nullptr;

// The registry's lock comes first, then the loaders' own. Code holding a loader's lock must
// therefore not call Register or Unregister, or it could deadlock with a fork.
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

struct JOB {
    int32_t slot = 0;
    std::string path;
    int32_t frame_count = 0;
    int32_t size = 0;
    int32_t step = 0;
    uint64_t generation = 0;
    uint64_t epoch = 0;
    // A peak read: the whole source for its summary, with the overview to store beside it.
    bool peaks = false;
    std::shared_ptr<const std::vector<uint8_t>> overview;
};

struct RESULT {
    JOB job;
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const PEAK_SUMMARY> peaks;
};

}  // namespace

struct OVERVIEW_LOADER::SHARED {
    SHARED() { Register(&lock); }
    ~SHARED() { Unregister(&lock); }

    std::mutex lock;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<JOB> queue;
    std::deque<JOB> peak_queue;  // taken only when no overview read waits
    std::vector<RESULT> results;
    std::map<int32_t, JOB> wanted;  // per slot, the read last queued
    std::function<void()> notify;
    OVERVIEW_LOADER::READ read;
    uint64_t generation = 1;
    uint64_t epoch = 1;       // raised by Clear(): reads of older epochs are dropped
    int32_t readers = 0;      // threads alive
    int32_t wanted_readers = 1;
    int32_t running = 0;      // reads under way of the current epoch
    int32_t dropped_running = 0;  // reads under way of older epochs
    int32_t batch_done = 0;
    int32_t batch_total = 0;
    int32_t peak_running = 0;  // peak reads under way of the current epoch
    std::shared_ptr<const PEAK_CACHE> cache;
    bool build_peaks = false;
    bool quit = false;

    // Readers not stuck in a dropped read; called under the lock.
    int32_t FreeReaders() const { return readers - dropped_running; }
    // Peak reads leave a reader for overviews whenever there are two or more.
    bool PeakReadMayStart() const { return !peak_queue.empty() && peak_running < std::max(wanted_readers - 1, 1); }
    bool AllIdle() const { return queue.empty() && peak_queue.empty() && running == 0 && peak_running == 0 && dropped_running == 0; }
};

namespace {

// The summary stored for the job's source, with the overview stored beside it into *overview
// when it is the one the job reads; null when the cache has none for the source as it now is.
std::shared_ptr<const PEAK_SUMMARY> CachedPeaks(const PEAK_CACHE& cache, const JOB& job, std::vector<uint8_t>* overview,
                                                SOURCE_IDENTITY* identity)
{
    PEAK_CACHE_ENTRY entry;
    if (!ReadSourceIdentity(job.path.c_str(), identity) || !cache.Load(*identity, &entry)) return nullptr;
    if (entry.peaks->frames() != job.frame_count) return nullptr;
    if (entry.overview_step == job.step && static_cast<int64_t>(entry.overview.size()) == job.size)
        *overview = std::move(entry.overview);
    return entry.peaks;
}

// The job's source read whole for its summary (or found stored meanwhile), stored when a cache
// is given and the source did not change while it was read.
std::shared_ptr<const PEAK_SUMMARY> ReadPeaks(const PEAK_CACHE* cache, const JOB& job,
                                              const std::function<bool()>& dropped)
{
    SOURCE_IDENTITY before;
    const bool known = ReadSourceIdentity(job.path.c_str(), &before);
    if (cache && known) {
        PEAK_CACHE_ENTRY entry;
        if (cache->Load(before, &entry) && entry.peaks->frames() == job.frame_count) return entry.peaks;
    }
    std::shared_ptr<PEAK_SUMMARY> peaks = BuildPeakSummary(job.path.c_str(), dropped);
    if (!peaks || peaks->frames() != job.frame_count) return nullptr;
    SOURCE_IDENTITY after;
    if (cache && known && ReadSourceIdentity(job.path.c_str(), &after) && after.size == before.size &&
        after.mtime_ns == before.mtime_ns && after.check == before.check && after.inode == before.inode)
        cache->Store(before, *peaks, job.step, job.overview ? *job.overview : std::vector<uint8_t>());
    return peaks;
}

void RunReader(std::shared_ptr<OVERVIEW_LOADER::SHARED> s)
{
    std::unique_lock<std::mutex> hold(s->lock);
    for (;;) {
        s->work.wait(hold, [&] {
            return s->quit || !s->queue.empty() || s->PeakReadMayStart() || s->FreeReaders() > s->wanted_readers;
        });
        // A reader freed from a dropped read leaves when the others are enough.
        if (s->quit || s->FreeReaders() > s->wanted_readers) break;
        const bool peak_read = s->queue.empty();
        std::deque<JOB>& from = peak_read ? s->peak_queue : s->queue;
        JOB job = std::move(from.front());
        from.pop_front();
        ++(peak_read ? s->peak_running : s->running);
        const std::shared_ptr<const PEAK_CACHE> cache = s->cache;
        const bool build = s->build_peaks;
        hold.unlock();
        RESULT result;
        result.job = job;
        // Given up when a new project drops it or the loader ends.
        const std::function<bool()> dropped = [&s, epoch = job.epoch] {
            std::lock_guard<std::mutex> check(s->lock);
            return s->quit || s->epoch != epoch;
        };
        if (peak_read) {
            result.peaks = ReadPeaks(cache.get(), job, dropped);
            result.ok = result.peaks != nullptr;
        } else {
            SOURCE_IDENTITY identity;
            if (cache) result.peaks = CachedPeaks(*cache, job, &result.bytes, &identity);
            result.ok = !result.bytes.empty();
            if (!result.ok) {
                try {
                    result.bytes.resize(static_cast<size_t>(job.size));
                    result.ok =
                        s->read(job.path.c_str(), 0, job.frame_count, result.bytes.data(), job.size, job.step);
                } catch (const std::bad_alloc&) {
                    result.ok = false;
                }
                // A summary stored with an overview of another step (the display interval changed):
                // the new overview goes beside it, so the next open reads nothing again.
                if (result.ok && result.peaks) cache->Store(identity, *result.peaks, job.step, result.bytes);
            }
            if (!result.ok) std::vector<uint8_t>().swap(result.bytes);
        }
        hold.lock();
        if (job.epoch == s->epoch && peak_read) {
            --s->peak_running;
            if (result.peaks) s->results.push_back(std::move(result));
            if (s->notify && !s->results.empty()) s->notify();
            s->work.notify_all();  // a peak read may start in its place
        } else if (job.epoch == s->epoch) {
            --s->running;
            ++s->batch_done;
            // The source's summary follows once the overviews are in, unless it came with them.
            if (result.ok && build && !result.peaks && job.frame_count > 0) {
                JOB next = job;
                next.peaks = true;
                next.overview = std::make_shared<const std::vector<uint8_t>>(result.bytes);
                s->peak_queue.push_back(std::move(next));
                s->work.notify_all();
            }
            s->results.push_back(std::move(result));
            // Under the lock, so that no notice goes out after SetNotify(nullptr) has returned.
            if (s->notify) s->notify();
        } else {
            --s->dropped_running;
        }
        if (s->AllIdle()) s->idle.notify_all();
    }
    --s->readers;
    s->idle.notify_all();
}

// Called under the lock: starts readers until enough are free for the queued reads.
void StartReaders(const std::shared_ptr<OVERVIEW_LOADER::SHARED>& s)
{
    while (s->FreeReaders() < s->wanted_readers) {
        try {
            std::thread(RunReader, s).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++s->readers;
    }
}

}  // namespace

OVERVIEW_LOADER::OVERVIEW_LOADER(int32_t threads, READ read) : shared_(std::make_shared<SHARED>())
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->read = read ? std::move(read) : READ(ReadSourceFrames);
    shared_->wanted_readers = std::max(threads, 1);
    StartReaders(shared_);
}

OVERVIEW_LOADER::~OVERVIEW_LOADER()
{
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->quit = true;
    shared_->queue.clear();
    shared_->peak_queue.clear();
    shared_->results.clear();
    shared_->notify = nullptr;
    shared_->work.notify_all();
    // Idle readers leave at once; one stuck in a read keeps the shared state alive by itself.
    shared_->idle.wait_for(hold, END_GRACE, [&] { return shared_->readers == 0; });
}

void OVERVIEW_LOADER::SetNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->notify = std::move(notify);
}

void OVERVIEW_LOADER::SetPeaks(std::shared_ptr<const PEAK_CACHE> cache, bool build)
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->cache = std::move(cache);
    shared_->build_peaks = build;
}

int32_t OVERVIEW_LOADER::RequestMissing(const TRACK_DATA_CLASS& model)
{
    SHARED& s = *shared_;
    int32_t queued = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (int32_t slot = 0; slot < model.source_count(); ++slot) {
            const WAVE_ENTRY& entry = model.sources[slot];
            if (entry.path.empty() || entry.overview_size <= 0 || !entry.overview.empty()) continue;
            auto found = s.wanted.find(slot);
            if (found != s.wanted.end() && found->second.path == entry.path &&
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
            job.generation = s.generation++;
            job.epoch = s.epoch;
            s.wanted[slot] = job;
            if (s.queue.empty() && s.running == 0 && s.results.empty()) {
                s.batch_done = 0;
                s.batch_total = 0;
            }
            s.queue.push_back(job);
            ++s.batch_total;
            ++queued;
        }
        if (queued > 0) StartReaders(shared_);
    }
    if (queued > 0) s.work.notify_all();
    return queued;
}

std::vector<int32_t> OVERVIEW_LOADER::Install(TRACK_DATA_CLASS* model)
{
    SHARED& s = *shared_;
    std::vector<RESULT> results;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        results.swap(s.results);
        for (const RESULT& r : results) {
            auto found = s.wanted.find(r.job.slot);
            if (found != s.wanted.end() && found->second.generation == r.job.generation) s.wanted.erase(found);
        }
    }
    std::vector<int32_t> installed;
    for (RESULT& r : results) {
        if (!model || r.job.slot >= model->source_count()) continue;
        WAVE_ENTRY& entry = model->sources[r.job.slot];
        if (r.job.peaks) {
            // A summary holds for the source whatever overview the slot has meanwhile.
            if (entry.path == r.job.path && entry.frame_count == r.job.frame_count && !entry.peaks) {
                entry.peaks = std::move(r.peaks);
                installed.push_back(r.job.slot);
            }
            continue;
        }
        if (entry.path != r.job.path || entry.overview_size != r.job.size || entry.overview_step != r.job.step ||
            entry.frame_count != r.job.frame_count || !entry.overview.empty()) {
            continue;
        }
        if (r.ok) {
            entry.overview = std::move(r.bytes);
            entry.overview_serial = NextOverviewSerial();
            if (r.peaks && !entry.peaks) entry.peaks = std::move(r.peaks);
        } else {
            entry.overview_size = 0;  // as a read on the spot leaves a slot whose file cannot be read
        }
        installed.push_back(r.job.slot);
    }
    return installed;
}

void OVERVIEW_LOADER::Clear()
{
    SHARED& s = *shared_;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.queue.clear();
        s.peak_queue.clear();
        s.wanted.clear();
        s.results.clear();
        ++s.epoch;
        s.dropped_running += s.running + s.peak_running;
        s.running = 0;
        s.peak_running = 0;
        s.batch_done = 0;
        s.batch_total = 0;
    }
    s.work.notify_all();
}

int32_t OVERVIEW_LOADER::BatchDone() const
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->batch_done;
}

int32_t OVERVIEW_LOADER::BatchTotal() const
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->batch_total;
}

bool OVERVIEW_LOADER::Busy() const
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    return !shared_->queue.empty() || shared_->running > 0;
}

void OVERVIEW_LOADER::WaitIdle()
{
    SHARED& s = *shared_;
    std::unique_lock<std::mutex> hold(s.lock);
    s.idle.wait(hold, [&] { return s.AllIdle(); });
}
