#include "job/SourceCheck.h"

#include "common/FileFailure.h"
#include "platform/FileStatus.h"
#include "platform/TextConversion.h"

#include <filesystem>

namespace quillmarsh {

namespace {

void recordChanged(SingleFile& file, const wchar_t* what, const std::wstring& detail) {
    recordFailure(file, ErrorCode::SourceChanged,
                  std::wstring(L"File changed while it was processed: ") + what, detail);
}

} // namespace

bool confirmAsFound(SingleFile& file) {
    try {
        const FileSnapshot now = readFileSnapshot(file.path);
        if (now.device == file.snapshot.device && now.inode == file.snapshot.inode) {
            return true;
        }
        recordChanged(file, L"another file has taken its name",
                      L"Found as inode " + std::to_wstring(file.snapshot.inode) + L", now inode " +
                          std::to_wstring(now.inode));
        return false;
    } catch (const std::filesystem::filesystem_error& error) {
        const std::error_code code = error.code();
        if (code == std::errc::no_such_file_or_directory) {
            recordChanged(file, L"it no longer exists", widen(error.what()));
            return false;
        }
        if (code == std::errc::is_a_directory || code == std::errc::not_supported) {
            recordChanged(file, L"it is no longer a regular file", widen(error.what()));
            return false;
        }
        return true;
    }
}

} // namespace quillmarsh
