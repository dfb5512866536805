#pragma once

#include <iosfwd>

namespace quillmarsh::cli {

// Exit statuses of quillmarsh-cli. A stop signal that broke the job off gives 128 plus the signal: 130 for
// Ctrl-C (SIGINT), 143 for SIGTERM, 129 for SIGHUP, 131 for SIGQUIT; a stop that found every file done
// changes nothing. A job that failed on an unexpected error gives 1, as file errors do.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileErrors = 1;
inline constexpr int kExitRefused = 2; // bad usage, path, settings or password: nothing was touched

// The whole command: options, paths, settings, password, the job, the lines per file, the report, the
// log's disposal and the exit status. Never throws: an exception that reaches it is reported on err
// and gives 1.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace quillmarsh::cli
