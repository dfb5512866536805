#pragma once

#include "common/ErrorCode.h"

#include <string>

namespace quillmarsh {

class SingleFile;

// Marks the record failed and adds to its message owner the Error with its text and code, followed by
// the Debug with the error's own text and the same code: how every operation records a failure.
void recordFailure(SingleFile& record, ErrorCode code, const std::wstring& text, const std::wstring& detail);

// The same for the error being handled, whose own text is the detail; call it inside a catch block.
// The user's break is no failure: the record is only marked failed, and nothing is added (the operation
// that was broken off adds its "User Break").
void recordCurrentFailure(SingleFile& record, ErrorCode code, const std::wstring& text);

} // namespace quillmarsh
