#pragma once

#include <exception>
#include <string>

namespace quillmarsh {

// The error's own text, as Debug messages show it: what() of a standard or library exception, a fixed
// text for anything else.
std::wstring errorText(const std::exception_ptr& error);

// The text of the exception being handled; call it inside a catch block.
inline std::wstring currentErrorText() {
    return errorText(std::current_exception());
}

} // namespace quillmarsh
