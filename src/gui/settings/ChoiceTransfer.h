#pragma once

#include <string>

class wxChoice;

namespace quillmarsh {

// A choice shows a stored name by selecting the item with exactly that text (none when no item has it).
void showName(wxChoice* choice, const std::string& name);

// The selected item's text becomes the stored name; with nothing selected the name stays as it was.
void storeName(const wxChoice* choice, std::string& name);

// The names the pages offer, in display order.
inline constexpr const char* kCipherChoices[] = {"mars", "aes", "serpent", "twofish", "rc6"};
inline constexpr const char* kKeyLengthChoices[] = {"128", "192", "256"};
inline constexpr const char* kModeChoices[] = {"cbc", "cfb", "ecb", "ofb", "ctr"};
inline constexpr const char* kDigestChoices[] = {
    "crc32",     "sha1",  "sha256",    "sha512",    "sha3-256",  "sha3-512", "shake-128", "shake-256",
    "whirlpool", "tiger", "ripemd128", "ripemd256", "ripemd320", "blake2b",  "blake2s"};
inline constexpr const char* kCompressionChoices[] = {"gzip", "bzip2", "lzma", "zstd"};
inline constexpr const char* kLevelChoices[] = {"fastest", "fast", "normal", "good", "best"};
inline constexpr const char* kFileFormatChoices[] = {"compatible", "modern"};
inline constexpr const char* kVerbosityChoices[] = {"essential", "minimal", "standard", "full"};

} // namespace quillmarsh
