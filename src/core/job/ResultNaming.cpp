#include "job/ResultNaming.h"

#include "platform/TemporaryFile.h"
#include "platform/TextConversion.h"

namespace quillmarsh {

namespace {

constexpr std::string_view kExtension = ".aes";

bool isPlainName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"/\\") == std::wstring::npos && name.find(L'\0') == std::wstring::npos;
}

std::filesystem::path fallbackName(const std::filesystem::path& encrypted) {
    std::string name = encrypted.filename().native();
    if (name.size() > kExtension.size() && name.ends_with(kExtension)) {
        name.resize(name.size() - kExtension.size());
    }
    return name;
}

} // namespace

std::filesystem::path encryptedDestination(const std::filesystem::path& source, bool mangling,
                                           bool extension) {
    std::filesystem::path destination = mangling ? makeTemporaryName(source, kBesideReference).path : source;
    if (extension) {
        destination += std::string(kExtension);
    }
    return destination;
}

std::filesystem::path decryptedDestination(const std::filesystem::path& encrypted,
                                           const EncryptedFileHeader& header) {
    std::wstring stored = fromUtf16(header.name());
    std::filesystem::path name = isPlainName(stored) ? pathFromText(stored) : fallbackName(encrypted);
    return encrypted.parent_path() / name;
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a == b;
}

} // namespace quillmarsh
