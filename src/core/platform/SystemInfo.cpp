#include "platform/SystemInfo.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sys/utsname.h>
#include <unistd.h>

namespace quillmarsh {

namespace {

std::optional<std::string> readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A shell-style value: "double quotes" with \" \\ \$ \` escapes, 'single quotes', or a bare word.
std::string unquoted(std::string_view value) {
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) {
        return std::string(value);
    }
    const char quote = value.front();
    std::string text;
    for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
        if (quote == '"' && value[i] == '\\' && i + 1 < value.size() &&
            std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos) {
            ++i;
        }
        text.push_back(value[i]);
    }
    return text;
}

} // namespace

std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key) {
    std::optional<std::string> found;
    while (!osRelease.empty()) {
        const auto end = osRelease.find('\n');
        const std::string_view line = trimmed(osRelease.substr(0, end));
        osRelease = end == std::string_view::npos ? std::string_view() : osRelease.substr(end + 1);
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        if (line.substr(0, equals) == key) {
            found = unquoted(line.substr(equals + 1));
        }
    }
    return found;
}

std::string osProductName(std::string_view osRelease) {
    for (const char* key : {"PRETTY_NAME", "NAME"}) {
        if (auto value = osReleaseValue(osRelease, key); value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

std::string composeSystemDescription(std::string_view productName, std::string_view kernelRelease) {
    std::string description(productName);
    if (!kernelRelease.empty()) {
        if (!description.empty()) {
            description += ' ';
        }
        description += "Kernel ";
        description += kernelRelease;
    }
    return description;
}

std::string operatingSystemDescription() {
    std::string product;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto text = readTextFile(file)) {
            product = osProductName(*text);
            break;
        }
    }
    utsname names{};
    const bool haveNames = ::uname(&names) == 0;
    if (product.empty() && haveNames) {
        product = names.sysname;
    }
    return composeSystemDescription(product, haveNames ? names.release : "");
}

std::optional<std::uint64_t> memAvailableBytes(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    std::size_t at = meminfo.find(kKey);
    while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n') {
        at = meminfo.find(kKey, at + 1);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = meminfo.substr(at + kKey.size());
    rest = trimmed(rest.substr(0, rest.find('\n')));
    std::uint64_t kibibytes = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
    if (error != std::errc() || trimmed(std::string_view(end, rest.data() + rest.size() - end)) != "kB") {
        return std::nullopt;
    }
    return kibibytes * 1024;
}

std::uint64_t freePhysicalMemoryBytes() {
    if (const auto text = readTextFile("/proc/meminfo")) {
        if (const auto bytes = memAvailableBytes(*text)) {
            return *bytes;
        }
    }
    // Kernels without MemAvailable: free pages only, which undercounts the reclaimable cache.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t freeDiskSpaceBytes(const std::filesystem::path& path) {
    return std::filesystem::space(path).available;
}

std::uint64_t freeDiskSpaceBytes(const std::filesystem::path& path, std::error_code& ec) noexcept {
    const auto info = std::filesystem::space(path, ec);
    return ec ? 0 : info.available;
}

} // namespace quillmarsh
