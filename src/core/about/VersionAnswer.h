#pragma once

#include "about/UpdateState.h"

#include <string>
#include <string_view>

namespace quillmarsh {

// The one request sent to the update server, byte for byte.
std::string updateRequest(std::string_view host);

// The version number in the server's answer: the text runs to the first zero byte; within the first
// "<version>...</version>" span on one line (tags in any case, up to the last closing tag of that
// line) the first "digits, any character, digits, any character, digits". Empty when there is none.
std::string remoteVersionIn(std::string_view answer);

// Byte-wise comparison, as the release numbers have always been compared: "1.1.10" sorts before
// "1.1.2", and a prefix sorts before the longer text.
bool isNewerVersion(std::string_view remote, std::string_view running);

// What an answer means for the running version: NewerAvailable with the remote version, or
// UpToDate with an empty one (also when the answer holds no version at all).
UpdateResult judgeAnswer(std::string_view answer, std::string_view running);

} // namespace quillmarsh
