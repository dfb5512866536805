#pragma once

#include <stdexcept>

namespace quillmarsh {

// Thrown by a step that sees the user's cancel request; the step's work so far is abandoned.
class UserBreak : public std::runtime_error {
  public:
    UserBreak() : std::runtime_error("User Break") {}
};

} // namespace quillmarsh
