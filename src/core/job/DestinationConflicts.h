#pragma once

#include "platform/FileStatus.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace quillmarsh {

// Where one file of a job wants to put its result.
struct DestinationClaim {
    std::filesystem::path source;
    std::filesystem::path destination;
};

// What becomes of one claim.
struct DestinationDecision {
    enum class Kind {
        Free,        // nothing has the name (or a folder, which the move then fails on): the result takes it
        OwnSource,   // the source's own name: the result takes its place
        SameContent, // a file that is no part of the job and holds the result's content: it is replaced
        OtherName,   // a different file has the name: the result takes the first free other name
        Refused,     // the name belongs to another file of the job: the result is not placed
    };
    // Who holds a refused name.
    enum class Holder {
        Source,       // another file of the job, by its name or by its identity
        Result,       // a file of the job that claimed the name first
        SourceItself, // the file itself, under another name (a hard link, or a name spelt another way)
    };
    Kind kind = Kind::Free;
    std::filesystem::path destination; // where the result goes
    Holder holder = Holder::Source;
    std::filesystem::path other; // Refused: the file that holds the name
    FileSnapshot existing;       // SameContent: the file to replace, as it was before it was compared
};

// Settles every claim's destination against the job's sources, the other claims and the file system.
// Files are compared by identity, never by the spelling of their paths: an existing destination by its
// device and inode (links followed), a name by its folder's identity and the name in it. So a folder
// named through a link, a path with "..", and a second hard link all meet the file they lead to.
//
// Claims are judged in the order of their source paths, so the outcome does not depend on which file
// finished first. A destination that is a source of the job (by name or by identity), or that a claim
// judged earlier holds, is refused; the source's own name is the result's to take. A destination a file
// that is no part of the job has already is replaced only when sameContent(claim, path) says that regular
// file holds the result's content; otherwise the result takes the first free name "NAME (2).EXT",
// "NAME (3).EXT", ... that no file and no other claim has.
std::vector<DestinationDecision> settleDestinations(
    const std::vector<std::filesystem::path>& jobSources, const std::vector<DestinationClaim>& claims,
    const std::function<bool(std::size_t claim, const std::filesystem::path& existing)>& sameContent);

} // namespace quillmarsh
