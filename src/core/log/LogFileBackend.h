#pragma once

#include <boost/log/sinks/text_file_backend.hpp>
#include <ostream>
#include <string>

namespace quillmarsh {

// The activity log's file backend: a text-file backend that writes to one file named exactly as given,
// emptied when the first record opens it, flushed after every record, never rotated.
// Unlike the plain backend it reports a record that did not reach the file by throwing, so that the
// writer can tell the user the log was lost; and should the file have to be reopened after such a
// failure, it is appended to, never emptied a second time.
class LogFileBackend : public boost::log::sinks::text_file_backend {
  public:
    explicit LogFileBackend(const std::string& fileName);
    LogFileBackend(const LogFileBackend&) = delete;
    LogFileBackend& operator=(const LogFileBackend&) = delete;

    // Called by the sink under its lock; throws std::runtime_error when the record was not written.
    void consume(const boost::log::record_view& record, const string_type& text);

  private:
    std::string fileName;
    std::ostream* stream = nullptr; // the backend's own file stream, known once it has been opened
    bool firstOpenDone = false;
};

} // namespace quillmarsh
