#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillmarsh {

// The bytes of a header record, kept on the heap only once something is written to them; until then they
// read as zeros. Most files of a job never need a header of their own (a source to encrypt, a file to
// digest), and a job of many small files would otherwise make and touch kilobytes per file for nothing.
// Copies are deep. Reading through a const reference never allocates; writing is for the one thread
// that owns the record, like every other field of it.
template <std::size_t Size> class HeaderBytes {
  public:
    using Array = std::array<std::uint8_t, Size>;

    HeaderBytes() = default;
    HeaderBytes(const HeaderBytes& other)
        : stored(other.stored ? std::make_unique<Array>(*other.stored) : nullptr) {}
    HeaderBytes& operator=(const HeaderBytes& other) {
        if (this == &other) {
            return *this;
        }
        if (!other.stored) {
            stored.reset();
        } else if (stored) {
            *stored = *other.stored;
        } else {
            stored = std::make_unique<Array>(*other.stored);
        }
        return *this;
    }
    HeaderBytes(HeaderBytes&&) noexcept = default;
    HeaderBytes& operator=(HeaderBytes&&) noexcept = default;

    static constexpr std::size_t size() { return Size; }

    const std::uint8_t& operator[](std::size_t i) const { return view()[i]; }
    std::uint8_t& operator[](std::size_t i) { return edit()[i]; }
    const std::uint8_t* data() const { return view().data(); }
    std::uint8_t* data() { return edit().data(); }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }
    auto begin() { return edit().begin(); }
    auto end() { return edit().end(); }

    void fill(std::uint8_t value) {
        if (value == 0) {
            stored.reset();
        } else {
            edit().fill(value);
        }
    }

    friend bool operator==(const HeaderBytes& a, const HeaderBytes& b) { return a.view() == b.view(); }

  private:
    const Array& view() const {
        static const Array zeros{};
        return stored ? *stored : zeros;
    }
    Array& edit() {
        if (!stored) {
            stored = std::make_unique<Array>(); // value-initialised: all zero
        }
        return *stored;
    }

    std::unique_ptr<Array> stored;
};

} // namespace quillmarsh
