#pragma once

#include "platform/DescriptorBudget.h"
#include "platform/PosixFile.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace quillmarsh {

// A temporary that has no name while it is written (Linux O_TMPFILE), so that a crash leaves nothing of
// it behind. It lives as long as its descriptor, and is reached through the path of that descriptor in
// /proc, by which every file operation of the engine can open it again. Once it is complete, linkAs gives
// it its final name; from then on it is that file and no temporary.
class UnnamedFile {
  public:
    // An empty file in folder, readable and writable by the owner only. Null when the folder's file
    // system has no unnamed files, /proc is missing, or the descriptor budget is spent: the caller then
    // makes a named temporary. Other failures throw std::filesystem::filesystem_error.
    static std::shared_ptr<UnnamedFile> create(const std::filesystem::path& folder);

    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    // /proc/self/fd/N: opening it opens this file, while it is open.
    const std::filesystem::path& path() const { return procPath; }
    const FileHandle& handle() const { return file; }

    // Gives the file its final name destination. Unless replace, nothing may have that name yet (the
    // name is given in one step); with replace, the file is first linked under a generated name beside
    // destination and then renamed over it, so that destination holds the old file or this one at every
    // instant. Throws std::filesystem::filesystem_error: file_exists when something has the name and
    // replace is off, cross_device_link when destination is on another file system; nothing is then
    // named.
    void place(const std::filesystem::path& destination, bool replace);

    // Whether place gave it its name: it is then a result, never to be disposed of as a temporary.
    bool named() const { return linked.load(); }

    // Marks it disposed of: the records that still hold it no longer stand for a temporary to dispose of.
    void letGo() { discarded = true; }
    // Named, or let go: nothing of it is a temporary to dispose of any more.
    bool settled() const { return linked.load() || discarded.load(); }

  private:
    void linkAs(const std::filesystem::path& name);

    UnnamedFile(FileHandle handle, DescriptorTicket descriptor, std::filesystem::path path);

    FileHandle file;
    DescriptorTicket ticket;
    std::filesystem::path procPath;
    std::atomic<bool> linked{false};
    std::atomic<bool> discarded{false};
};

} // namespace quillmarsh
