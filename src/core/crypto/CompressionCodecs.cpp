#include "crypto/CompressionCodecs.h"

#include "platform/ByteBuffer.h"
#include "platform/ObjectPool.h"

#include <algorithm>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/close.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>
#include <boost/iostreams/write.hpp>
#include <bzlib.h>
#include <ios>
#include <lzma.h>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace quillmarsh {

namespace io = boost::iostreams;

namespace {

// Output buffers of the library's filters: large enough for whole steps, no larger than a small file needs.
constexpr std::uint64_t kLargestFilterBuffer = 4 * 1024 * 1024;
constexpr std::uint64_t kSmallestFilterBuffer = 64 * 1024;
constexpr std::streamsize kDecompressorBuffer = 256 * 1024;

std::string gzipReason(int code) {
    switch (code) {
    case io::gzip::bad_crc:
        return "CRC mismatch";
    case io::gzip::bad_length:
        return "length mismatch";
    case io::gzip::bad_header:
        return "malformed header";
    case io::gzip::bad_footer:
        return "malformed or missing footer";
    case io::gzip::bad_method:
        return "unsupported method";
    default:
        return "code " + std::to_string(code);
    }
}

std::string bzip2Reason(int code) {
    switch (code) {
    case BZ_DATA_ERROR:
        return "data integrity error";
    case BZ_DATA_ERROR_MAGIC:
        return "not bzip2 data";
    case BZ_MEM_ERROR:
        return "out of memory";
    case BZ_UNEXPECTED_EOF:
        return "unexpected end of data";
    default:
        return "code " + std::to_string(code);
    }
}

std::string lzmaReason(int code) {
    switch (code) {
    case LZMA_DATA_ERROR:
        return "data is corrupt";
    case LZMA_FORMAT_ERROR:
        return "not xz data";
    case LZMA_BUF_ERROR:
        return "unexpected end of data";
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_OPTIONS_ERROR:
        return "unsupported options";
    default:
        return "code " + std::to_string(code);
    }
}

// The errors of the library's filters name only the format; this adds what went wrong.
std::exception_ptr describedFilterError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const io::gzip_error& e) {
        std::string reason =
            e.error() == io::gzip::zlib_error ? zError(e.zlib_error_code()) : gzipReason(e.error());
        return std::make_exception_ptr(std::ios_base::failure("gzip error: " + reason));
    } catch (const io::zlib_error& e) {
        return std::make_exception_ptr(
            std::ios_base::failure(std::string("zlib error: ") + zError(e.error())));
    } catch (const io::bzip2_error& e) {
        return std::make_exception_ptr(std::ios_base::failure("bzip2 error: " + bzip2Reason(e.error())));
    } catch (const io::lzma_error& e) {
        return std::make_exception_ptr(std::ios_base::failure("lzma error: " + lzmaReason(e.error())));
    } catch (...) {
        return error;
    }
}

// The codec's sink as a device the library's filters can write to.
class SinkDevice {
  public:
    using char_type = char;
    using category = io::sink_tag;

    explicit SinkDevice(ByteSink& sink) : sink_(&sink) {}

    std::streamsize write(const char* data, std::streamsize n) {
        sink_->write(data, static_cast<std::size_t>(n));
        return n;
    }

  private:
    ByteSink* sink_;
};

// One of the library's output filters as a codec, its errors described.
template <typename Filter> class FilterCodec : public StreamCodec {
  public:
    explicit FilterCodec(Filter filter) : filter_(std::move(filter)) {}

    void update(const char* data, std::size_t n, ByteSink& out) override {
        SinkDevice device(out);
        try {
            io::write(filter_, device, data, static_cast<std::streamsize>(n));
        } catch (...) {
            std::rethrow_exception(describedFilterError(std::current_exception()));
        }
    }

    void finish(ByteSink& out) override {
        SinkDevice device(out);
        try {
            io::close(filter_, device, std::ios_base::out);
        } catch (...) {
            std::rethrow_exception(describedFilterError(std::current_exception()));
        }
    }

  private:
    Filter filter_;
};

class CopyCodec : public StreamCodec {
  public:
    void update(const char* data, std::size_t n, ByteSink& out) override { out.write(data, n); }
    void finish(ByteSink&) override {}
};

void checkZstd(std::size_t result) {
    if (ZSTD_isError(result)) {
        throw std::ios_base::failure(std::string("zstd error: ") + ZSTD_getErrorName(result));
    }
}

constexpr int kZstdJobSize = 2 * 1024 * 1024;

// A compression context with its output buffer, kept between files.
struct ZstdCompressionContext {
    ZstdCompressionContext() : context(ZSTD_createCCtx()), output(ZSTD_CStreamOutSize()) {
        if (context == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~ZstdCompressionContext() { ZSTD_freeCCtx(context); }
    ZstdCompressionContext(const ZstdCompressionContext&) = delete;
    ZstdCompressionContext& operator=(const ZstdCompressionContext&) = delete;

    ZSTD_CCtx* context;
    ByteBuffer output;
};

struct ZstdDecompressionContext {
    ZstdDecompressionContext() : context(ZSTD_createDCtx()), output(ZSTD_DStreamOutSize()) {
        if (context == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~ZstdDecompressionContext() { ZSTD_freeDCtx(context); }
    ZstdDecompressionContext(const ZstdDecompressionContext&) = delete;
    ZstdDecompressionContext& operator=(const ZstdDecompressionContext&) = delete;

    ZSTD_DCtx* context;
    ByteBuffer output;
};

ObjectPool<ZstdCompressionContext>& zstdCompressionContexts() {
    static ObjectPool<ZstdCompressionContext> pool([] { return std::make_unique<ZstdCompressionContext>(); });
    return pool;
}

ObjectPool<ZstdDecompressionContext>& zstdDecompressionContexts() {
    static ObjectPool<ZstdDecompressionContext> pool(
        [] { return std::make_unique<ZstdDecompressionContext>(); });
    return pool;
}

// One zstd frame. A context from the pool is reset, so nothing of the previous file carries over; the
// pledged size lets the library pick tables and a window for the file's size, and the frame records it.
class ZstdCompressor : public StreamCodec {
  public:
    ZstdCompressor(int level, std::optional<std::uint64_t> sourceSize, int workers)
        : lease_(zstdCompressionContexts().take()) {
        ZSTD_CCtx* context = lease_->context;
        checkZstd(ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters));
        checkZstd(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level));
        if (sourceSize) {
            checkZstd(ZSTD_CCtx_setPledgedSrcSize(context, *sourceSize));
        }
        // A library built without threads refuses workers; it then compresses on the calling thread. Jobs
        // of 2 MiB keep each worker's buffers small (by default they grow with the window, to 8 MiB and
        // more).
        if (workers > 0 && !ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_nbWorkers, workers))) {
            ZSTD_CCtx_setParameter(context, ZSTD_c_jobSize, kZstdJobSize);
        }
    }

    // Takes all the input and hands on all the output ready so far: with threads of its own, zstd finishes
    // parts of the frame in the background, which would pile up inside it if only one buffer were taken.
    void update(const char* data, std::size_t n, ByteSink& out) override {
        ZSTD_inBuffer in{data, n, 0};
        while (step(in, ZSTD_e_continue, out) || in.pos < in.size) {
        }
    }

    void finish(ByteSink& out) override {
        ZSTD_inBuffer none{nullptr, 0, 0};
        std::size_t left = 0;
        do {
            step(none, ZSTD_e_end, out, &left);
        } while (left != 0);
    }

  private:
    // One call of the library; true when it filled the output buffer (more may be waiting).
    bool step(ZSTD_inBuffer& in, ZSTD_EndDirective directive, ByteSink& sink, std::size_t* left = nullptr) {
        ByteBuffer& buffer = lease_->output;
        ZSTD_outBuffer out{buffer.data(), buffer.capacity(), 0};
        const std::size_t remaining = ZSTD_compressStream2(lease_->context, &out, &in, directive);
        checkZstd(remaining);
        if (out.pos != 0) {
            sink.write(buffer.data(), out.pos);
        }
        if (left != nullptr) {
            *left = remaining;
        }
        return out.pos == out.size;
    }

    ObjectPool<ZstdCompressionContext>::Lease lease_;
};

// The zstd decompressor of the library ignores input that ends inside a frame and passes the cut-off
// output as complete; this one raises an error for that case. Several frames one after the other decode
// as their concatenation.
class ZstdDecompressor : public StreamCodec {
  public:
    ZstdDecompressor() : lease_(zstdDecompressionContexts().take()) {
        checkZstd(ZSTD_DCtx_reset(lease_->context, ZSTD_reset_session_and_parameters));
    }

    void update(const char* data, std::size_t n, ByteSink& out) override {
        ZSTD_inBuffer in{data, n, 0};
        decode(in, out);
    }

    void finish(ByteSink& out) override {
        ZSTD_inBuffer none{nullptr, 0, 0};
        decode(none, out); // output the decoder still holds
        if (pending_ != 0) {
            throw std::ios_base::failure("zstd error: the compressed data ends inside a frame");
        }
    }

  private:
    void decode(ZSTD_inBuffer& in, ByteSink& sink) {
        ByteBuffer& buffer = lease_->output;
        for (;;) {
            ZSTD_outBuffer out{buffer.data(), buffer.capacity(), 0};
            const std::size_t consumed = in.pos;
            const std::size_t result = ZSTD_decompressStream(lease_->context, &out, &in);
            checkZstd(result);
            // Without progress the result is only a size hint for a next frame.
            if (in.pos != consumed || out.pos != 0) {
                pending_ = result;
            }
            if (out.pos != 0) {
                sink.write(buffer.data(), out.pos);
            }
            // A full output buffer may leave more decoded data inside the decoder.
            if (in.pos == in.size && out.pos < out.size) {
                return;
            }
        }
    }

    ObjectPool<ZstdDecompressionContext>::Lease lease_;
    std::size_t pending_ = 0; // 0 between frames, else the decoder waits for more of a frame
};

template <typename Filter> std::unique_ptr<StreamCodec> filterCodec(Filter filter) {
    return std::make_unique<FilterCodec<Filter>>(std::move(filter));
}

} // namespace

std::unique_ptr<StreamCodec> makeCompressor(CompressionId id, int level,
                                            std::optional<std::uint64_t> sourceSize, int zstdWorkers) {
    const auto buffer = static_cast<std::streamsize>(
        std::clamp(sourceSize.value_or(kLargestFilterBuffer), kSmallestFilterBuffer, kLargestFilterBuffer));
    switch (id) {
    case kCompressionGzip:
        return filterCodec(io::gzip_compressor(
            io::gzip_params(level, io::gzip::deflated, 15, 8, io::gzip::default_strategy, "", "", 0),
            buffer));
    case kCompressionBzip2:
        return filterCodec(io::bzip2_compressor(io::bzip2_params(level, 30), buffer));
    case kCompressionLzma:
        return filterCodec(
            io::lzma_compressor(io::lzma_params(static_cast<std::uint32_t>(level), 1), buffer));
    case kCompressionZstd:
        return std::make_unique<ZstdCompressor>(level, sourceSize, zstdWorkers);
    default:
        return std::make_unique<CopyCodec>();
    }
}

std::unique_ptr<StreamCodec> makeDecompressor(CompressionId id) {
    switch (id) {
    case kCompressionGzip:
        return filterCodec(io::gzip_decompressor(15, kDecompressorBuffer));
    case kCompressionBzip2:
        return filterCodec(io::bzip2_decompressor(false, kDecompressorBuffer));
    case kCompressionLzma:
        return filterCodec(io::lzma_decompressor(io::lzma_params(), kDecompressorBuffer));
    case kCompressionZstd:
        return std::make_unique<ZstdDecompressor>();
    default:
        return std::make_unique<CopyCodec>();
    }
}

} // namespace quillmarsh
