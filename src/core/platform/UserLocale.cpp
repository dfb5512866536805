#include "platform/UserLocale.h"

#include <stdexcept>

namespace quillmarsh {

namespace {

std::locale environmentLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

} // namespace

const std::locale& userLocale() {
    static const std::locale locale = environmentLocale();
    return locale;
}

} // namespace quillmarsh
