#pragma once

#include "common/SingleFile.h"

namespace quillmarsh {

// At a file's turn: whether the file at its path is still the one the job found there (a regular file
// with the same device and inode). A file removed since, replaced by another file, or turned into
// something else (a folder, a pipe) fails alone: "File changed while it was processed: ..." (Error and
// Debug, 518) names what happened, and nothing of it is touched. A file whose status cannot be read for
// another reason passes here and fails where it is opened, with that reason.
bool confirmAsFound(SingleFile& file);

} // namespace quillmarsh
