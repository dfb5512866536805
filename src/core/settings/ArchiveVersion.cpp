#include "settings/ArchiveVersion.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <cctype>
#include <optional>

namespace quillmarsh {

namespace {

struct VersionDigits {
    std::size_t offset;
    std::size_t length;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the digits of the version attribute of <boost_serialization ...> are.
std::optional<VersionDigits> findVersionDigits(const std::string& xml) {
    const std::size_t tag = xml.find("<boost_serialization");
    if (tag == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t tagEnd = xml.find('>', tag);
    if (tagEnd == std::string::npos) {
        return std::nullopt;
    }
    constexpr std::string_view kName = "version";
    for (std::size_t at = xml.find(kName, tag); at != std::string::npos && at < tagEnd;
         at = xml.find(kName, at + 1)) {
        if (!isSpace(xml[at - 1])) {
            continue;
        }
        std::size_t i = at + kName.size();
        while (i < tagEnd && isSpace(xml[i])) {
            ++i;
        }
        if (i >= tagEnd || xml[i] != '=') {
            continue;
        }
        ++i;
        while (i < tagEnd && isSpace(xml[i])) {
            ++i;
        }
        if (i >= tagEnd || xml[i] != '"') {
            continue;
        }
        const std::size_t first = ++i;
        while (i < tagEnd && std::isdigit(static_cast<unsigned char>(xml[i]))) {
            ++i;
        }
        if (i == first || i >= tagEnd || xml[i] != '"') {
            return std::nullopt;
        }
        return VersionDigits{first, i - first};
    }
    return std::nullopt;
}

} // namespace

std::string stampArchiveVersion(std::string xml) {
    if (auto digits = findVersionDigits(xml)) {
        xml.replace(digits->offset, digits->length, std::to_string(kSettingsArchiveVersion));
    }
    return xml;
}

std::string acceptArchiveVersion(std::string xml) {
    auto digits = findVersionDigits(xml);
    if (!digits) {
        return xml;
    }
    const std::string text = xml.substr(digits->offset, digits->length);
    if (text.size() > 9 || std::stoul(text) > kSettingsArchiveVersion) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version);
    }
    const unsigned version = static_cast<unsigned>(std::stoul(text));
    const unsigned library = boost::archive::BOOST_ARCHIVE_VERSION();
    if (version > library) {
        xml.replace(digits->offset, digits->length, std::to_string(library));
    }
    return xml;
}

} // namespace quillmarsh
