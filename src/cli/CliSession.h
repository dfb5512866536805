#pragma once

#include <iosfwd>

namespace quillmarsh::cli {

// Exit statuses of quillmarsh-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileErrors = 1;
inline constexpr int kExitRefused = 2; // bad usage, settings or password: nothing was touched
inline constexpr int kExitUserBreak = 130;

// The whole command: options, settings, password, the job, the report, the exit status.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace quillmarsh::cli
