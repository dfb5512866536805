#pragma once

#include "common/ProgressSink.h"
#include "job/JobDialogue.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

namespace quillmarsh::cli {

// The job's front end on a terminal: a progress bar on standard error (when it is a terminal and not
// quieted), refusals on standard error, and a stop signal (Ctrl-C, SIGTERM; see StopSignals.h) as the
// cancel button. The report summary is left to the session, which prints it after naming the files.
class TerminalFrontEnd : public ProgressSink, public JobDialogue {
  public:
    TerminalFrontEnd(std::ostream& err, bool showProgress);

    void report(double units, const std::filesystem::path& displayPath) override;
    void yield() override {}
    bool stopRequested() const override;

    void showError(const std::string& caption, const std::string& text) override;
    void showBusy() override;
    void openProgress(const std::string& title, const std::string& caption, std::uint64_t files,
                      std::uint64_t bytes) override;
    void closeProgress() override;
    void showReport(const std::string&, bool) override {}
    void openLog(const std::string&, const std::string&) override {}

  private:
    void drawLocked(bool force);

    std::ostream& err;
    const bool showProgress;
    std::mutex mutex;
    double progressDone = 0.0;
    std::uint64_t totalBytes = 0;
    std::string currentPath;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
    bool barVisible = false;
    bool stopNoticeShown = false;
};

} // namespace quillmarsh::cli
