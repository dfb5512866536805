#pragma once

#include "common/FileMessage.h"
#include "log/LogFileBackend.h"

#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/smart_ptr/shared_ptr.hpp>
#include <filesystem>
#include <string>

namespace quillmarsh {

// The activity log: one synchronous text-file sink on the logging core, no filter and no formatter, so
// every record reaches the file exactly as its text. Records are written with a trivial-severity logger.
using LogSink = boost::log::sinks::synchronous_sink<LogFileBackend>;
using LogSinkPtr = boost::shared_ptr<LogSink>;
using LogSeverity = boost::log::trivial::severity_level;

// Creates a sink writing to logFilename (taken as it is) and adds it to the logging core. The file is
// only created when the first record arrives, and emptied then unless start says to append (the
// command-line tool's jobs add to the log of the day instead of erasing the window's).
LogSinkPtr attachActivityLog(const std::string& logFilename,
                             LogFileBackend::Start start = LogFileBackend::Start::EmptyAtFirstRecord);

// Removes the sink from the core and drops this reference to it; the file closes with the last one.
// Does nothing on a null pointer.
void detachActivityLog(LogSinkPtr& sink);

// Whether a sink made by attachActivityLog is on the core; records are written only then.
bool activityLogAttached();

// Emits one record of the given text as it stands. Returns false when the record could not be written
// (the log file cannot be opened or written); true also when no sink is attached.
bool writeLogRecord(const std::string& text, LogSeverity severity = LogSeverity::info);

// "YYYY-MM-DDTHH:MM:SS.ffffff", the fraction left out when it is zero.
std::string logTimeStamp(const boost::posix_time::ptime& time);

// One line of the log for a message about the file at filePath:
// time " (" label ") " path " => " text [" (Code: " code ") "] "\n".
std::string composeMessageLine(const FileMessage& message, const std::filesystem::path& filePath);

bool writeMessageLine(const FileMessage& message, const std::filesystem::path& filePath);

} // namespace quillmarsh
