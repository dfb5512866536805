#include "common/FileFailure.h"

#include "common/ErrorText.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"

#include <exception>

namespace quillmarsh {

void recordFailure(SingleFile& record, ErrorCode code, const std::wstring& text, const std::wstring& detail) {
    record.state = kStateFailed;
    record.addMessage(MessageKind::Error, text, code);
    record.addMessage(MessageKind::Debug, detail, code);
}

void recordCurrentFailure(SingleFile& record, ErrorCode code, const std::wstring& text) {
    const std::exception_ptr error = std::current_exception();
    if (isUserBreak(error)) {
        record.state = kStateFailed;
        return;
    }
    recordFailure(record, code, text, errorText(error));
}

} // namespace quillmarsh
