// Wisp's one lock, and the tables that it guards.
//
// The lock guards all state of the manager and the graphics engine. It is never held across a window procedure, a wait
// hook or a wait. The state is never destroyed, so other threads may still be inside Wisp while the process exits.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace wisp {

// The one T of the process.
template <class T>
T& immortal() {
    static T* const instance = new T;
    return *instance;
}

inline void spinPause() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// Every public function takes one of these; the functions of the private headers expect it held unless they say not.
class Guard {
  public:
    Guard() {
        // Most holders leave sooner than a sleeping thread could be woken.
        for (int attempt = 0; attempt < kSpins; ++attempt) {
            if (mutex_.try_lock()) return;
            spinPause();
        }
        mutex_.lock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { mutex_.unlock(); }

  private:
    static constexpr int kSpins = 100;
    static inline std::mutex mutex_;
};

template <class HandleType, class T>
class HandleTable {
  public:
    HandleType add(std::unique_ptr<T> object) {
        do ++last_;
        while (last_ == 0 || objects_.contains(last_));
        objects_.emplace(last_, std::move(object));
        return {last_};
    }

    T* find(HandleType handle) const {
        auto entry = objects_.find(handle.value);
        return entry == objects_.end() ? nullptr : entry->second.get();
    }

    bool remove(HandleType handle) { return objects_.erase(handle.value) != 0; }

    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& entry : objects_) visit(*entry.second);
    }

  private:
    std::unordered_map<uint32_t, std::unique_ptr<T>> objects_;
    uint32_t last_ = 0;
};

}  // namespace wisp
