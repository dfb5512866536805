#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmarsh {

// The running system in one line, e.g. "Debian GNU/Linux 12 (bookworm) Kernel 6.1.0-18-amd64": the
// distribution's pretty name from os-release, then "Kernel " and the kernel release from uname.
std::string operatingSystemDescription();

// Physical memory available for new work without swapping, in bytes (0 when it cannot be read).
std::uint64_t freePhysicalMemoryBytes();

// Bytes available to this user on the volume that holds path. The first form throws
// std::filesystem::filesystem_error; the second sets ec and returns 0.
std::uint64_t freeDiskSpaceBytes(const std::filesystem::path& path);
std::uint64_t freeDiskSpaceBytes(const std::filesystem::path& path, std::error_code& ec) noexcept;

// The parts above, separated from the system so they can be checked on given texts.

// The value of key in an os-release text (shell-style assignments, quotes and escapes removed);
// nullopt when the key is not assigned. The last assignment wins.
std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key);

// The product name an os-release text gives: PRETTY_NAME, else NAME; empty when it has neither.
std::string osProductName(std::string_view osRelease);

// "<product> Kernel <release>", leaving out a part that is empty.
std::string composeSystemDescription(std::string_view productName, std::string_view kernelRelease);

// MemAvailable of a /proc/meminfo text in bytes; nullopt when the line is missing or unreadable.
std::optional<std::uint64_t> memAvailableBytes(std::string_view meminfo);

} // namespace quillmarsh
