// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

// Without thread support in the runtime (mingw-w64's win32 thread model
// before GCC 13), everything runs on the calling thread.
#if defined(__MINGW32__) && !defined(_GLIBCXX_HAS_GTHREADS)
#  define CORVALE_HAS_THREADS 0
#else
#  define CORVALE_HAS_THREADS 1
#  include <condition_variable>
#  include <mutex>
#  include <system_error>
#  include <thread>
#  include <vector>
#endif
#if defined(__linux__)
#  include <sched.h>
#endif

// The number of processors this process may run on, for the default number
// of workers: under taskset or in a container's share of the machine, more
// workers than that would only take turns.
inline unsigned processor_count()
{
#if CORVALE_HAS_THREADS
#  if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#  endif
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
#else
    return 1;
#endif
}

// Jobs handed in one by one on the owning thread (while it still finds more)
// become results on up to `workers` threads, which the owning thread receives
// in the order of the jobs, each as soon as it and every earlier one are
// done. Workers take at most `workers` * 4 jobs ahead of the next result to
// deliver, so the results waiting stay few; a delivered job is let go.
// When the system cannot start as many threads as asked for, the work goes
// on with those it started (`started`), or on the owning thread alone.
// `work` must not throw.
template <typename Job, typename Result>
class ordered_work {
public:
    using work_function = std::function<Result(const Job&)>;
    using deliver_function = std::function<void(Result&)>;

    ordered_work(unsigned workers, work_function work, deliver_function deliver)
        : work_(std::move(work)), deliver_(std::move(deliver))
    {
#if CORVALE_HAS_THREADS
        ahead_ = std::size_t{workers} * 4;
        if (workers > 1) {
            threads_.reserve(workers);
            for (unsigned k = 0; k < workers; ++k) {
                try {
                    threads_.emplace_back([this] { take_jobs(); });
                } catch (const std::system_error&) {
                    break;
                }
            }
        }
#else
        (void)workers;
#endif
    }

    ~ordered_work() { finish(); }

    // The threads working beside the owning one: 0 when it works alone.
    unsigned started() const
    {
#if CORVALE_HAS_THREADS
        return static_cast<unsigned>(threads_.size());
#else
        return 0;
#endif
    }

    ordered_work(const ordered_work&) = delete;
    ordered_work& operator=(const ordered_work&) = delete;

    // Adds a job, and delivers the results that are ready.
    void add(Job job)
    {
#if CORVALE_HAS_THREADS
        if (!threads_.empty()) {
            {
                const std::lock_guard<std::mutex> held(lock_);
                slots_.push_back({std::move(job), Result{}, false});
            }
            work_added_.notify_one();
            deliver_ready(false);
            return;
        }
#endif
        Result result = work_(job);
        deliver_(result);
    }

    // Waits for every job and delivers the rest of the results.
    void finish()
    {
#if CORVALE_HAS_THREADS
        if (threads_.empty()) return;
        {
            const std::lock_guard<std::mutex> held(lock_);
            all_added_ = true;
        }
        work_added_.notify_all();
        deliver_ready(true);
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
#endif
    }

private:
    struct slot {
        Job job;
        Result result;
        bool done;
    };

    work_function work_;
    deliver_function deliver_;
    // A deque keeps each slot in place while others are added and removed,
    // so a worker reads and writes its own slot without the lock.
    std::deque<slot> slots_;

#if CORVALE_HAS_THREADS
    void take_jobs()
    {
        std::unique_lock<std::mutex> held(lock_);
        while (true) {
            work_added_.wait(held, [this] {
                return (taken_ < slots_.size() && taken_ < ahead_) || (all_added_ && taken_ == slots_.size());
            });
            if (taken_ == slots_.size()) return;
            slot& mine = slots_[taken_++];
            held.unlock();
            mine.result = work_(mine.job);
            held.lock();
            mine.done = true;
            if (&mine == &slots_.front()) result_ready_.notify_one();
        }
    }

    // Delivers the results at the front that are done; with `all`, waits for
    // each in turn until none is left.
    void deliver_ready(bool all)
    {
        while (true) {
            slot* front = nullptr;
            {
                std::unique_lock<std::mutex> held(lock_);
                if (all) result_ready_.wait(held, [this] { return slots_.empty() || slots_.front().done; });
                if (slots_.empty() || !slots_.front().done) return;
                front = &slots_.front();
            }
            deliver_(front->result);
            {
                const std::lock_guard<std::mutex> held(lock_);
                slots_.pop_front();
                --taken_;
            }
            // A place ahead has opened.
            work_added_.notify_one();
        }
    }

    std::size_t ahead_ = 0;
    std::size_t taken_ = 0;  // slots from the front that a worker has taken
    bool all_added_ = false;
    std::mutex lock_;
    std::condition_variable work_added_;
    std::condition_variable result_ready_;
    std::vector<std::thread> threads_;
#endif
};
