#include "job/Finder.h"

#include "platform/TaskHandOver.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <vector>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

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

void Finder::Scan(const fs::path& path) {
    // An absent path is not an error of the status query; it fails below as a folder that cannot be opened.
    if (fs::is_regular_file(fs::status(path))) {
        files.push_back(std::make_unique<SingleFile>(path));
        return;
    }

    // Enumerate first, so that the status and size queries of the visit can run in parallel.
    // The entries keep the type the listing reported, which spares most of them a status query.
    std::vector<fs::directory_entry> entries;
    if (recursive) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
            entries.push_back(entry);
        }
    } else {
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            entries.push_back(entry);
        }
    }

    if (parallel) {
        // The first exception cancels the remaining visits and is rethrown here once the loop has stopped.
        const TaskHandOver handOver;
        tbb::parallel_for(std::size_t{0}, entries.size(),
                          handOver.task([this, &entries](std::size_t i) { visit(entries[i]); }));
        handOver.joined();
    } else {
        for (const fs::directory_entry& entry : entries) {
            visit(entry);
        }
    }
}

void Finder::visit(const fs::directory_entry& entry) {
    // Folders, links to folders and anything else that is not a regular file are skipped, and so is an
    // entry that vanished since the enumeration. A link, or an entry whose type the listing did not
    // report, is asked for its status.
    if (!entry.is_regular_file()) {
        return;
    }
    if (!accepts(entry.path().filename())) {
        return;
    }
    try {
        files.push_back(std::make_unique<SingleFile>(entry.path()));
    } catch (const fs::filesystem_error&) {
        // The listing's type may be stale: what is no longer a regular file is skipped as above.
        if (fs::is_regular_file(fs::status(entry.path()))) {
            throw;
        }
    }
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
