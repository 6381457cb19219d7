/*
 * Keeps one mutex-guarded queue of tasks that threads append to and runPending empties in batches.
 */
#include "sys/GameThread.h"

#include <mutex>
#include <vector>

#include "core/Log.h"

namespace {

std::mutex& queueMutex() {
    // Allocated and never deleted, so a thread still posting while the program exits finds the
    // mutex alive.
    static auto* m = new std::mutex();
    return *m;
}

std::vector<std::function<void()>>& queue() {
    static auto* q = new std::vector<std::function<void()>>();
    return *q;
}

}  // namespace

void GameThread::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(task));
}

void GameThread::runPending() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers just the swap: a task that calls post would otherwise deadlock on this
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(queueMutex());
        tasks.swap(queue());
    }
    for (auto& task : tasks) {
        // One failing handler must not swallow the answers queued behind it.
        try {
            task();
        } catch (const std::exception& e) {
            trace(std::string("Uncaught error in a game-thread task: ") + e.what());
        }
    }
}

void GameThread::clear() {
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().clear();
}
