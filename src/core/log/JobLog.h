#pragma once

#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <string>
#include <vector>

namespace quillmarsh {

// What the job runner hands to the log once a job has ended.
struct JobLogRequest {
    int verbosityLevel = 2;         // 0 "na" .. 4 "full"
    int mode = kModeEncryption;     // aes.mainModality
    bool multithreading = false;    // aes.useMultithreading
    bool blockPartitioning = false; // aes.useCHUNKing
    // The report's lines: "Processed ...\n", "With ...\n", "Time elapsed ...\n".
    std::string summaryLines;
    bool verification = false; // a verify job (run as decryption, writing nothing)
};

// The lines one file contributes at a verbosity level: its first message, then (levels 3 and 4) the
// messages of its blocks that were worked on, then its remaining messages; each filtered by the level.
// Every line names the file's own path. The file's processing state is not looked at here.
std::vector<std::string> composeFileLines(const SingleFile& file, int verbosityLevel);

// The execution summary record: header, the report's lines, the mode line, the two switch lines and
// the closing hyphens.
std::string composeExecutionSummary(const JobLogRequest& request);

// Writes the lines of every file that was worked on (state not 0), in the order of the list, then the
// execution summary. Returns false when the log could not be written; the job is not affected.
bool writeJobLog(const FileList& files, const JobLogRequest& request);

} // namespace quillmarsh
