#pragma once

// oneTBB's scheduler is a library built without ThreadSanitizer, so in a ThreadSanitizer build the
// sanitizer cannot see that a task runs after the code that started it, nor that a wait returns after the
// tasks it waited for: every hand-over of data to and from a worker thread would look like a race. The
// marks below state those orderings to the sanitizer; in every other build they compile to nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <utility>

namespace quillmarsh {

// What the calling thread did so far happens before what a thread does after accepting the same key.
inline void announceHandOver([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void acceptHandOver([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(key));
#endif
}

// A task's body as handed to the scheduler, tied to the start and end keys of its fork and join. The
// scheduler copies and moves it between threads before it runs, so every copy announces itself and accepts
// what it was made from before reading it.
template <class Body> class HandedOverTask {
  public:
    HandedOverTask(const char* start, const char* end, Body body)
        : start_(start), end_(end), body_(std::move(body)) {
        announceHandOver(this);
    }
    HandedOverTask(const HandedOverTask& other) : HandedOverTask(accepted(other), Copy{}) {}
    HandedOverTask(HandedOverTask&& other) noexcept : HandedOverTask(accepted(other), Move{}) {}
    HandedOverTask& operator=(const HandedOverTask&) = delete;
    HandedOverTask& operator=(HandedOverTask&&) = delete;
    ~HandedOverTask() = default;

    template <class... Arguments>
    auto operator()(Arguments&&... arguments) const
        -> decltype(std::declval<const Body&>()(std::forward<Arguments>(arguments)...)) {
        acceptHandOver(this);
        acceptHandOver(start_);
        const Ended ended{end_};
        return body_(std::forward<Arguments>(arguments)...);
    }

  private:
    struct Copy {};
    struct Move {};
    struct Ended {
        const char* key;
        ~Ended() { announceHandOver(key); }
    };
    static HandedOverTask& accepted(const HandedOverTask& other) {
        acceptHandOver(&other);
        return const_cast<HandedOverTask&>(other);
    }
    HandedOverTask(HandedOverTask& other, Copy) : start_(other.start_), end_(other.end_), body_(other.body_) {
        announceHandOver(this);
    }
    HandedOverTask(HandedOverTask& other, Move)
        : start_(other.start_), end_(other.end_), body_(std::move(other.body_)) {
        announceHandOver(this);
    }

    const char* start_;
    const char* end_;
    Body body_;
};

// One fork and join of tasks: made (or announced again) before tasks are started, each task's body
// wrapped by task(), and joined() once they were waited for (the destructor joins as well, so a wait that
// threw is covered). Tasks are not ordered among themselves: a race between two of them stays visible.
class TaskHandOver {
  public:
    TaskHandOver() { announce(); }
    ~TaskHandOver() { joined(); }
    TaskHandOver(const TaskHandOver&) = delete;
    TaskHandOver& operator=(const TaskHandOver&) = delete;

    void announce() const { announceHandOver(&start_); }
    void joined() const { acceptHandOver(&end_); }

    template <class Body> HandedOverTask<Body> task(Body body) const {
        return {&start_, &end_, std::move(body)};
    }

  private:
    char start_ = 0;
    char end_ = 0;
};

} // namespace quillmarsh
