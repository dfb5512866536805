#pragma once

#include "common/JobKeys.h"
#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <cstdint>

namespace quillmarsh {

// The per-file operations of a job's phases. Each catches its own failures and records them as messages
// of the file or block; none lets an exception out.

// HEADER: reads the header at the start of the file with the key; returns its HeaderVersion.
std::uint8_t identify(SingleFile& file, int cipherId, int modeId, const CryptoPP::SecByteBlock& key);

struct JobSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t units = 0;
};

// SIZING: files, bytes and progress units of the job in the given mode.
JobSize sizeJob(const FileList& files, const Parameters& settings, int mode);

// CORE.
void encryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings);
void decryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings);
void digestJobFile(SingleFile& file, const Parameters& settings);

// REDUCE runs in three passes over the files so that results are safely on disk before any source is
// disposed of: prepare (join, check, name), then place (move into place), then release (dispose of the
// source and the blocks). Between prepare and place the job refuses destinations that another file of
// the job holds (refuseDestination); it flushes the file systems between the passes.
struct ReduceItem {
    SingleFile* file = nullptr;
    bool decrypting = false;
    std::unique_ptr<SingleFile> result; // the finished result, until it is moved into place
    std::filesystem::path destination;
    bool replacesSource = false; // the destination is the source's own path
    bool disposeSource = false;
    bool placed = false;
    // A result that takes its source's own path: the source waits under this generated name in its own
    // folder until the result is in place and on disk, and is put back when anything fails before.
    std::filesystem::path setAside;
    FileSnapshot setAsideSnapshot;
};

void reducePrepare(ReduceItem& item, const Parameters& settings);
void reducePlace(ReduceItem& item, const Parameters& settings);
void reduceRelease(ReduceItem& item, const Parameters& settings);

// A prepared result whose destination is another file's source, or the destination of a file that
// claimed it first, is not placed: the result and the blocks are removed, the source stays, and the file
// gets "Unable to reduce: ..." naming the other file (Error and Debug, 517).
void refuseDestination(ReduceItem& item, const Parameters& settings, const std::filesystem::path& other,
                       bool otherIsSource);

// Failure handling of REDUCE; call inside a catch block, since the error's text is recorded. Before the
// result is in place it is removed with the blocks (the source is untouched, or put back where it was
// set aside); after, it is kept and named, since it may be the only copy of the data.
void failReduce(ReduceItem& item, const Parameters& settings, bool userBreak);
void failAfterPlacing(ReduceItem& item, bool userBreak);

// The results were placed but could not be made durable: a source set aside takes its path back (the
// result it replaced is dropped), any other source is kept and the result is named. Call inside the
// catch block of the flush.
void failUnflushed(ReduceItem& item);

} // namespace quillmarsh
