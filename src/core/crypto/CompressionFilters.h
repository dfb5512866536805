#pragma once

#include "crypto/Catalogue.h"

#include <boost/iostreams/filtering_streambuf.hpp>

namespace quillmarsh {

using OutputChain = boost::iostreams::filtering_streambuf<boost::iostreams::output>;

// Pushes the compressing filter for the algorithm with the level number (1..9) onto an output chain.
// Any other id pushes nothing, so the chain copies its input unchanged.
void pushCompressor(OutputChain& chain, CompressionId id, int level);

// Pushes the decompressing filter for the algorithm; any other id pushes nothing.
void pushDecompressor(OutputChain& chain, CompressionId id);

} // namespace quillmarsh
