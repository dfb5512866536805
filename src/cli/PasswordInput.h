#pragma once

#include <string>

namespace quillmarsh::cli {

// Thrown when no usable password could be had; its text says why.
struct PasswordError {
    std::string message;
};

// Thrown when a stop signal (Ctrl-C) ended the prompt; the terminal is as it was before.
struct PasswordInterrupted {};

struct PasswordPair {
    std::wstring password;
    std::wstring retyped;
};

// The first line of a file, without its line break.
PasswordPair passwordFromFile(const std::string& path);

// The value of an environment variable.
PasswordPair passwordFromEnvironment(const std::string& variable);

// Asks on the controlling terminal without echo; twice when askTwice is set. A stop signal (see
// StopSignals.h) ends the prompt with PasswordInterrupted, echo restored.
PasswordPair passwordFromTerminal(bool askTwice);

} // namespace quillmarsh::cli
