#pragma once

#include <exception>
#include <stdexcept>

namespace quillmarsh {

// Thrown by a step that sees the user's cancel request; the step's work so far is abandoned.
class UserBreak : public std::runtime_error {
  public:
    UserBreak() : std::runtime_error("User Break") {}
};

// Whether a failure is the user's break rather than an error: a break adds no Error message anywhere.
// Handlers catch everything and ask this of std::current_exception().
inline bool isUserBreak(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const UserBreak&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace quillmarsh
