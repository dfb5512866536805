#include "platform/InstanceRequest.h"

#include <algorithm>

namespace quillmarsh {

namespace {

constexpr std::string_view kFirstField = "quillmarsh-open/1";

bool controlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string encodeInstanceRequest(const InstanceRequest& request) {
    std::string bytes(kFirstField);
    bytes += '\0';
    bytes += request.activationToken;
    bytes += '\0';
    for (const auto& path : request.paths) {
        bytes += path.native();
        bytes += '\0';
    }
    return bytes;
}

std::optional<InstanceRequest> decodeInstanceRequest(std::string_view bytes) {
    if (bytes.size() > kMaxInstanceRequestBytes || bytes.empty() || bytes.back() != '\0') {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 2 || fields[0] != kFirstField) {
        return std::nullopt;
    }
    InstanceRequest request;
    request.activationToken = std::string(fields[1]);
    if (std::any_of(request.activationToken.begin(), request.activationToken.end(), controlCharacter)) {
        return std::nullopt;
    }
    for (std::size_t i = 2; i < fields.size(); ++i) {
        std::filesystem::path path{std::string(fields[i])};
        if (path.empty() || !path.is_absolute()) {
            return std::nullopt;
        }
        request.paths.push_back(std::move(path));
    }
    return request;
}

} // namespace quillmarsh
