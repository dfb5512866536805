#include "log/ActivityLog.h"

#include "log/LogEmitter.h"
#include "platform/TextConversion.h"

#include <atomic>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/smart_ptr/make_shared_object.hpp>

namespace quillmarsh {

namespace {

// Sinks of the activity log on the core. With none, records are dropped here: the logging library
// would otherwise hand them to its built-in console sink.
std::atomic<int> attachedSinks{0};

} // namespace

bool activityLogAttached() {
    return attachedSinks.load() > 0;
}

LogSinkPtr attachActivityLog(const std::string& logFilename, LogFileBackend::Start start) {
    auto sink = boost::make_shared<LogSink>(boost::make_shared<LogFileBackend>(logFilename, start));
    boost::log::core::get()->add_sink(sink);
    boost::log::add_common_attributes();
    ++attachedSinks;
    return sink;
}

void detachActivityLog(LogSinkPtr& sink) {
    if (!sink) {
        return;
    }
    boost::log::core::get()->remove_sink(sink);
    sink.reset();
    --attachedSinks;
}

bool writeLogRecord(const std::string& text, LogSeverity severity) {
    try {
        LogEmitter emitter;
        emitter.emit(text, severity);
        return true;
    } catch (...) {
        return false;
    }
}

std::string logTimeStamp(const boost::posix_time::ptime& time) {
    return boost::posix_time::to_iso_extended_string(time);
}

std::string composeMessageLine(const FileMessage& message, const std::filesystem::path& filePath) {
    std::string line = logTimeStamp(message.time);
    line += " (";
    line += messageKindLabel(message.kind);
    line += ") ";
    line += narrow(pathText(filePath));
    line += " => ";
    line += narrow(message.text);
    if (message.code > 0) {
        line += " (Code: ";
        line += std::to_string(message.code);
        line += ") ";
    }
    line += '\n';
    return line;
}

bool writeMessageLine(const FileMessage& message, const std::filesystem::path& filePath) {
    return writeLogRecord(composeMessageLine(message, filePath));
}

} // namespace quillmarsh
