#pragma once

#include "common/FileNamePattern.h"
#include "common/SingleFile.h"
#include "platform/FileIdentity.h"
#include "settings/Parameters.h"
#include "settings/SettingPatterns.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace quillmarsh {

// A path that discovery could not look at: a dropped path, a folder of a tree, or an entry in a folder.
struct DiscoveryFailure {
    enum class Kind {
        Unreadable,      // its status could not be read, or it vanished as a dropped path
        Unsearchable,    // a folder that could not be opened or listed
        NotFileOrFolder, // a dropped path that is neither a regular file nor a folder
    };
    std::filesystem::path path;
    Kind kind = Kind::Unreadable;
    std::error_code error; // the system's error (none for NotFileOrFolder)
    std::string detail;    // the error's whole text
};

// The record that stands for a discovery failure in the job's report, lines and log: failed, named by the
// path, with "Unable to search the folder: REASON", "Unable to read: REASON" or "Not a regular file or
// folder" (Error, 520) and the error's whole text (Debug, 520).
std::unique_ptr<SingleFile> discoveryFailureRecord(const DiscoveryFailure& failure);

// Turns dropped paths into the job's file list: a dropped file is always taken, a dropped folder is
// searched (optionally with its sub-folders) for regular files whose whole name matches the include
// pattern and not the exclude pattern.
// A file is its device and inode, not the spelling of its path: the list holds one record per file, under
// the first name found (dropped paths in drop order, the entries of each folder in name order), except
// that a file's own folder entry is preferred to a symbolic link to it. A later spelling of the same
// folder entry (through a linked folder, "..", or the same path again) adds nothing; another folder entry
// of the same file (a hard link, a link to it) is kept in the record's otherNames, with an Info.
class Finder {
  public:
    // Copies the settings and compiles both patterns; throws PatternError when one does not compile.
    Finder(FileList& files, Parameters settings);

    // Appends the files the dropped path stands for. A path, folder or entry that cannot be read is kept
    // in failures() and the scan goes on without it: one unreadable sub-folder costs its own files only,
    // and a failing dropped path never stops the paths after it. A name the pattern engine gives up on
    // throws PatternError; records appended before it stay in the list.
    void Scan(const std::filesystem::path& path);

    const std::vector<DiscoveryFailure>& failures() const { return failed; }

    // Largest first. In place, not stable; parallel from kParallelSortThreshold elements.
    static void SortSizeDecreasing(FileList& list);
    // Ascending by std::filesystem::path comparison. In place, not stable; parallel from the threshold.
    static void SortNameIncreasing(FileList& list);

    static constexpr std::size_t kParallelSortThreshold = 500;

  private:
    struct Known {
        SingleFile* record = nullptr;
        std::vector<EntryPlace> entries; // filled once a second name turns up
    };
    // What visiting one candidate entry gave.
    struct Visit {
        std::unique_ptr<SingleFile> record;
        std::vector<DiscoveryFailure> failure; // none or one
    };

    void searchTree(const std::filesystem::path& root);
    bool firstSearchOf(const std::filesystem::path& folder);
    std::vector<std::filesystem::directory_entry> listFolder(const std::filesystem::path& folder);
    Visit visit(const std::filesystem::directory_entry& entry) const;
    void take(std::unique_ptr<SingleFile> record);
    void noteOtherName(Known& known, const std::filesystem::path& path);
    bool accepts(const std::filesystem::path& name) const;
    void fail(const std::filesystem::path& path, DiscoveryFailure::Kind kind, std::error_code error,
              std::string detail);

    FileList& files;
    Parameters settings;
    FileNamePattern include;
    FileNamePattern exclude;
    bool recursive;
    bool caseSensitive;
    bool parallel;
    std::map<FileIdentity, Known> known;
    std::set<FileIdentity> searchedFolders;
    std::vector<DiscoveryFailure> failed;
};

} // namespace quillmarsh
