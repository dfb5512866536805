#pragma once

#include "common/ErrorCode.h"

#include <exception>
#include <string>

namespace quillmarsh {

class SingleFile;

// Marks the record failed and adds to its message owner the Error with its text and code, followed by
// the Debug with the error's own text and the same code: how every operation records a failure.
// forUser, when given, is the Error told for a line that names the user's file (FileMessage::forUser).
void recordFailure(SingleFile& record, ErrorCode code, const std::wstring& text, const std::wstring& detail,
                   const std::wstring& forUser = {});

// The same for the error being handled, whose own text is the detail; call it inside a catch block.
// The user's break is no failure: the record is only marked failed, and nothing is added (the operation
// that was broken off adds its "User Break"). Unless forUser is given, the Error told for the user is
// text without the path of a temporary record at its end, followed by the system's reason when the
// error carries one ("Unable to encrypt: No space left on device").
void recordCurrentFailure(SingleFile& record, ErrorCode code, const std::wstring& text,
                          const std::wstring& forUser = {});

// The system's reason for an error ("Is a directory"), empty for an error that carries no system code.
std::wstring systemReason(const std::exception_ptr& error);

} // namespace quillmarsh
