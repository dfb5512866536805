#pragma once

#include "platform/PosixFile.h"

#include <boost/log/sinks/basic_sink_backend.hpp>
#include <optional>
#include <string>

namespace quillmarsh {

// The activity log's file backend: writes every record, as its text and on its own line, straight to one
// file named exactly as given, never rotated. The window program empties the file when the first record
// of its run opens it; the command-line tool appends to what is there.
// The file is the user's own: it is created readable by its owner only, never opened through a symbolic
// link, and never emptied or written when another user owns it. The user's default log folder is made
// (owner only) when it is missing.
// A record that did not reach the file is reported by throwing, so that the writer can tell the user the
// log was lost; should the file have to be reopened after such a failure, it is appended to, never
// emptied a second time.
class LogFileBackend : public boost::log::sinks::basic_formatted_sink_backend<char> {
  public:
    enum class Start { EmptyAtFirstRecord, Append };

    explicit LogFileBackend(std::string fileName, Start start = Start::EmptyAtFirstRecord);

    // Called by the sink under its lock; throws std::runtime_error when the record was not written.
    void consume(const boost::log::record_view& record, const string_type& text);

  private:
    FileHandle openFile();

    std::string fileName;
    std::optional<FileHandle> file;
    bool firstOpenDone = false; // true from the start when appending
};

} // namespace quillmarsh
