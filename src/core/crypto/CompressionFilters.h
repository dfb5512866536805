#pragma once

#include "common/Catalogue.h"

#include <boost/iostreams/filtering_streambuf.hpp>
#include <exception>

namespace quillmarsh {

using OutputChain = boost::iostreams::filtering_streambuf<boost::iostreams::output>;

// The first error raised inside an output chain. Stream buffers turn such an error into a bad stream
// state at best, and drop it when it happens while the chain is flushed or closed; filters pushed with
// a collector and the chain's final sink record it here, so the stage can fail with the error's own text.
class ChainErrors {
  public:
    void record(std::exception_ptr error) {
        if (!first_) {
            first_ = std::move(error);
        }
    }
    bool any() const { return static_cast<bool>(first_); }
    // Throws the first recorded error, if any.
    void rethrowFirst() const {
        if (first_) {
            std::rethrow_exception(first_);
        }
    }

  private:
    std::exception_ptr first_;
};

// Pushes the compressing filter for the algorithm with the level number (1..9) onto an output chain.
// Any other id pushes nothing, so the chain copies its input unchanged. With a collector, every error
// the filter raises is recorded there as well as thrown.
void pushCompressor(OutputChain& chain, CompressionId id, int level, ChainErrors* errors = nullptr);

// Pushes the decompressing filter for the algorithm; any other id pushes nothing.
void pushDecompressor(OutputChain& chain, CompressionId id, ChainErrors* errors = nullptr);

} // namespace quillmarsh
