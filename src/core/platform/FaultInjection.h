#pragma once

#include <filesystem>
#include <functional>

namespace quillmarsh {

// The file-system steps whose failure the engine must survive without losing data.
enum class FileStep {
    Rename, // a file put in place, set aside or put back; the path is where it goes
    Remove, // a file deleted; the path is the file
    Flush,  // results made durable; the path is a folder or file on the file system flushed
    Copy,   // a result copied to another file system; the path is the copy's destination
    Write,  // data written to a file opened by the engine (the activity log among them)
    Link,   // a second name given to a file, or a name to an unnamed one; the path is the new name
};

// A test seam in the manner of a fault-injecting environment: when a hook is set, it is called before
// each step and may throw to make that step fail as the system would. Tests only; without a hook the
// steps run unobserved. Setting the hook is not synchronised with running jobs.
using FileStepHook = std::function<void(FileStep step, const std::filesystem::path& path)>;
void setFileStepHook(FileStepHook hook);

// Calls the hook, when one is set.
void beforeFileStep(FileStep step, const std::filesystem::path& path);

} // namespace quillmarsh
