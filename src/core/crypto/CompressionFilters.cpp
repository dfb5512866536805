#include "crypto/CompressionFilters.h"

#include <boost/iostreams/close.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/lzma.hpp>
#include <boost/iostreams/filter/zstd.hpp>
#include <boost/iostreams/write.hpp>
#include <bzlib.h>
#include <lzma.h>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace quillmarsh {

namespace io = boost::iostreams;

namespace {

constexpr std::streamsize kFilterBuffer = 4 * 1024 * 1024;
// The chain hands each filter its input in pieces of this size.
constexpr std::streamsize kLinkBuffer = 64 * 1024;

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

// Passes everything to the wrapped filter and records any error it raises before letting it go on.
template <typename Filter> class Recording {
  public:
    using char_type = char;
    struct category : io::output_filter_tag, io::multichar_tag, io::closable_tag {};

    Recording(Filter filter, ChainErrors* errors) : filter_(std::move(filter)), errors_(errors) {}

    template <typename Sink> std::streamsize write(Sink& sink, const char* data, std::streamsize n) {
        try {
            return io::write(filter_, sink, data, n);
        } catch (...) {
            auto error = describedFilterError(std::current_exception());
            errors_->record(error);
            std::rethrow_exception(error);
        }
    }

    template <typename Sink> void close(Sink& sink) {
        try {
            io::close(filter_, sink, std::ios_base::out);
        } catch (...) {
            auto error = describedFilterError(std::current_exception());
            errors_->record(error);
            std::rethrow_exception(error);
        }
    }

  private:
    Filter filter_;
    ChainErrors* errors_;
};

// The zstd decompressor of the library ignores input that ends inside a frame and passes the cut-off
// output as complete; this one decodes the same way and raises an error for that case.
class ZstdDecompressor {
  public:
    using char_type = char;
    struct category : io::output_filter_tag, io::multichar_tag, io::closable_tag {};

    explicit ZstdDecompressor(std::size_t bufferSize) : state_(std::make_shared<State>(bufferSize)) {}

    template <typename Sink> std::streamsize write(Sink& sink, const char* data, std::streamsize n) {
        ZSTD_inBuffer in{data, static_cast<std::size_t>(n), 0};
        decode(sink, in);
        return n;
    }

    template <typename Sink> void close(Sink& sink) {
        ZSTD_inBuffer none{nullptr, 0, 0};
        decode(sink, none); // output the decoder still holds
        std::size_t pending = state_->pending;
        state_->pending = 0;
        ZSTD_DCtx_reset(state_->stream.get(), ZSTD_reset_session_only);
        if (pending != 0) {
            throw std::ios_base::failure("zstd error: the compressed data ends inside a frame");
        }
    }

  private:
    struct StreamFree {
        void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
    };
    struct State {
        explicit State(std::size_t bufferSize) : stream(ZSTD_createDStream()), output(bufferSize) {
            if (!stream) {
                throw std::bad_alloc();
            }
        }
        std::unique_ptr<ZSTD_DStream, StreamFree> stream;
        std::vector<char> output;
        std::size_t pending = 0; // 0 between frames, else the decoder waits for more of a frame
    };

    template <typename Sink> void decode(Sink& sink, ZSTD_inBuffer& in) {
        for (;;) {
            ZSTD_outBuffer out{state_->output.data(), state_->output.size(), 0};
            std::size_t consumed = in.pos;
            std::size_t result = ZSTD_decompressStream(state_->stream.get(), &out, &in);
            if (ZSTD_isError(result)) {
                throw std::ios_base::failure(std::string("zstd error: ") + ZSTD_getErrorName(result));
            }
            // Without progress the result is only a size hint for a next frame.
            if (in.pos != consumed || out.pos != 0) {
                state_->pending = result;
            }
            auto produced = static_cast<std::streamsize>(out.pos);
            if (produced > 0 && io::write(sink, state_->output.data(), produced) != produced) {
                throw std::ios_base::failure("zstd error: the output refused data");
            }
            // A full output buffer may leave more decoded data inside the decoder.
            if (in.pos == in.size && out.pos < out.size) {
                return;
            }
        }
    }

    std::shared_ptr<State> state_;
};

template <typename Filter> void pushFilter(OutputChain& chain, Filter filter, ChainErrors* errors) {
    if (errors != nullptr) {
        chain.push(Recording<Filter>(std::move(filter), errors), kLinkBuffer);
    } else {
        chain.push(std::move(filter), kLinkBuffer);
    }
}

} // namespace

void pushCompressor(OutputChain& chain, CompressionId id, int level, ChainErrors* errors) {
    switch (id) {
    case kCompressionGzip:
        pushFilter(chain,
                   io::gzip_compressor(io::gzip_params(level, io::gzip::deflated, 15, 8,
                                                       io::gzip::default_strategy, "", "", 0),
                                       kFilterBuffer),
                   errors);
        break;
    case kCompressionBzip2:
        pushFilter(chain, io::bzip2_compressor(io::bzip2_params(level, 30), kFilterBuffer), errors);
        break;
    case kCompressionLzma:
        pushFilter(chain,
                   io::lzma_compressor(io::lzma_params(static_cast<std::uint32_t>(level), 1), kFilterBuffer),
                   errors);
        break;
    case kCompressionZstd:
        pushFilter(chain,
                   io::zstd_compressor(io::zstd_params(static_cast<std::uint32_t>(level)), kFilterBuffer),
                   errors);
        break;
    default:
        break;
    }
}

void pushDecompressor(OutputChain& chain, CompressionId id, ChainErrors* errors) {
    switch (id) {
    case kCompressionGzip:
        pushFilter(chain, io::gzip_decompressor(15), errors);
        break;
    case kCompressionBzip2:
        pushFilter(chain, io::bzip2_decompressor(false, kFilterBuffer), errors);
        break;
    case kCompressionLzma:
        pushFilter(chain, io::lzma_decompressor(io::lzma_params(), kFilterBuffer), errors);
        break;
    case kCompressionZstd:
        pushFilter(chain, ZstdDecompressor(kFilterBuffer), errors);
        break;
    default:
        break;
    }
}

} // namespace quillmarsh
