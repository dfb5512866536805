#include "log/LogFileBackend.h"

#include <boost/log/keywords/auto_flush.hpp>
#include <boost/log/keywords/file_name.hpp>
#include <boost/log/keywords/open_mode.hpp>
#include <stdexcept>

namespace quillmarsh {

namespace keywords = boost::log::keywords;

LogFileBackend::LogFileBackend(const std::string& name)
    : text_file_backend(keywords::file_name = name,
                        keywords::open_mode = std::ios_base::out | std::ios_base::trunc,
                        keywords::auto_flush = true),
      fileName(name) {
    set_open_handler([this](stream_type& opened) { stream = &opened; });
}

void LogFileBackend::consume(const boost::log::record_view& record, const string_type& text) {
    text_file_backend::consume(record, text);
    if (!firstOpenDone) {
        // The file was opened (and emptied) just now; a later reopen must keep what is already in it.
        set_open_mode(std::ios_base::out | std::ios_base::app);
        firstOpenDone = true;
    }
    if (stream == nullptr || !stream->good()) {
        throw std::runtime_error("Unable to write the log file '" + fileName + "'");
    }
}

} // namespace quillmarsh
