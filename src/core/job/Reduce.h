#pragma once

#include "common/SingleFile.h"
#include "platform/FileStatus.h"
#include "settings/Parameters.h"

#include <filesystem>
#include <memory>

namespace quillmarsh {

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

// The prepared results could not be made durable before placing: the result and the blocks go, the
// source stays. Call inside the catch block of the flush.
void failUnplaced(ReduceItem& item, const Parameters& settings);

// The results were placed but could not be made durable: a source set aside takes its path back (the
// result it replaced is dropped), any other source is kept and the result is named. Call inside the
// catch block of the flush.
void failUnflushed(ReduceItem& item);

} // namespace quillmarsh
