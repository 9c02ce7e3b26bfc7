// A Koda thread that runs a function, for tests.
#pragma once

#include <functional>
#include <stdexcept>

#include "koda/semaphores.h"
#include "koda/threads.h"

class Worker {
  public:
    explicit Worker(std::function<void()> body, koda::StartMode mode = koda::StartMode::kRunning)
        : body_(std::move(body)), id_(koda::startThread(run, 16384, this, mode)) {
        if (id_ == koda::kNoThread) throw std::runtime_error("cannot start a thread");
    }
    ~Worker() { join(); }

    koda::ThreadId id() const { return id_; }
    void join() { done_.wait(); }

  private:
    // The post comes from a destructor, so that it also follows koda::endThread().
    static void run(void* self) {
        struct Finish {
            Worker* worker;
            ~Finish() { worker->done_.post(); }
        } finish{static_cast<Worker*>(self)};
        finish.worker->body_();
    }

    std::function<void()> body_;
    koda::Event done_;
    koda::ThreadId id_;
};

// The test's time-out ends a wait that never does.
inline void waitUntil(const std::function<bool()>& condition) {
    while (!condition()) koda::sleep(1);
}
