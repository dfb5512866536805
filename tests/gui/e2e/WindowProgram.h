#pragma once

#include "ChildProcess.h"
#include "XDisplay.h"
#include "settings/Parameters.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmarsh::e2e {

// Where the main window's controls are, relative to its client area, as the program lays them out: a
// main window built in the test process (same toolkit, fonts and X server) is measured and closed.
struct MainWindowLayout {
    ScreenRect picture;
    ScreenRect encryptionButton;
    ScreenRect passwordField;
    ScreenRect retypeField;
};
MainWindowLayout measureMainWindowLayout();

// The settings the program finds when it starts.
struct StartSettings {
    int mode = 4; // Digest
    bool zoomedIn = true;
    int x = 300;
    int y = 200;
};

// The settings file as the program left it (or as the test wrote it).
Parameters savedSettings();

// The test's own home for the program and its helpers: settings, activity log, temporary files and
// GTK's files all stay in it, so the user's files are never touched. Set up for the running test.
class Sandbox {
  public:
    explicit Sandbox(const std::string& testName);
    std::filesystem::path home() const { return homePath; }
    std::filesystem::path data() const { return homePath / "data"; }
    std::filesystem::path logFile() const { return homePath / "activity-log.txt"; }
    // Writes the settings file the program reads at its start.
    void writeSettings(const StartSettings& start) const;

  private:
    std::filesystem::path homePath;
};

// How the window program is started: its command line after the program's name and its current folder
// (the test's when empty), or another program in its place (a script that starts it), with variables
// set in its environment (NAME=VALUE) or taken out of it. Unless told otherwise the test waits for the
// program's main window on the X server (a program that shows no X window, on Wayland or handing its
// paths to a running window, is waited for in other ways).
struct StartCommand {
    std::vector<std::string> arguments{};
    std::filesystem::path folder{};
    std::filesystem::path program{};
    std::vector<std::string> setVariables{};
    std::vector<std::string> unsetVariables{};
    bool waitForMainWindow = true;
};

// The built window program, started in the sandbox on the test's X server.
class WindowProgram {
  public:
    WindowProgram(XDisplay& display, const Sandbox& sandbox, const StartCommand& command = {});

    int pid() const { return process->pid(); }
    bool running() { return process->running(); }
    // Ends the program with a signal (SIGTERM, as a session's end does; SIGKILL, as a crash would).
    void signal(int number);
    // The main window, once it shows (0 when it never did: the test has failed then).
    XWindow mainWindow() const { return main; }
    // What the program wrote on standard error so far.
    std::string errors() const;

    // Waits for a window of the program with this title; 0 (and a failed test) when none shows.
    XWindow waitForWindow(const std::string& title);
    bool waitUntilClosed(XWindow window);
    // Answers a message box with the Return key, as a person who clicked into it would.
    void answerBox(XWindow box);
    std::optional<int> waitForExit(int seconds = 60);

  private:
    XDisplay& display;
    std::filesystem::path errorFile;
    std::unique_ptr<ChildProcess> process;
    XWindow main = 0;
};

// The GTK helper that plays another application: a window offering files by drag and drop and, when
// asked, owning the primary selection with a text.
class DragSource {
  public:
    DragSource(XDisplay& display, const Sandbox& sandbox, const std::vector<std::filesystem::path>& files,
               const std::string& primaryText = {});
    ScreenRect area() const { return window; }
    // Drags the files from this window onto a point of another one, as a person does: the button is
    // released once the target has accepted the drop.
    void dropOn(int x, int y) const;
    // What it reported so far ("drop accepted", "files requested", "primary requested", "drag ended").
    std::string reports() const;
    int count(const std::string& report) const;

  private:
    std::filesystem::path reportFile;
    std::unique_ptr<ChildProcess> process;
    ScreenRect window;
};

// Toolkit warnings and criticals in a program's standard error.
bool hasToolkitWarnings(const std::string& errors);

} // namespace quillmarsh::e2e
