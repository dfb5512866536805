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

namespace {

constexpr std::size_t kLongestName = 255; // bytes, on the file systems Linux has

// The text cut (at a character's start) to at most length bytes.
std::string cutToFit(std::string text, std::size_t length) {
    if (text.size() <= length) {
        return text;
    }
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    text.resize(length);
    return text;
}

// "NAME (n).EXT" of a name, NAME cut so that the whole fits.
std::string numberedText(const std::string& name, int n, const std::string& tail) {
    std::string stem = name;
    std::string extension;
    const std::filesystem::path plain(name);
    if (plain.has_extension() && plain.stem() != "") {
        extension = plain.extension().string();
        stem = plain.stem().string();
    }
    const std::string number = " (" + std::to_string(n) + ")";
    const std::size_t room = number.size() + extension.size() + tail.size();
    if (room < kLongestName) {
        stem = cutToFit(stem, kLongestName - room);
    }
    return stem + number + extension + tail;
}

} // namespace

std::filesystem::path numberedName(const std::filesystem::path& path, int n) {
    std::string name = path.filename().string();
    std::string tail;
    if (name.size() > kExtension.size() && name.ends_with(kExtension)) {
        tail = kExtension;
        name.resize(name.size() - kExtension.size());
    }
    return path.parent_path() / numberedText(name, n, tail);
}

std::filesystem::path originalName(const std::filesystem::path& path, int n) {
    const std::string suffix = ".original";
    if (n < 2) {
        return path.parent_path() /
               (cutToFit(path.filename().string(), kLongestName - suffix.size()) + suffix);
    }
    return path.parent_path() / numberedText(path.filename().string(), n, suffix);
}

} // namespace quillmarsh
