#pragma once

#include "common/ProgressSink.h"
#include "job/JobDialogue.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quillmarsh::test {

// A job's front end that records what the job asked of it, in order. It can ask the job to stop after a
// number of progress reports, and run a callback on every report (from whichever thread reports).
class RecordingFrontEnd : public ProgressSink, public JobDialogue {
  public:
    void report(double units, const std::filesystem::path&) override {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(mutex);
            progress += units < 0 ? 0 : units;
            ++reports;
            if (stopAfterReports > 0 && reports >= stopAfterReports) {
                stop = true;
            }
            callback = onReport;
        }
        if (callback) {
            callback();
        }
    }
    void yield() override {}
    bool stopRequested() const override { return stop; }

    void showError(const std::string& caption, const std::string& text) override {
        calls.push_back("error " + caption + ": " + text);
    }
    void showBusy() override { calls.push_back("busy"); }
    void openProgress(const std::string& title, const std::string& caption, std::uint64_t,
                      std::uint64_t) override {
        calls.push_back("open " + title + " | " + caption);
    }
    void closeProgress() override { calls.push_back("close"); }
    void showReport(const std::string& text, bool userBreak) override {
        calls.push_back(std::string(userBreak ? "break " : "report ") + text.substr(0, text.find('\n')));
        reportText = text;
    }
    void openLog(const std::string&, const std::string&) override { calls.push_back("open log"); }

    std::vector<std::string> calls;
    std::string reportText;
    double progress = 0;
    std::size_t reports = 0;
    std::size_t stopAfterReports = 0;
    std::function<void()> onReport;
    std::atomic<bool> stop{false};

  private:
    std::mutex mutex;
};

} // namespace quillmarsh::test
