#pragma once

#include "common/SingleFile.h"
#include "job/DestinationConflicts.h"
#include "platform/FileStatus.h"
#include "settings/Parameters.h"

#include <filesystem>
#include <memory>

namespace quillmarsh {

// REDUCE runs in three passes over the files so that results are safely on disk before any source is
// disposed of: prepare (join, check, name), then place (move into place), then release (dispose of the
// source and the blocks). Between prepare and place the job settles every destination against the files
// of the job and what the file system holds (settleDestination); it flushes the file systems between the
// passes. A result in place is never removed because its source looks changed, and a step that destroys a
// file first proves that it is the file the job recorded.
struct ReduceItem {
    SingleFile* file = nullptr;
    bool decrypting = false;
    std::unique_ptr<SingleFile> result; // the finished result, until it is moved into place
    std::filesystem::path destination;
    bool replacesSource = false;   // the destination is the source's own name
    bool replacesExisting = false; // the destination holds the result's content already, and is replaced
    FileSnapshot existing;         // that file, as it was compared
    bool disposeSource = false;    // the source goes once its result is in place and on disk
    bool keepOriginal = false;     // a result over its source keeps the source under its other name
    bool placed = false;
    // A result that takes its source's own path: the source's other name in its folder (originalName),
    // until the result is in place and on disk. Mostly a second link, so that the path holds the source
    // or the result at every instant; where links are impossible, the source renamed.
    std::filesystem::path setAside;
    bool asideIsLink = false;
};

void reducePrepare(ReduceItem& item, const Parameters& settings);
void reducePlace(ReduceItem& item, const Parameters& settings);
void reduceRelease(ReduceItem& item, const Parameters& settings);

// Applies what the job decided for a prepared result's destination. A destination that is another
// file's source, another name of the file itself, or the destination of a file that claimed it first is
// not placed: the result and the blocks are removed, the source stays, and the file gets "Unable to
// reduce: ..." naming the other file (Error and Debug, 517). A destination that a different file has
// already becomes the first free other name, with a Warning naming both.
void settleDestination(ReduceItem& item, const DestinationDecision& decision, const Parameters& settings);

// The prepared results could not be made durable before placing: the result and the blocks go, the
// source stays. Call inside the catch block of the flush.
void failUnplaced(ReduceItem& item, const Parameters& settings);

// The results were placed but could not be made durable: a source set aside takes its path back (the
// result it replaced is dropped), any other source is kept and the result is named. Call inside the
// catch block of the flush.
void failUnflushed(ReduceItem& item);

} // namespace quillmarsh
