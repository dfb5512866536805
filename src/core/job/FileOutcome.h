#pragma once

#include "common/SingleFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmarsh {

// How one file of a job ended, for a front end that names files (the command line's error and digest
// lines). It says nothing of how a front end shows it.
struct FileOutcome {
    enum class Kind {
        Untouched, // the job never got to it
        Done,
        Failed,    // it has an Error message: counted as an error
        UserBreak, // stopped by the user without an error
    };

    std::filesystem::path path; // the file as the job found it
    Kind kind = Kind::Untouched;
    std::wstring reason;              // Failed: its first Error message, as told for the user
    std::int32_t reasonCode = 0;      // and that message's code
    std::vector<std::uint8_t> digest; // the digest the job took of it (digest mode), as shown in the log
    DigestId digestId = kDigestNone;
};

// One outcome per file of the list, in path order. A file with an Error message (which the job counts as
// an error) has failed; one with a user break and no error was stopped; otherwise its state decides.
std::vector<FileOutcome> collectFileOutcomes(const FileList& files);

// The file's digest as sha256sum and its siblings print it: lower-case hex, two spaces, the path. A
// path holding a backslash, a line feed or a carriage return is written with those escaped (\\, \n,
// \r) and the line starts with a backslash, so that "sha256sum -c" reads the name back.
std::string digestLine(const FileOutcome& outcome);

} // namespace quillmarsh
