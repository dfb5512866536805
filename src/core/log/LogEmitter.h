#pragma once

#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/trivial.hpp>
#include <string>

namespace quillmarsh {

// Hands records to the logging core through one trivial-severity logger; keep one for a run of records.
class LogEmitter {
  public:
    // Throws whatever the sink throws when the record cannot be written. A record is dropped silently
    // while no activity-log sink is attached.
    void emit(const std::string& text, boost::log::trivial::severity_level severity);

  private:
    boost::log::sources::severity_logger_mt<boost::log::trivial::severity_level> logger;
};

} // namespace quillmarsh
