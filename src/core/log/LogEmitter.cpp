#include "log/LogEmitter.h"

#include "log/ActivityLog.h"

#include <boost/log/sources/record_ostream.hpp>
#include <utility>

namespace quillmarsh {

void LogEmitter::emit(const std::string& text, boost::log::trivial::severity_level severity) {
    if (!activityLogAttached()) {
        return;
    }
    boost::log::record record = logger.open_record(boost::log::keywords::severity = severity);
    if (!record) {
        return;
    }
    {
        boost::log::record_ostream stream(record);
        stream << text;
        stream.flush();
    }
    logger.push_record(std::move(record));
}

} // namespace quillmarsh
