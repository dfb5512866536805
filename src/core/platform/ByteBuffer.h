#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillmarsh {

// A growable byte array whose new room is never initialised: a transfer buffer that is written before
// it is read pays neither for zero-filling nor for touching pages it does not use.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t capacity) { reserve(capacity); }

    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    void clear() { size_ = 0; }

    // Makes room for at least capacity bytes, keeping the bytes held.
    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) {
            return;
        }
        Storage grown = allocate(capacity);
        if (size_ != 0) {
            std::memcpy(grown.get(), data_.get(), size_);
        }
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    // Sets the size; new bytes are left as they are. Grows the room when needed.
    void resize(std::size_t size) {
        reserve(size);
        size_ = size;
    }

    void append(const void* bytes, std::size_t n) {
        if (n == 0) {
            return; // an empty buffer's data may be null, which memcpy must never be given
        }
        if (size_ + n > capacity_) {
            reserve(std::max(size_ + n, capacity_ + capacity_ / 2));
        }
        std::memcpy(data_.get() + size_, bytes, n);
        size_ += n;
    }

  private:
    struct Release {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    using Storage = std::unique_ptr<char[], Release>;

    // Room for at least capacity bytes; capacity becomes what was allocated.
    static Storage allocate(std::size_t& capacity);

    Storage data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace quillmarsh
