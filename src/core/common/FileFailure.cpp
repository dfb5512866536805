#include "common/FileFailure.h"

#include "common/ErrorText.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "platform/TextConversion.h"

#include <exception>
#include <system_error>

namespace quillmarsh {

void recordFailure(SingleFile& record, ErrorCode code, const std::wstring& text, const std::wstring& detail,
                   const std::wstring& forUser) {
    record.state = kStateFailed;
    record.addMessage(MessageKind::Error, text, static_cast<std::int32_t>(code), forUser);
    record.addMessage(MessageKind::Debug, detail, code);
}

std::wstring systemReason(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        return widen(e.code().message());
    } catch (...) {
        return L"";
    }
}

namespace {

// text told for the user: a temporary's path at its end goes, the system's reason comes.
std::wstring toldForUser(const SingleFile& record, const std::wstring& text,
                         const std::exception_ptr& error) {
    std::wstring told = text;
    const std::wstring path = L" " + pathText(record.path);
    if ((record.isGeneratedName() || record.unnamed) && told.size() > path.size() && told.ends_with(path)) {
        told.resize(told.size() - path.size());
    }
    const std::wstring reason = systemReason(error);
    if (reason.empty()) {
        return told == text ? std::wstring() : told;
    }
    if (told.ends_with(L".")) {
        told.pop_back();
    }
    return told + L": " + reason;
}

} // namespace

void recordCurrentFailure(SingleFile& record, ErrorCode code, const std::wstring& text,
                          const std::wstring& forUser) {
    const std::exception_ptr error = std::current_exception();
    if (isUserBreak(error)) {
        record.state = kStateFailed;
        return;
    }
    recordFailure(record, code, text, errorText(error),
                  forUser.empty() ? toldForUser(record, text, error) : forUser);
}

} // namespace quillmarsh
