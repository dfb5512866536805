#include "crypto/CompressionStage.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "platform/BufferedFileStream.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"
#include "settings/Parameters.h"

#include <boost/iostreams/categories.hpp>
#include <cerrno>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <vector>

namespace quillmarsh {

namespace io = boost::iostreams;

namespace {

constexpr std::size_t kTransferStep = 4 * 1024 * 1024;
// The chain hands the file its data in pieces of this size.
constexpr std::streamsize kLinkBuffer = 64 * 1024;

// The end of the chain: writes into the destination file and throws as soon as the file refuses data,
// recording the error, since a stream buffer would swallow it while the chain is flushed.
class CheckedFileSink {
  public:
    using char_type = char;
    using category = io::sink_tag;

    CheckedFileSink(std::ostream& file, const std::filesystem::path& path, ChainErrors& errors)
        : file_(&file), path_(&path), errors_(&errors) {}

    std::streamsize write(const char* data, std::streamsize n) {
        if (errors_->any()) {
            throw std::ios_base::failure("output abandoned after an error");
        }
        errno = 0;
        if (!file_->write(data, n)) {
            auto error = std::make_exception_ptr(systemError("write", *path_, errno != 0 ? errno : EIO));
            errors_->record(error);
            std::rethrow_exception(error);
        }
        return n;
    }

  private:
    std::ostream* file_;
    const std::filesystem::path* path_;
    ChainErrors* errors_;
};

std::wstring compressionName(CompressionId id) {
    return widen(CompressionCatalogue().compressions.nameOf(id));
}

} // namespace

CompressionCore::CompressionCore(std::filesystem::path displayPath, ProgressSink* target, double factor)
    : displayPath_(std::move(displayPath)), target_(target), factor_(factor) {}

std::uint64_t CompressionCore::run(const std::filesystem::path& source,
                                   const std::filesystem::path& destination,
                                   std::optional<std::uint64_t> length) {
    BufferedInputFile inputFile(source);
    std::ifstream& input = inputFile.stream();
    // A read error must not pass for the end of the file.
    input.exceptions(std::ios::badbit);
    BufferedOutputFile outputFile(destination, std::ios::trunc);
    std::ostream& output = outputFile.stream();

    try {
        chain_.push(CheckedFileSink(output, destination, errors_), kLinkBuffer);
        std::ostream chainStream(&chain_);
        // An error raised inside the chain while writing reaches us as itself.
        chainStream.exceptions(std::ios::badbit);

        postProgress(target_, 0.0, displayPath_);
        std::vector<char> transfer(kTransferStep);
        std::uint64_t remaining = length.value_or(std::numeric_limits<std::uint64_t>::max());
        while (remaining > 0) {
            const auto wanted =
                static_cast<std::streamsize>(std::min<std::uint64_t>(transfer.size(), remaining));
            input.read(transfer.data(), wanted);
            const std::streamsize got = input.gcount();
            chainStream.write(transfer.data(), got);
            remaining -= static_cast<std::uint64_t>(got);
            if (got < wanted) {
                if (length) {
                    throw std::runtime_error("Unexpected end of file " + source.string());
                }
                postProgress(target_, static_cast<double>(got) * factor_, displayPath_);
                break;
            }
            progressStep(target_, factor_, static_cast<std::uint64_t>(got), displayPath_);
        }
        // Closing the chain lets the filters write their trailers; errors raised while doing so may only
        // have been recorded.
        chain_.pop();
    } catch (...) {
        // Dropping the chain closes it once more; the sink refuses everything once an error is recorded,
        // so nothing more reaches the file. Report the first error raised inside the chain rather than
        // the bad state or the follow-up errors it left behind; else the error that got us here.
        errors_.record(std::current_exception());
        try {
            chain_.reset();
        } catch (...) {
        }
        errors_.rethrowFirst();
        throw;
    }
    errors_.rethrowFirst();

    outputFile.close();
    return std::filesystem::file_size(destination);
}

Compression::Compression(CompressionId id, int level, std::filesystem::path displayPath, ProgressSink* target,
                         double factor)
    : CompressionCore(std::move(displayPath), target, factor) {
    pushCompressor(chain_, id, level, &errors_);
}

Decompression::Decompression(CompressionId id, std::filesystem::path displayPath, ProgressSink* target,
                             double factor)
    : CompressionCore(std::move(displayPath), target, factor) {
    pushDecompressor(chain_, id, &errors_);
}

bool skipCompression(const SingleFile& dropped, const Parameters& settings) {
    std::wstring text = pathText(dropped.path);
    std::size_t cut = text.find_last_of(L"/\\");
    std::wstring name = cut == std::wstring::npos ? text : text.substr(cut + 1);
    try {
        auto flags = std::regex::extended;
        if (!settings.caseSensitiveSearchingCompressionMode) {
            flags |= std::regex::icase;
        }
        std::wregex expression(settings.encryptWithoutCompressionList, flags);
        return std::regex_match(name, expression);
    } catch (const std::exception&) {
        // An expression that cannot be built or matched never fails a job: the file is stored as it is.
        return true;
    }
}

std::uint64_t compressFile(SingleFile& destination, const SingleFile& source, CompressionId id, int level) {
    try {
        Compression stage(id, level, destination.displayPath(), destination.progressTarget,
                          destination.progressFactor);
        // The source is read as it was recorded, so its digest and its payload cover the same bytes.
        std::uint64_t size = stage.run(source.path, destination.path, source.size);
        destination.compressionId = id;
        destination.size = size;
        destination.addMessage(MessageKind::Info,
                               L"Compressed (" + compressionName(id) + L") to " + pathText(destination.path));
        return size;
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::Compression,
                             L"Unable to compress " + pathText(destination.path));
        throw;
    }
}

std::uint64_t decompressFile(SingleFile& destination, const std::filesystem::path& source, CompressionId id) {
    try {
        Decompression stage(id, destination.displayPath(), destination.progressTarget,
                            destination.progressFactor);
        std::uint64_t size = stage.run(source, destination.path);
        destination.size = size;
        destination.addMessage(MessageKind::Info, L"Decompressed (" + compressionName(id) + L") to " +
                                                      pathText(destination.path));
        return size;
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::Decompression,
                             L"Unable to decompress " + pathText(destination.path));
        throw;
    }
}

std::uint64_t decompressFile(SingleFile& destination, const SingleFile& source, CompressionId id) {
    return decompressFile(destination, source.path, id);
}

} // namespace quillmarsh
