#include "crypto/CompressionFilters.h"

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>
#include <boost/iostreams/filter/zstd.hpp>

namespace quillmarsh {

namespace io = boost::iostreams;

namespace {
constexpr std::streamsize kFilterBuffer = 4 * 1024 * 1024;
}

void pushCompressor(OutputChain& chain, CompressionId id, int level) {
    switch (id) {
    case kCompressionGzip:
        chain.push(io::gzip_compressor(io::gzip_params(level, io::gzip::deflated, 15, 8,
                                                       io::gzip::default_strategy, "", "", 0),
                                       kFilterBuffer));
        break;
    case kCompressionBzip2:
        chain.push(io::bzip2_compressor(io::bzip2_params(level, 30), kFilterBuffer));
        break;
    case kCompressionLzma:
        chain.push(io::lzma_compressor(io::lzma_params(static_cast<std::uint32_t>(level), 1), kFilterBuffer));
        break;
    case kCompressionZstd:
        chain.push(io::zstd_compressor(io::zstd_params(static_cast<std::uint32_t>(level)), kFilterBuffer));
        break;
    default:
        break;
    }
}

void pushDecompressor(OutputChain& chain, CompressionId id) {
    switch (id) {
    case kCompressionGzip:
        chain.push(io::gzip_decompressor(15));
        break;
    case kCompressionBzip2:
        chain.push(io::bzip2_decompressor(false, kFilterBuffer));
        break;
    case kCompressionLzma:
        chain.push(io::lzma_decompressor(io::lzma_params(), kFilterBuffer));
        break;
    case kCompressionZstd:
        chain.push(io::zstd_decompressor(io::zstd_params(), kFilterBuffer));
        break;
    default:
        break;
    }
}

} // namespace quillmarsh
