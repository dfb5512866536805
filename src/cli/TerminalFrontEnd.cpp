#include "TerminalFrontEnd.h"

#include "StopSignals.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace quillmarsh::cli {

namespace {

constexpr std::size_t kBarWidth = 24;
constexpr std::size_t kPathWidth = 40;

std::string humanBytes(double bytes) {
    static const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024.0 && unit < 4) {
        bytes /= 1024.0;
        ++unit;
    }
    std::ostringstream text;
    text << std::fixed << std::setprecision(unit == 0 ? 0 : 1) << bytes << ' ' << units[unit];
    return text.str();
}

std::string clock(double seconds) {
    auto s = static_cast<long long>(seconds + 0.5);
    std::ostringstream text;
    text << s / 3600 << ':' << std::setw(2) << std::setfill('0') << (s / 60) % 60 << ':' << std::setw(2)
         << s % 60;
    return text.str();
}

// Keeps the end of a long path, where the file name is.
std::string shortened(const std::string& path) {
    if (path.size() <= kPathWidth) {
        return path;
    }
    return "..." + path.substr(path.size() - (kPathWidth - 3));
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(std::ostream& e, bool progress) : err(e), showProgress(progress) {}

bool TerminalFrontEnd::stopRequested() const {
    return stopSignal() != 0;
}

void TerminalFrontEnd::report(double units, const std::filesystem::path& displayPath) {
    std::lock_guard lock(mutex);
    progressDone = units < 0 ? kProgressScale : std::min(kProgressScale, progressDone + units);
    if (!displayPath.empty()) {
        currentPath = narrow(pathText(displayPath));
    }
    if (stopSignal() != 0 && !stopNoticeShown && showProgress) {
        stopNoticeShown = true;
        err << (barVisible ? "\n" : "") << "Stopping after the current step...\n";
        barVisible = false;
    }
    drawLocked(false);
}

void TerminalFrontEnd::drawLocked(bool force) {
    if (!showProgress) {
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (!force && barVisible && now - lastDrawn < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn = now;
    double fraction = progressDone / kProgressScale;
    double seconds = std::chrono::duration<double>(now - started).count();
    double bytesDone = fraction * static_cast<double>(totalBytes);
    double rate = seconds > 0 ? bytesDone / seconds : 0.0;
    std::size_t filled = std::min(kBarWidth, static_cast<std::size_t>(fraction * kBarWidth + 0.5));

    std::ostringstream line;
    line << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] " << std::fixed
         << std::setprecision(1) << std::setw(5) << fraction * 100.0 << "%  " << humanBytes(bytesDone) << "  "
         << humanBytes(rate) << "/s";
    if (fraction > 0.0 && fraction < 1.0) {
        line << "  " << clock(seconds * (1.0 - fraction) / fraction) << " left";
    }
    line << "  " << shortened(currentPath) << "\x1b[K";
    err << line.str() << std::flush;
    barVisible = true;
}

void TerminalFrontEnd::showError(const std::string& caption, const std::string& text) {
    std::lock_guard lock(mutex);
    err << (barVisible ? "\n" : "") << "quillmarsh-cli: " << caption << ": " << text << "\n";
    barVisible = false;
}

void TerminalFrontEnd::showBusy() {
    if (showProgress) {
        err << "Building file list, please wait...\n";
    }
}

void TerminalFrontEnd::openProgress(const std::string& title, const std::string&, std::uint64_t,
                                    std::uint64_t bytes) {
    std::lock_guard lock(mutex);
    totalBytes = bytes;
    progressDone = 0.0;
    started = std::chrono::steady_clock::now();
    if (showProgress) {
        err << title << "\n";
        drawLocked(true);
    }
}

void TerminalFrontEnd::closeProgress() {
    std::lock_guard lock(mutex);
    // As the window's progress dialog does, the bar ends full, whatever was left undone.
    progressDone = kProgressScale;
    if (barVisible) {
        drawLocked(true);
        err << "\n";
        barVisible = false;
    }
}

} // namespace quillmarsh::cli
