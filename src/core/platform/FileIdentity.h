#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace quillmarsh {

// A file is its device and inode, not the spelling of its path: a folder reached through a link, a name
// with ".." in it and a second hard link all lead to the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool known() const { return inode != 0; }
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// Where a name lives: the identity of its folder and the name in that folder. Two spellings of one folder
// entry (through a linked folder, or with "." and "..") give the same place, also when nothing has the
// name yet.
struct EntryPlace {
    FileIdentity folder;
    std::string name;

    friend auto operator<=>(const EntryPlace&, const EntryPlace&) = default;
};

// The identity of the file at path, links followed (a link that leads nowhere: the link itself); nothing
// when no file has the name. Other failures throw std::filesystem::filesystem_error.
std::optional<FileIdentity> identityAt(const std::filesystem::path& path);

// The identity of an open file. Throws std::filesystem::filesystem_error naming path.
FileIdentity identityOf(int fd, const std::filesystem::path& path);

// The identity a status already read names. Both kinds of status number devices alike, and as
// FileSnapshot does, so that identities from any of them compare.
FileIdentity identityOf(const struct stat& status);
FileIdentity identityOf(const struct statx& status);

// The place of the path's last name; nothing when its folder cannot be reached.
std::optional<EntryPlace> entryPlaceOf(const std::filesystem::path& path);

} // namespace quillmarsh
