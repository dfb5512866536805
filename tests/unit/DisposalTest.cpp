#include "job/Disposal.h"

#include "StageTestHelpers.h"
#include "common/SingleFile.h"
#include "platform/FileStatus.h"
#include "platform/TemporaryFile.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::unique_ptr<SingleFile> makeFile(const std::filesystem::path& path, const std::string& bytes) {
    writeTextFile(path, bytes);
    return std::make_unique<SingleFile>(path);
}

std::vector<std::wstring> texts(const SingleFile& record) {
    std::vector<std::wstring> result;
    for (const auto& message : record.messages) {
        result.push_back(message.text);
    }
    return result;
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

unsigned currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(Wipe, WritesEachPassInTwoMebibyteChunksOfOneBuffer) {
    TestFolder folder;
    const std::string zeros(5 * kMiB, '\0');
    auto file = makeFile(folder / "five", zeros);
    RecordingSink sink;
    std::vector<std::string> seen; // the file's content before each chunk is written
    sink.onReport = [&] { seen.push_back(readTextFile(file->path)); };
    file->progressTarget = &sink;

    wipe(*file, file->path, 3);

    ASSERT_EQ(sink.reports.size(), 9u); // 2 + 2 + 1 MiB in each of 3 passes
    for (const auto& report : sink.reports) {
        EXPECT_EQ(report.first, 0.0);
        EXPECT_TRUE(report.second.empty());
    }
    const std::size_t chunk = 2 * kMiB;
    auto part = [](const std::string& s, std::size_t from, std::size_t n) { return s.substr(from, n); };
    // Compared as booleans: a failure must not print mebibytes of random bytes.
    EXPECT_TRUE(seen[0] == zeros);
    EXPECT_TRUE(part(seen[1], 0, chunk) != part(zeros, 0, chunk));
    EXPECT_TRUE(part(seen[1], chunk, 3 * kMiB) == part(zeros, 0, 3 * kMiB));
    EXPECT_TRUE(part(seen[2], chunk, chunk) == part(seen[2], 0, chunk)); // one buffer for every chunk
    EXPECT_TRUE(part(seen[2], 2 * chunk, kMiB) == part(zeros, 0, kMiB));
    const std::string firstPass = seen[3];
    EXPECT_TRUE(part(firstPass, 2 * chunk, kMiB) == part(firstPass, 0, kMiB));
    EXPECT_TRUE(part(seen[4], 0, chunk) != part(firstPass, 0, chunk)); // a fresh buffer per pass
    EXPECT_TRUE(part(seen[4], chunk, 3 * kMiB) == part(firstPass, chunk, 3 * kMiB));
    const std::string secondPass = seen[6];
    EXPECT_TRUE(part(secondPass, 0, chunk) == part(seen[4], 0, chunk));
    EXPECT_TRUE(part(seen[7], 0, chunk) != part(secondPass, 0, chunk));

    EXPECT_EQ(std::filesystem::file_size(file->path), 0u);
    EXPECT_EQ(texts(*file), std::vector<std::wstring>{L"Wiped " + pathText(file->path)});
}

TEST(Dispose, WipesThenDeletesWithMessagesInOrder) {
    TestFolder folder;
    auto file = makeFile(folder / "secret", sampleBytes(3000));
    dispose(*file, false, true, 2);
    EXPECT_FALSE(std::filesystem::exists(file->path));
    std::wstring path = pathText(file->path);
    EXPECT_EQ(texts(*file), (std::vector<std::wstring>{L"Wiped " + path, L"Deleted " + path}));
    EXPECT_EQ(file->messages[0].kind, MessageKind::Info);
    EXPECT_EQ(file->messages[1].kind, MessageKind::Info);
    EXPECT_EQ(file->state, kStateUntouched);
}

TEST(Dispose, ZeroByteFileIsWipedWithoutWrites) {
    TestFolder folder;
    auto file = makeFile(folder / "empty", "");
    RecordingSink sink;
    file->progressTarget = &sink;
    dispose(*file, false, true, 3);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_FALSE(std::filesystem::exists(file->path));
    EXPECT_EQ(file->messages.size(), 2u);
}

TEST(Dispose, MissingPathSaysNothing) {
    TestFolder folder;
    auto file = makeFile(folder / "gone", "x");
    std::filesystem::remove(file->path);
    EXPECT_NO_THROW(dispose(*file, true, true, 3));
    EXPECT_TRUE(file->messages.empty());
    EXPECT_EQ(file->state, kStateUntouched);
}

TEST(Dispose, ForceNormalGivesBackWritePermissionBeforeWiping) {
    TestFolder folder;
    auto file = makeFile(folder / "readonly", sampleBytes(1000));
    std::filesystem::permissions(file->path, std::filesystem::perms::owner_read);
    RecordingSink sink;
    bool writableWhileWiping = false;
    sink.onReport = [&] { writableWhileWiping = (modeOf(file->path) & 0200) != 0; };
    file->progressTarget = &sink;
    dispose(*file, true, true, 1);
    EXPECT_TRUE(writableWhileWiping);
    EXPECT_FALSE(std::filesystem::exists(file->path));
}

TEST(Dispose, FailureIsRecordedAndThrown) {
    TestFolder folder;
    std::filesystem::create_directories(folder / "busy" / "inside");
    writeTextFile(folder / "placeholder", "x");
    auto record = std::make_unique<SingleFile>(folder / "placeholder");
    record->path = folder / "busy"; // a folder that is not empty cannot be removed
    record->snapshot = {};          // nor is the folder the file recorded, which alone would refuse it
    EXPECT_THROW(dispose(*record, false, false, 0), std::filesystem::filesystem_error);
    EXPECT_EQ(record->state, kStateFailed);
    ASSERT_EQ(record->messages.size(), 2u);
    EXPECT_EQ(record->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(record->messages[0].code, 263);
    EXPECT_EQ(record->messages[0].text, L"Unable to delete " + pathText(folder / "busy"));
    EXPECT_EQ(record->messages[1].kind, MessageKind::Debug);
    EXPECT_EQ(record->messages[1].code, 263);
}

TEST(Dispose, AnotherFileUnderTheRecordedNameIsNeverDestroyed) {
    // The record's file was replaced by another one (a new version saved over it, or another job's
    // result): neither wiped nor removed, and the failure names it.
    for (bool wipeFirst : {false, true}) {
        TestFolder folder;
        auto record = makeFile(folder / "report.txt", "the version the job read");
        writeTextFile(folder / "newer", "a version saved meanwhile");
        std::filesystem::rename(folder / "newer", folder / "report.txt");
        EXPECT_ANY_THROW(dispose(*record, false, wipeFirst, 1));
        EXPECT_EQ(readTextFile(folder / "report.txt"), "a version saved meanwhile");
        ASSERT_FALSE(record->messages.empty());
        EXPECT_EQ(record->messages[0].text, L"Unable to delete " + pathText(folder / "report.txt"));
        EXPECT_EQ(record->messages[0].code, 263);
    }
}

TEST(Dispose, AWipeOnceBegunRunsToItsEndAfterAStopRequest) {
    // A file half overwritten would be neither the data nor gone; stopping is for the steps that follow.
    TestFolder folder;
    auto file = makeFile(folder / "big", std::string(3 * kMiB, 'a'));
    RecordingSink sink;
    sink.stopAfterReports = 1;
    file->progressTarget = &sink;
    EXPECT_NO_THROW(dispose(*file, false, true, 3));
    EXPECT_FALSE(std::filesystem::exists(file->path));
    EXPECT_EQ(sink.reports.size(), 6u); // 2 + 1 MiB in each of 3 passes, all written
    std::wstring path = pathText(file->path);
    EXPECT_EQ(texts(*file), (std::vector<std::wstring>{L"Wiped " + path, L"Deleted " + path}));
}

TEST(Dispose, ALinkIsRemovedAloneAndItsTargetNamed) {
    TestFolder folder;
    const std::string content = sampleBytes(5000);
    writeTextFile(folder / "outside.txt", content);
    std::filesystem::permissions(folder / "outside.txt", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(folder / "dropped");
    std::filesystem::create_symlink(folder / "outside.txt", folder / "dropped" / "link.txt");
    auto link = std::make_unique<SingleFile>(folder / "dropped" / "link.txt");

    dispose(*link, true, true, 3); // force-normal and wiping would both have reached the target

    EXPECT_FALSE(std::filesystem::is_symlink(folder / "dropped" / "link.txt"));
    EXPECT_EQ(readTextFile(folder / "outside.txt"), content);
    EXPECT_EQ(modeOf(folder / "outside.txt"), 0400u);
    ASSERT_EQ(link->messages.size(), 2u);
    EXPECT_EQ(link->messages[0].text, L"Deleted " + pathText(link->path));
    EXPECT_EQ(link->messages[1].kind, MessageKind::Warning);
    EXPECT_NE(link->messages[1].text.find(pathText(folder / "outside.txt")), std::wstring::npos);
}

TEST(Dispose, AFileWithOtherHardLinksIsRemovedButNotWiped) {
    TestFolder folder;
    const std::string content = sampleBytes(5000);
    auto file = makeFile(folder / "name-one", content);
    std::filesystem::create_hard_link(folder / "name-one", folder / "name-two");
    dispose(*file, false, true, 3);
    EXPECT_FALSE(std::filesystem::exists(folder / "name-one"));
    EXPECT_EQ(readTextFile(folder / "name-two"), content);
    ASSERT_EQ(file->messages.size(), 2u);
    EXPECT_EQ(file->messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(file->messages[1].text, L"Deleted " + pathText(folder / "name-one"));
}

TEST(MoveResult, ReplacesTheDestinationAndSetsTheTimes) {
    TestFolder folder;
    for (bool keepSourceTime : {true, false}) {
        auto source = makeFile(folder / "source.txt", "old content");
        std::filesystem::permissions(folder / "source.txt", static_cast<std::filesystem::perms>(0751));
        setLastWriteTime(source->path, 1000000000);
        source->setPath(source->path, kOriginGiven);
        TemporaryPath temporary = createTemporaryFile(source->path, kBesideReference);
        writeTextFile(temporary.path, "new content");
        SingleFile result(temporary.path, temporary.origin);

        std::int64_t before = currentTimeSeconds();
        moveResult(result, *source, source->path, keepSourceTime, true);

        EXPECT_EQ(readTextFile(source->path), "new content");
        EXPECT_FALSE(std::filesystem::exists(temporary.path));
        EXPECT_EQ(result.path, source->path);
        EXPECT_EQ(result.origin, kOriginGiven);
        FileStatus status = readFileStatus(source->path);
        if (keepSourceTime) {
            EXPECT_EQ(status.lastWriteTime, 1000000000);
        } else {
            EXPECT_GE(status.lastWriteTime, before);
            EXPECT_LE(status.lastWriteTime, currentTimeSeconds());
        }
        EXPECT_EQ(result.lastWriteTime, status.lastWriteTime);
        EXPECT_EQ(modeOf(source->path), 0751u & ~currentUmask()); // the source's, not the temporary's 0600
        EXPECT_EQ(texts(result), std::vector<std::wstring>{L"Moved to " + pathText(source->path)});
    }
}

TEST(MoveResult, FailureKeepsTheResultAndIsRecorded) {
    TestFolder folder;
    auto source = makeFile(folder / "source", "s");
    auto result = makeFile(folder / "result", "r");
    std::filesystem::path nowhere = folder / "missing-folder" / "destination";
    EXPECT_THROW(moveResult(*result, *source, nowhere, false, true), std::filesystem::filesystem_error);
    EXPECT_TRUE(std::filesystem::exists(folder / "result"));
    EXPECT_EQ(result->state, kStateFailed);
    ASSERT_EQ(result->messages.size(), 2u);
    EXPECT_EQ(result->messages[0].text, L"Unable to move " + pathText(folder / "result"));
    EXPECT_EQ(result->messages[0].code, 262);
    EXPECT_EQ(result->messages[1].kind, MessageKind::Debug);
    EXPECT_EQ(result->messages[1].code, 262);
}

// Another file system than the temporary folder's, when the machine has one we may write to.
std::filesystem::path otherFileSystem() {
    struct stat temp {
    }, shm{};
    if (::stat(std::filesystem::temp_directory_path().c_str(), &temp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        temp.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0) {
        return {};
    }
    return "/dev/shm";
}

TEST(MoveResult, AcrossFileSystemsCopiesThenDisposesOfTheResult) {
    std::filesystem::path other = otherFileSystem();
    if (other.empty()) {
        GTEST_SKIP() << "no second writable file system";
    }
    TestFolder folder;
    std::filesystem::path otherFolder = other / ("qm-test-" + randomUuidText());
    std::filesystem::create_directory(otherFolder);
    std::filesystem::path destination = otherFolder / "destination";
    writeTextFile(destination, "to be replaced");
    auto source = makeFile(folder / "source", "s");
    std::filesystem::permissions(folder / "source", static_cast<std::filesystem::perms>(0640));
    source->setPath(source->path, kOriginGiven);
    TemporaryPath temporary = createTemporaryFile(folder / "source", kBesideReference);
    std::string content = sampleBytes(3 * kMiB);
    writeTextFile(temporary.path, content);
    SingleFile result(temporary.path, temporary.origin);

    moveResult(result, *source, destination, false, true);

    EXPECT_EQ(readTextFile(destination), content);
    EXPECT_FALSE(std::filesystem::exists(temporary.path));
    EXPECT_EQ(modeOf(destination), 0640u & ~currentUmask());
    std::wstring from = pathText(temporary.path);
    EXPECT_EQ(texts(result), (std::vector<std::wstring>{L"Wiped " + from, L"Deleted " + from,
                                                        L"Moved to " + pathText(destination)}));
    auto entries = std::distance(std::filesystem::directory_iterator(otherFolder),
                                 std::filesystem::directory_iterator());
    std::filesystem::remove_all(otherFolder);
    EXPECT_EQ(entries, 1); // no temporary copy left beside the destination
}

TEST(MoveResult, FailedCopyAcrossFileSystemsLeavesNoPartialFile) {
    std::filesystem::path other = otherFileSystem();
    if (other.empty()) {
        GTEST_SKIP() << "no second writable file system";
    }
    TestFolder folder;
    std::filesystem::path otherFolder = other / ("qm-test-" + randomUuidText());
    std::filesystem::create_directory(otherFolder);
    std::filesystem::path destination = otherFolder / "destination";
    writeTextFile(destination, "kept");
    auto source = makeFile(folder / "source", "s");
    auto result = makeFile(folder / "result", "r");
    std::filesystem::create_directory(folder / "unreadable");
    result->path = folder / "unreadable"; // renaming it elsewhere needs a copy, and reading it fails

    EXPECT_THROW(moveResult(*result, *source, destination, false, true), std::filesystem::filesystem_error);

    EXPECT_EQ(readTextFile(destination), "kept");
    auto entries = std::distance(std::filesystem::directory_iterator(otherFolder),
                                 std::filesystem::directory_iterator());
    std::filesystem::remove_all(otherFolder);
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "unreadable"));
    EXPECT_EQ(result->state, kStateFailed);
    ASSERT_EQ(result->messages.size(), 2u);
    EXPECT_EQ(result->messages[0].code, 262);
    EXPECT_NE(result->messages[1].text.find(L"read"), std::wstring::npos) << result->messages[1].text;
}

TEST(FlushFileSystem, AcceptsFilesAndFoldersAndRejectsMissingPaths) {
    TestFolder folder;
    writeTextFile(folder / "f", "x");
    EXPECT_NO_THROW(flushFileSystem(folder / "f"));
    EXPECT_NO_THROW(flushFileSystem(folder.path()));
    EXPECT_NO_THROW(flushFileSystems({folder / "f", folder.path()}));
    EXPECT_THROW(flushFileSystem(folder / "missing"), std::filesystem::filesystem_error);
}

} // namespace
