#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace quillmarsh {

// Where one file of a job wants to put its result.
struct DestinationClaim {
    std::filesystem::path source;
    std::filesystem::path destination;
};

// A claim that must not be placed: its destination is the source of another file of the job
// (otherIsSource), or the destination of a file that claimed it first.
struct DestinationConflict {
    std::size_t claim = 0; // index into the claims
    std::filesystem::path other;
    bool otherIsSource = false;
};

// Compares every destination with every source of the job and with every other destination. Claims are
// judged in the order of their source paths, so the outcome does not depend on which file finished
// first: the first claim on a destination keeps it. A destination equal to its own source is allowed
// (the result then replaces its source), unless another claim holds it already. Paths are compared
// as absolute paths with "." and ".." resolved lexically.
std::vector<DestinationConflict>
findDestinationConflicts(const std::vector<std::filesystem::path>& jobSources,
                         const std::vector<DestinationClaim>& claims);

} // namespace quillmarsh
