#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmarsh {

// Conversions between the UTF-8 of file names and files, and the wide texts of messages and settings.
// Bytes that are not valid UTF-8 become the code points U+DC80..U+DCFF and turn back into the same
// bytes, so any name the file system holds survives a round trip.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

std::wstring pathText(const std::filesystem::path& path);
std::filesystem::path pathFromText(std::wstring_view wide);

// UTF-16 (as stored in headers) to and from the wide texts used here. Lone surrogates pass through.
std::u16string toUtf16(std::wstring_view wide);
std::wstring fromUtf16(std::u16string_view utf16);

} // namespace quillmarsh
