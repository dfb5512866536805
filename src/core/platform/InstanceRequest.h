#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmarsh {

// What a later start of the window program asks of the one already running: run a job on these paths
// (none: only come to the front), with the desktop's token that lets the running window take the focus.
struct InstanceRequest {
    std::vector<std::filesystem::path> paths; // absolute, in command-line order
    std::string activationToken;              // startup notification id or activation token; may be empty
    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// The most a request may take on the socket: thousands of long paths fit, a runaway sender does not.
inline constexpr std::size_t kMaxInstanceRequestBytes = 16u << 20;

// The request as bytes on the socket: a fixed first field, the token, then the paths, each field ended
// by a NUL byte (the one byte that no path and no token can hold).
std::string encodeInstanceRequest(const InstanceRequest& request);

// The request held by bytes read from the socket, or nothing when they are not one: a wrong first
// field, a field without its NUL, an empty or relative path, a token with control characters, or more
// than kMaxInstanceRequestBytes.
std::optional<InstanceRequest> decodeInstanceRequest(std::string_view bytes);

} // namespace quillmarsh
