#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillmarsh {

class SingleFile;
struct Parameters;

// Deletes the file at the record's path: optionally gives it back its owner's write permission first
// (forceNormal, the "read-only" attribute here), optionally wipes it with the given number of passes, then
// removes it and adds "Deleted <path>" (Info) to the record's message owner. A path that does not exist
// is not a failure and adds nothing.
// Disposal never writes through a link: a symbolic link is removed alone, its target left as it is, with
// a Warning naming the target; a file that other hard links share is removed without being wiped (its
// data lives on under the other names), with a Warning. Nothing is destroyed unless it is the file the
// record recorded (the same device and inode as its snapshot): another file that has the name by now is
// a failure. A temporary without a name is wiped through its descriptor and let go; one that has become
// a result is left alone.
// On failure the record's state becomes failed, it gets "Unable to delete <path>" (Error, 263) and the
// error's text (Debug, 263), and the error is thrown on.
void dispose(SingleFile& record, bool forceNormal, bool wipeFirst, int passes);

// dispose with the settings that sources, temporaries and block files are disposed of with
// (aes.forceFileAttribToNorm, aes.turnOnWipingforTempFiles, aes.wipingPassCounter).
void disposeWithSettings(SingleFile& record, const Parameters& settings);

// The same while another failure is being handled: never throws, since dispose records its own failure
// in the record's messages. A null record is ignored.
void disposeQuietly(SingleFile* record, const Parameters& settings);

// Overwrites the whole file with random bytes once per pass (one fresh 2 MiB buffer per pass, each pass
// flushed to the disk), truncates it to 0 bytes and adds "Wiped <path>" (Info) to the record's message
// owner. Before every 2 MiB chunk it reports 0 units to the record's progress target, so a window stays
// alive, but a wipe once begun always runs to its end, even after the user asked to stop: a file half
// overwritten would be neither the data nor gone. The file is never opened through a symbolic link.
// Errors are thrown without messages (dispose records them).
void wipe(SingleFile& record, const std::filesystem::path& path, int passes);

// Puts a finished result in its final place: gives it the permission bits of the file it came from
// (source's), less the umask, as a copy of that file would get, and its last-write time (the source's
// when keepSourceTime, else now), then renames it onto destination: an existing file there is replaced
// atomically when replace is set; otherwise destination must be free, and a file that has its name by
// then fails the move (a folder as "Is a directory"). A result without a name (an unnamed temporary) gets
// destination as its first name. When destination is on another file system the result is copied
// beside destination (unnamed where it can be), flushed to the disk, given its name, and only then
// disposed of (wiped first when wipeOnFallback, with 0 passes: truncated); a partial copy is removed.
// The result record then takes the destination as its path (origin 0) and gets "Moved to <destination>"
// (Info). On failure the result is marked failed, gets "Unable to move <its path>" (Error, 262, told for
// the user as "Unable to move the result to <destination>: <reason>") and the error's text (Debug, 262),
// and the error is thrown on; nothing has then been put at destination.
void moveResult(SingleFile& result, const SingleFile& source, const std::filesystem::path& destination,
                bool keepSourceTime, bool wipeOnFallback, bool replace = true);

// Makes everything written to the file system holding path durable: syncfs on it, or where that is not
// available, fsync of path and of its folder. path may name a file or a folder. The job engine calls
// this once per job for the folders of its results before it disposes of any source, so that a crash
// never leaves a deleted source without its result on disk. Throws std::filesystem::filesystem_error
// (also for a write-back error the file system reports).
void flushFileSystem(const std::filesystem::path& path);

// flushFileSystem once for each distinct file system among the paths.
void flushFileSystems(const std::vector<std::filesystem::path>& paths);

} // namespace quillmarsh
