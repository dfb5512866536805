#include "WindowProgram.h"

#include "MainWindowFixture.h"
#include "XInput.h"
#include "settings/SettingsFile.h"

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <wx/generic/statbmpg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace quillmarsh::e2e {

namespace fs = std::filesystem;

namespace {

ScreenRect relativeTo(const wxPoint& origin, wxWindow* control) {
    const wxRect rect = control->GetScreenRect();
    return {rect.x - origin.x, rect.y - origin.y, rect.width, rect.height};
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace

MainWindowLayout measureMainWindowLayout() {
    auto* window = new testing::TestableMain();
    testing::processPendingEvents();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    MainWindowLayout layout;
    layout.picture = relativeTo(origin, window->picture);
    layout.encryptionButton = relativeTo(origin, window->encryptionButton);
    layout.passwordField = relativeTo(origin, window->passwordField);
    layout.retypeField = relativeTo(origin, window->retypeField);
    window->Destroy();
    testing::processPendingEvents();
    return layout;
}

Sandbox::Sandbox(const std::string& testName) {
    testing::useFreshHome(testName);
    homePath = std::getenv("HOME");
    fs::create_directories(data());
    for (const auto& [variable, folder] :
         {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"},
          std::pair{"XDG_STATE_HOME", ".local/state"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
        fs::create_directories(homePath / folder);
        setenv(variable, (homePath / folder).c_str(), 1);
    }
    ::chmod((homePath / "runtime").c_str(), 0700);
}

void Sandbox::writeSettings(const StartSettings& start) const {
    Parameters settings(ScreenSize{1600, 1200});
    settings.mainModality = start.mode;
    settings.showNormal = start.zoomedIn;
    settings.startupCoordX = start.x;
    settings.startupCoordY = start.y;
    settings.logFilename = logFile().string();
    settings.tempPath = (homePath / "tmp").string() + "/";
    settings.automaticOpenLogOnError = false;
    const auto problem = saveSettings(settings);
    EXPECT_FALSE(problem.has_value()) << problem.value_or("");
}

WindowProgram::WindowProgram(XDisplay& x, const Sandbox& sandbox, const StartCommand& command)
    : display(x), errorFile(sandbox.home() / "quillmarsh-errors.txt") {
    ChildProcess::Options options;
    options.arguments = {command.program.empty() ? std::string(QUILLMARSH_PROGRAM)
                                                 : command.program.string()};
    options.arguments.insert(options.arguments.end(), command.arguments.begin(), command.arguments.end());
    options.workingFolder = command.folder;
    options.setVariables = command.setVariables;
    options.unsetVariables = command.unsetVariables;
    options.outputFile = sandbox.home() / "quillmarsh-output.txt";
    options.errorFile = errorFile;
    process = std::make_unique<ChildProcess>(options);
    if (command.waitForMainWindow) {
        main = waitForWindow("Quillmarsh");
    }
}

void WindowProgram::signal(int number) {
    ::kill(pid(), number);
}

Parameters savedSettings() {
    Parameters settings(ScreenSize{1600, 1200});
    const auto problem = readSettingsFrom(settingsFileLocation(), settings);
    EXPECT_FALSE(problem.has_value()) << problem.value_or("");
    return settings;
}

std::string WindowProgram::errors() const {
    return readFile(errorFile);
}

XWindow WindowProgram::waitForWindow(const std::string& title) {
    XWindow found = 0;
    const bool shown = waitUntil([&] {
        const std::vector<XWindow> windows = display.windowsOf(pid(), title);
        found = windows.empty() ? 0 : windows.front();
        return found != 0;
    });
    EXPECT_TRUE(shown) << "no window \"" << title << "\" of the program; it wrote:\n" << errors();
    return found;
}

bool WindowProgram::waitUntilClosed(XWindow window) {
    return waitUntil([&] { return !display.shown(window); });
}

void WindowProgram::answerBox(XWindow box) {
    focusWindow(box);
    pressKeys("Return");
    EXPECT_TRUE(waitUntilClosed(box)) << "the box stays open";
}

std::optional<int> WindowProgram::waitForExit(int seconds) {
    return process->waitForExit(std::chrono::seconds(seconds));
}

DragSource::DragSource(XDisplay& display, const Sandbox& sandbox, const std::vector<fs::path>& files,
                       const std::string& primaryText)
    : reportFile(sandbox.home() / "drag-source-reports.txt") {
    ChildProcess::Options options;
    options.arguments = {QUILLMARSH_DRAG_SOURCE, "--at", "1200,800"};
    if (!primaryText.empty()) {
        options.arguments.insert(options.arguments.end(), {"--primary", primaryText});
    }
    for (const fs::path& file : files) {
        options.arguments.push_back(file.string());
    }
    options.errorFile = reportFile;
    process = std::make_unique<ChildProcess>(options);
    XWindow shown = 0;
    EXPECT_TRUE(waitUntil([&] {
        const auto windows = display.windowsOf(process->pid(), "Quillmarsh drag source");
        shown = windows.empty() ? 0 : windows.front();
        return shown != 0;
    })) << "the drag source did not show: "
        << reports();
    window = shown != 0 ? display.clientRect(shown) : ScreenRect{};
}

void DragSource::dropOn(int x, int y) const {
    const int accepted = count("drop accepted");
    pressAndMove(window.centreX(), window.centreY(), x, y);
    // The target answers each move; on a busy machine the answer may take a while.
    bool nudge = false;
    EXPECT_TRUE(waitUntil([&] {
        nudge = !nudge;
        moveMouse(x + (nudge ? 1 : 0), y);
        return count("drop accepted") > accepted;
    })) << "the drop target never accepted the files: "
        << reports();
    releaseButton();
}

std::string DragSource::reports() const {
    return readFile(reportFile);
}

int DragSource::count(const std::string& report) const {
    return occurrences(reports(), "drag source: " + report + "\n");
}

bool hasToolkitWarnings(const std::string& errors) {
    return errors.find("-CRITICAL **") != std::string::npos ||
           errors.find("-WARNING **") != std::string::npos;
}

} // namespace quillmarsh::e2e
