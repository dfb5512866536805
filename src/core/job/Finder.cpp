#include "job/Finder.h"

#include "common/FileFailure.h"
#include "platform/FileIdentity.h"
#include "platform/PosixFile.h"
#include "platform/TaskHandOver.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

bool isSymbolicLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

template <typename Less> void sortList(FileList& list, Less less) {
    if (list.size() < Finder::kParallelSortThreshold) {
        std::sort(list.begin(), list.end(), less);
    } else {
        tbb::parallel_sort(list.begin(), list.end(), less);
    }
}

} // namespace

Finder::Finder(FileList& fileList, Parameters parameters)
    : files(fileList), settings(std::move(parameters)), include(includePattern(settings)),
      exclude(excludePattern(settings)), recursive(settings.recursiveSubdirectory),
      caseSensitive(settings.caseSensitiveSearchMode), parallel(settings.useMultithreading) {}

std::unique_ptr<SingleFile> discoveryFailureRecord(const DiscoveryFailure& failure) {
    auto record = SingleFile::unreadPath(failure.path);
    const std::wstring reason = widen(failure.error.message());
    std::wstring text;
    switch (failure.kind) {
    case DiscoveryFailure::Kind::Unsearchable:
        text = L"Unable to search the folder: " + reason;
        break;
    case DiscoveryFailure::Kind::Unreadable:
        text = L"Unable to read: " + reason;
        break;
    case DiscoveryFailure::Kind::NotFileOrFolder:
        text = L"Not a regular file or folder";
        break;
    }
    recordFailure(*record, ErrorCode::Discovery, text, widen(failure.detail));
    return record;
}

void Finder::Scan(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const std::error_code error(errno, std::generic_category());
        fail(path, DiscoveryFailure::Kind::Unreadable, error, systemError("status", path, errno).what());
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        searchTree(path);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(path, DiscoveryFailure::Kind::NotFileOrFolder, {}, "not a regular file or folder");
        return;
    }
    // Patterns are not applied to dropped files.
    try {
        take(std::make_unique<SingleFile>(path));
    } catch (const fs::filesystem_error& error) {
        fail(path, DiscoveryFailure::Kind::Unreadable, error.code(), error.what());
    }
}

// Collects the candidate files of the tree first, depth first and in name order within each folder, so
// that the status and size queries of the visits can run in parallel and the records still join the list
// in a fixed order. The entries keep the type the listing reported, which spares most of them a query.
void Finder::searchTree(const fs::path& root) {
    if (!firstSearchOf(root)) {
        return;
    }
    std::vector<fs::directory_entry> candidates;
    struct Level {
        std::vector<fs::directory_entry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({listFolder(root), 0});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        // Taken out of its level, which may move when a level is added below.
        fs::directory_entry entry = std::move(level.entries[level.next++]);
        // A link to a folder is never entered, as the standard recursive iteration does not. The types
        // the listing reported answer both questions without a query, also below the longest path.
        std::error_code error;
        if (recursive && !entry.is_symlink(error) && entry.is_directory(error)) {
            if (firstSearchOf(entry.path())) {
                std::vector<fs::directory_entry> inner = listFolder(entry.path());
                levels.push_back({std::move(inner), 0});
            }
            continue;
        }
        candidates.push_back(std::move(entry));
    }

    std::vector<Visit> visits(candidates.size());
    if (parallel) {
        const TaskHandOver handOver;
        tbb::parallel_for(std::size_t{0}, candidates.size(),
                          handOver.task([&](std::size_t i) { visits[i] = visit(candidates[i]); }));
        handOver.joined();
    } else {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            visits[i] = visit(candidates[i]);
        }
    }
    for (Visit& found : visits) {
        for (DiscoveryFailure& failure : found.failure) {
            failed.push_back(std::move(failure));
        }
        if (found.record) {
            take(std::move(found.record));
        }
    }
}

// Whether the folder is searched here for the first time in this job; a folder already searched under
// another name (a link to it, a sub-folder of a folder searched before) is not searched again. A folder
// whose status cannot be read is searched, and fails there if it cannot be listed.
bool Finder::firstSearchOf(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return true;
    }
    return searchedFolders.insert(identityOf(info)).second;
}

std::vector<fs::directory_entry> Finder::listFolder(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    // A folder that may be listed but not searched (read without execute permission) shows its names
    // but none of its files: it is one failure, not one per name.
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES) {
        const std::error_code denied(EACCES, std::generic_category());
        fail(folder, DiscoveryFailure::Kind::Unsearchable, denied,
             fs::filesystem_error("directory iterator", folder, denied).what());
        return entries;
    }
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        entries.push_back(*it);
        it.increment(error);
    }
    if (error) {
        // The entries listed before the failure are kept: they were found.
        fail(folder, DiscoveryFailure::Kind::Unsearchable, error,
             fs::filesystem_error("directory iterator", folder, error).what());
    }
    // All in one folder, so their whole paths differ only in their names: a plain comparison of the
    // texts orders them by name, many times faster than comparing paths element by element.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().native() < b.path().native();
    });
    return entries;
}

Finder::Visit Finder::visit(const fs::directory_entry& entry) const {
    Visit found;
    if (!accepts(entry.path().filename())) {
        return found;
    }
    // Anything that is not a regular file (a folder, a link to one, a pipe) is skipped, and so is an entry
    // that vanished since the listing or a link that leads nowhere. A link, or an entry whose type the
    // listing did not report, is asked for its status.
    std::error_code error;
    const bool regular = entry.is_regular_file(error);
    if (error && error != std::errc::no_such_file_or_directory) {
        found.failure.push_back({entry.path(), DiscoveryFailure::Kind::Unreadable, error,
                                 fs::filesystem_error("status", entry.path(), error).what()});
        return found;
    }
    if (!regular) {
        return found;
    }
    try {
        found.record = std::make_unique<SingleFile>(entry.path());
    } catch (const fs::filesystem_error& failure) {
        // The listing's type may be stale: what is gone or no longer a regular file is skipped as above.
        const std::error_code code = failure.code();
        if (code != std::errc::no_such_file_or_directory && code != std::errc::is_a_directory &&
            code != std::errc::not_supported) {
            found.failure.push_back({entry.path(), DiscoveryFailure::Kind::Unreadable, code, failure.what()});
        }
    }
    return found;
}

void Finder::take(std::unique_ptr<SingleFile> record) {
    const FileIdentity identity = record->snapshot.identity();
    auto [at, added] = known.try_emplace(identity);
    if (added) {
        at->second.record = record.get();
        files.push_back(std::move(record));
        return;
    }
    noteOtherName(at->second, record->path);
}

// A second name of a file already in the list. The same folder entry spelled another way adds nothing;
// another entry becomes one of the record's other names. A name whose folder cannot be looked at is left
// out: the job never disposes of a name it could not identify.
void Finder::noteOtherName(Known& file, const fs::path& path) {
    const std::optional<EntryPlace> key = entryPlaceOf(path);
    if (!key) {
        return;
    }
    if (file.entries.empty()) {
        if (const std::optional<EntryPlace> first = entryPlaceOf(file.record->path)) {
            file.entries.push_back(*first);
        }
    }
    if (std::find(file.entries.begin(), file.entries.end(), *key) != file.entries.end()) {
        return;
    }
    file.entries.push_back(*key);
    SingleFile& record = *file.record;
    fs::path other = path;
    // The file's own entry is a better name for it than a link to it: its result is named after it.
    if (isSymbolicLink(record.path) && !isSymbolicLink(path)) {
        std::swap(record.path, other);
    }
    record.otherNames.push_back(other);
    record.addMessage(MessageKind::Info,
                      L"Also named " + pathText(other) + L"; processed once, as " + pathText(record.path));
}

void Finder::fail(const fs::path& path, DiscoveryFailure::Kind kind, std::error_code error,
                  std::string detail) {
    failed.push_back({path, kind, error, std::move(detail)});
}

bool Finder::accepts(const fs::path& name) const {
    const std::wstring text = pathText(name);
    try {
        if (exclude.matchesWhole(text)) {
            return false;
        }
    } catch (const PatternMatchError& error) {
        throw PatternError(
            patternMatchProblem("aes.excludeSearchPattern", settings.excludeSearchPattern, text, error));
    }
    try {
        return include.matchesWhole(text);
    } catch (const PatternMatchError& error) {
        throw PatternError(
            patternMatchProblem("aes.includeSearchPattern", settings.includeSearchPattern, text, error));
    }
}

void Finder::SortSizeDecreasing(FileList& list) {
    sortList(list, [](const std::unique_ptr<SingleFile>& a, const std::unique_ptr<SingleFile>& b) {
        return a->size > b->size;
    });
}

void Finder::SortNameIncreasing(FileList& list) {
    sortList(list, [](const std::unique_ptr<SingleFile>& a, const std::unique_ptr<SingleFile>& b) {
        return a->path < b->path;
    });
}

} // namespace quillmarsh
