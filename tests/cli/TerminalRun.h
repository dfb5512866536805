#pragma once

#include "CliRunner.h"

#include <chrono>
#include <string>
#include <vector>

namespace quillmarsh::clitest {

// quillmarsh-cli started the way a person starts it at a terminal: on a pseudo-terminal of its own,
// which is its controlling terminal and its standard input, output and error. The sandbox's settings
// overrides come first, without a password option, so the program asks on the terminal.
class TerminalRun {
  public:
    TerminalRun(const Sandbox& sandbox, const std::vector<std::string>& arguments);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads what the program writes until text has appeared; false when it has not within the time.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until the terminal's echo is on (or off); false when it is not within the time.
    bool waitForEcho(bool on, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Whether the terminal echoes what is typed, as the terminal's settings say now.
    bool echoOn() const;

    // Types keys on the terminal, as a person does ("\x03" is Ctrl-C).
    void type(const std::string& keys);
    void sendSignal(int signal) const;

    // Waits for the program to end; returns its exit status (128 + signal when a signal ended it).
    int wait();

    // Everything the program wrote to the terminal so far.
    const std::string& output() const { return written; }

  private:
    void readAvailable(int timeoutMs);

    int master = -1;
    int slave = -1; // kept open, so the terminal's settings can be read after the program has ended
    int pid = -1;
    bool ended = false;
    int status = -1;
    std::string written;
};

} // namespace quillmarsh::clitest
