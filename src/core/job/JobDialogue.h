#pragma once

#include "job/FileOutcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmarsh {

// What a running job asks of the person in front of it, apart from progress (ProgressSink).
// The GUI answers with message boxes, a busy notice and a progress dialog; the command-line tool with
// text on its terminal. All calls come from the thread that runs the job.
class JobDialogue {
  public:
    virtual ~JobDialogue() = default;

    // The job starts (before the password check) and has ended (after the log was written).
    virtual void beginJob() {}
    virtual void endJob() {}

    // A refusal before anything was touched: bad passwords ("ERROR MESSAGE"), a search pattern that
    // does not compile ("ERROR"). The job ends after it.
    virtual void showError(const std::string& caption, const std::string& text) = 0;

    // Files are being discovered; the notice goes away when the progress display opens.
    virtual void showBusy() = 0;

    // The progress display for title ("Start job: N files, B bytes") whose lines start with caption
    // ("Applying Encryption (" ...); files and bytes are the job's totals. Opening it clears any earlier
    // stop request.
    virtual void openProgress(const std::string& title, const std::string& caption, std::uint64_t files,
                              std::uint64_t bytes) = 0;
    // The work is over: bring the display to its end and close it.
    virtual void closeProgress() = 0;

    // The "REPORT SUMMARY": text starts with "OPERATION COMPLETED!" or "USER BREAK!".
    virtual void showReport(const std::string& text, bool userBreak) = 0;
    // The same with how each file ended (in path order), for a front end that shows more than the text
    // (the window offers a digest job's digests beside it). By default the text alone.
    virtual void showJobReport(const std::string& text, bool userBreak,
                               const std::vector<FileOutcome>& outcomes) {
        (void)outcomes;
        showReport(text, userBreak);
    }

    // The job had errors and the settings ask for the log to be shown.
    virtual void openLog(const std::string& logPath, const std::string& readerPath) = 0;
};

} // namespace quillmarsh
