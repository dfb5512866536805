#include "crypto/BlockFinder.h"

#include "common/SingleFile.h"
#include "crypto/HeaderCodec.h"

#include <filesystem>
#include <stdexcept>

namespace quillmarsh {

std::vector<BlockExtent> findBlocks(SingleFile& file, CipherId cipher, ModeId mode,
                                    const CryptoPP::SecByteBlock& key) {
    const std::uint64_t fileSize = file.size; // as recorded when the job found the file
    std::vector<BlockExtent> blocks;
    std::uint64_t position = 0;
    while (position < fileSize) {
        BlockExtent block;
        HeaderVersion version = readHeaderWithMessages(file, position, cipher, mode, key, block.header);
        if (version == kVersionNotRecognised) {
            throw std::runtime_error("NOT QUILLMARSH FILE");
        }
        if (version == kVersionUnmanaged) {
            throw std::runtime_error("UNMANAGED VERSION");
        }
        const std::uint64_t remaining = fileSize - position;
        const std::uint64_t payload = block.header.payloadSize();
        const std::uint64_t headerSize = block.header.headerSize();
        // Compared step by step so that a huge stored size cannot wrap around.
        if (payload > remaining || headerSize > remaining ||
            bodyLength(mode, payload) > remaining - headerSize) {
            throw std::runtime_error("TRUNCATED QUILLMARSH FILE");
        }
        block.number = blocks.size() + 1;
        block.offset = position;
        block.length = headerSize + bodyLength(mode, payload);
        position += block.length;
        blocks.push_back(block);
    }
    return blocks;
}

std::optional<std::string> blockSequenceProblem(const std::vector<BlockExtent>& blocks) {
    if (blocks.empty()) {
        return "no block found";
    }
    const std::size_t count = blocks.size();
    const EncryptedFileHeader& first = blocks.front().header;
    for (std::size_t i = 0; i < count; ++i) {
        const EncryptedFileHeader& header = blocks[i].header;
        const std::string which = "block " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (header.blockNumber() != i + 1 || header.blockCount() != count) {
            return which + " says it is block " + std::to_string(header.blockNumber()) + " of " +
                   std::to_string(header.blockCount());
        }
        if (header.name() != first.name() || header.originalSize() != first.originalSize() ||
            header.creationTime() != first.creationTime() ||
            header.lastWriteTime() != first.lastWriteTime()) {
            return which + " belongs to another file: its stored name, size or times differ from block 1's";
        }
    }
    return std::nullopt;
}

} // namespace quillmarsh
