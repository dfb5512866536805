#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quillmarsh {

// Objects that are expensive to make (compression contexts with their tables and windows), kept for the
// next user once one is done with them. A job's workers take one each per file, so the pool holds about
// as many as there are threads; an object is only ever used by one holder at a time.
template <class T> class ObjectPool {
  public:
    explicit ObjectPool(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

    // Gives the object back to its pool when it goes out of scope.
    class Lease {
      public:
        Lease(ObjectPool* pool, std::unique_ptr<T> object) : pool_(pool), object_(std::move(object)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (object_) {
                pool_->giveBack(std::move(object_));
            }
        }
        T& operator*() const { return *object_; }
        T* operator->() const { return object_.get(); }
        T* get() const { return object_.get(); }

      private:
        ObjectPool* pool_;
        std::unique_ptr<T> object_;
    };

    Lease take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<T> object = std::move(free_.back());
                free_.pop_back();
                return Lease(this, std::move(object));
            }
        }
        return Lease(this, make_());
    }

  private:
    void giveBack(std::unique_ptr<T> object) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(object));
    }

    std::function<std::unique_ptr<T>()> make_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> free_;
};

} // namespace quillmarsh
