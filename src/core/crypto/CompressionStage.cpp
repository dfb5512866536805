#include "crypto/CompressionStage.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CompressionCodecs.h"
#include "platform/BufferedFileStream.h"
#include "platform/ByteBuffer.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"
#include "settings/Parameters.h"
#include "settings/SettingPatterns.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quillmarsh {

namespace {

constexpr std::uint64_t kTransferStep = 4 * 1024 * 1024;

// Writes what the codec produces into the destination file, throwing as soon as the file refuses data.
class CheckedFileSink : public ByteSink {
  public:
    CheckedFileSink(std::ostream& file, const std::filesystem::path& path) : file_(&file), path_(&path) {}

    void write(const char* data, std::size_t n) override {
        errno = 0;
        if (!file_->write(data, static_cast<std::streamsize>(n))) {
            throw systemError("write", *path_, errno != 0 ? errno : EIO);
        }
    }

  private:
    std::ostream* file_;
    const std::filesystem::path* path_;
};

std::wstring compressionName(CompressionId id) {
    return widen(CompressionCatalogue().compressions.nameOf(id));
}

// Streams source through the codec into the destination's file (created or truncated) in 4 MiB steps,
// with a progress report and a stop test after each; returns the destination's size. With a length,
// exactly that many bytes are read (a source that ends sooner fails); without, the whole file.
std::uint64_t runCodec(StreamCodec& codec, FileHandle input, const std::filesystem::path& source,
                       const SingleFile& destination, std::optional<std::uint64_t> length) {
    BufferedOutputFile outputFile(destination.path, std::ios::trunc);
    CheckedFileSink sink(outputFile.stream(), destination.path);
    ProgressSink* target = destination.progressTarget;
    const std::filesystem::path display = destination.displayPath();

    postProgress(target, 0.0, display);
    ByteBuffer transfer(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(length.value_or(kTransferStep), 1, kTransferStep)));
    std::uint64_t remaining = length.value_or(std::numeric_limits<std::uint64_t>::max());
    while (remaining > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(transfer.capacity(), remaining));
        const std::size_t got = input.read(transfer.data(), wanted);
        codec.update(transfer.data(), got, sink);
        remaining -= got;
        if (got < wanted) {
            if (length) {
                throw std::runtime_error("Unexpected end of file " + source.string());
            }
            postProgress(target, static_cast<double>(got) * destination.progressFactor, display);
            break;
        }
        progressStep(target, destination.progressFactor, got, display);
    }
    codec.finish(sink);
    outputFile.close();
    return std::filesystem::file_size(destination.path);
}

} // namespace

bool skipCompression(const SingleFile& dropped, const Parameters& settings) {
    std::wstring text = pathText(dropped.path);
    std::size_t cut = text.find_last_of(L"/\\");
    std::wstring name = cut == std::wstring::npos ? text : text.substr(cut + 1);
    // Each worker compiles the pattern once per job's settings, not once per file.
    struct CompiledPattern {
        std::wstring text;
        bool caseSensitive = false;
        std::optional<FileNamePattern> pattern;
    };
    thread_local CompiledPattern compiled;
    try {
        if (!compiled.pattern || compiled.text != settings.encryptWithoutCompressionList ||
            compiled.caseSensitive != settings.caseSensitiveSearchingCompressionMode) {
            compiled.pattern.reset();
            compiled.pattern.emplace(noCompressionPattern(settings));
            compiled.text = settings.encryptWithoutCompressionList;
            compiled.caseSensitive = settings.caseSensitiveSearchingCompressionMode;
        }
        return compiled.pattern->matchesWhole(name);
    } catch (const std::exception&) {
        // An expression that cannot be built or matched never fails a file: it is stored as it is. (A job
        // checks the pattern before it starts, so only a name the engine gives up on comes here.)
        return true;
    }
}

std::uint64_t compressFile(SingleFile& destination, const SingleFile& source, CompressionId id, int level) {
    try {
        // The source is read as it was recorded, so its digest and its payload cover the same bytes.
        auto codec = makeCompressor(id, level, source.size);
        // Opened without waiting: a pipe put in the file's place fails it at once.
        std::uint64_t size =
            runCodec(*codec, openRegularFile(source.path), source.path, destination, source.size);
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
        auto codec = makeDecompressor(id);
        std::uint64_t size =
            runCodec(*codec, FileHandle(source, O_RDONLY), source, destination, std::nullopt);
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
