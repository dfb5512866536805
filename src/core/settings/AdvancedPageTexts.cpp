#include "settings/AdvancedPageTexts.h"

#include <iomanip>
#include <sstream>
#include <string_view>

namespace quillmarsh {

namespace {

// The number and its unit as the page writes them: a blank before TB, GB and MB, none before KB.
std::string scaledText(std::uint64_t bytes, const std::locale& locale) {
    const ScaledByteCount scaled = scaleByteCount(bytes);
    std::ostringstream text;
    text.imbue(locale);
    text << std::fixed << std::setprecision(2) << scaled.value;
    if (std::string_view(scaled.unit) != "KB") {
        text << ' ';
    }
    text << scaled.unit;
    return text.str();
}

} // namespace

ScaledByteCount scaleByteCount(std::uint64_t bytes) {
    const double kilo = static_cast<double>(bytes) / 1024.0;
    const double mega = kilo / 1024.0;
    const double giga = mega / 1024.0;
    const double tera = giga / 1024.0;
    if (tera > 1.0) {
        return {tera, "TB"};
    }
    if (giga > 1.0) {
        return {giga, "GB"};
    }
    if (mega > 1.0) {
        return {mega, "MB"};
    }
    return {kilo, "KB"};
}

std::string freeMemoryLabel(std::uint64_t bytes, const std::locale& locale) {
    return "(Available free memory is now " + scaledText(bytes, locale) + ")";
}

std::string freeSpaceText(std::uint64_t bytes, const std::locale& locale) {
    return "The disk containing the default temporary folder has " + scaledText(bytes, locale) +
           " of free space.";
}

} // namespace quillmarsh
