#pragma once

#include "common/ProgressSink.h"
#include "job/FileOutcome.h"
#include "job/JobDialogue.h"
#include "settings/Parameters.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmarsh {

// How a job ended, for the front end (the report text is already shown through the dialogue).
struct JobSummary {
    bool refused = false; // refused before anything was touched (passwords, search pattern, path kinds)
    // Stopped by the user, and the stop cost something (a file broken off or never reached). A stop that
    // finds every file done is no break.
    bool userBreak = false;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t processed = 0;
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    std::uint64_t breaks = 0;
    double elapsedSeconds = 0.0;
    std::string summaryLines; // "Processed ...\nWith ...\nTime elapsed ...\n"
    std::string reportText;   // the whole "REPORT SUMMARY" text
    bool logLost = false;     // logging was on, but the log could not be written
    // Not empty when the job itself failed (an unexpected error ended it early): the error's text. It
    // counts as one error and the report says it.
    std::string failure;
    // How each file found ended, in path order.
    std::vector<FileOutcome> outcomes;
};

// What a job does with the files it finds: what the mode in the settings says, or a verification, which
// finds files as decryption does and checks every one end to end without writing a byte to the disk (no
// temporary, no result, no file or time changed). Verification is chosen by the front end for one job; it
// is not one of the settings' modes.
enum class JobKind { AsModeSays, Verification };

// Runs one job over dropped paths: checks the passwords, derives the keys, finds the files, identifies,
// sizes, maps, transforms, joins and places them, cleans up, reports and logs. Everything it needs of a
// window goes through the progress sink and the dialogue; the log goes to the activity-log sink that the
// front end attached. Relative dropped paths are taken from the current folder and made absolute first.
class JobRunner {
  public:
    JobRunner(const Parameters& settings, ProgressSink& progress, JobDialogue& dialogue,
              JobKind kind = JobKind::AsModeSays);

    JobSummary run(const std::vector<std::filesystem::path>& dropped);

  private:
    const Parameters& settings;
    ProgressSink& progress;
    JobDialogue& dialogue;
    JobKind kind;
};

// The three summary lines of a report, as the report box and the log show them.
std::string composeSummaryLines(std::uint64_t processed, std::uint64_t bytes, std::uint64_t errors,
                                std::uint64_t warnings, std::uint64_t breaks, double elapsedSeconds);

} // namespace quillmarsh
