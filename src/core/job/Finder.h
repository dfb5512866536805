#pragma once

#include "common/FileNamePattern.h"
#include "common/SingleFile.h"
#include "settings/Parameters.h"
#include "settings/SettingPatterns.h"

#include <filesystem>

namespace quillmarsh {

// Turns dropped paths into the job's file list: a dropped file is always taken, a dropped folder is
// searched (optionally with its sub-folders) for regular files whose whole name matches the include
// pattern and not the exclude pattern.
class Finder {
  public:
    // Copies the settings and compiles both patterns; throws PatternError when one does not compile.
    Finder(FileList& files, Parameters settings);

    // Appends the files the dropped path stands for. Any file-system failure throws
    // std::filesystem::filesystem_error at once; records appended before it stay in the list. A name
    // the pattern engine gives up on throws PatternError the same way.
    void Scan(const std::filesystem::path& path);

    // Largest first. In place, not stable; parallel from kParallelSortThreshold elements.
    static void SortSizeDecreasing(FileList& list);
    // Ascending by std::filesystem::path comparison. In place, not stable; parallel from the threshold.
    static void SortNameIncreasing(FileList& list);

    static constexpr std::size_t kParallelSortThreshold = 500;

  private:
    void visit(const std::filesystem::directory_entry& entry);
    bool accepts(const std::filesystem::path& name) const;

    FileList& files;
    Parameters settings;
    FileNamePattern include;
    FileNamePattern exclude;
    bool recursive;
    bool caseSensitive;
    bool parallel;
};

} // namespace quillmarsh
