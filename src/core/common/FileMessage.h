#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <cstdint>
#include <string>

namespace quillmarsh {

enum class MessageKind : std::int32_t {
    Result = 1, // the outcome of a file
    Info = 2,   // a step done for a file
    Debug = 3,  // the internal error text behind an Error, and header-reading problems
    Warning = 4,
    Error = 5, // counts the file as an error
    Fatal = 6, // a user break; counts the file as a break
};

// The label the activity log shows for a kind.
const char* messageKindLabel(MessageKind kind);

struct FileMessage {
    MessageKind kind = MessageKind::Info;
    std::wstring text;
    std::int32_t code = 0;
    boost::posix_time::ptime time; // local wall clock, microseconds
    // An Error told for a line that names the user's file (the command line's): what failed, naming no
    // temporary, and the system's reason where there is one. Empty: the text says it. The log never
    // shows it.
    std::wstring forUser{};
};

} // namespace quillmarsh
