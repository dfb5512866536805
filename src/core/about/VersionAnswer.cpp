#include "about/VersionAnswer.h"

#include <Poco/Exception.h>
#include <Poco/RegularExpression.h>

namespace quillmarsh {

std::string updateRequest(std::string_view host) {
    std::string request = "GET //bin/pro_latest.txt HTTP/1.1\r\nHost: ";
    request += host;
    request += "\r\n\r\n";
    return request;
}

std::string remoteVersionIn(std::string_view answer) {
    const std::string text(answer.substr(0, answer.find('\0')));
    try {
        // "." stops at any line end (CR, LF or both), so the span never leaves its line whatever the
        // regular-expression library's own default.
        const Poco::RegularExpression tags("<version>.*</version>",
                                           Poco::RegularExpression::RE_CASELESS |
                                               Poco::RegularExpression::RE_NEWLINE_ANYCRLF);
        const Poco::RegularExpression number("[0-9]+.[0-9]+.[0-9]+");
        std::string span;
        if (tags.extract(text, span) == 0) {
            return {};
        }
        std::string version;
        number.extract(span, version);
        return version;
    } catch (const Poco::RegularExpressionException&) {
        // A match that exceeds the library's limits holds no usable version.
        return {};
    }
}

bool isNewerVersion(std::string_view remote, std::string_view running) {
    return remote > running;
}

UpdateResult judgeAnswer(std::string_view answer, std::string_view running) {
    std::string remote = remoteVersionIn(answer);
    if (isNewerVersion(remote, running)) {
        return {UpdateState::NewerAvailable, std::move(remote)};
    }
    return {UpdateState::UpToDate, {}};
}

} // namespace quillmarsh
