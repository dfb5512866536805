#include "common/ErrorText.h"

#include "platform/TextConversion.h"

namespace quillmarsh {

std::wstring errorText(const std::exception_ptr& error) {
    if (!error) {
        return L"";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Crypto++, Boost and the standard library all derive their errors from std::exception.
        return widen(e.what());
    } catch (...) {
        return L"Unknown error";
    }
}

} // namespace quillmarsh
