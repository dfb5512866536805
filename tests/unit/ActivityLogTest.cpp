#include "log/ActivityLog.h"

#include "job/Finder.h"
#include "job/LogDeletion.h"
#include "log/JobLog.h"
#include "log/TextReader.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace quillmarsh;
namespace fs = std::filesystem;
namespace pt = boost::posix_time;

namespace {

const pt::ptime kNoon(boost::gregorian::date(2024, 3, 5), pt::hours(12) + pt::minutes(8) + pt::seconds(9));

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FileMessage message(MessageKind kind, std::wstring text, std::int32_t code = 0, long micros = 0) {
    return FileMessage{kind, std::move(text), code, kNoon + pt::microseconds(micros)};
}

class ActivityLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "activity log-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder = pattern;
        logPath = folder / "aeslog.txt";
    }
    void TearDown() override {
        detachActivityLog(sink);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A record on a real (empty) file of the test folder.
    std::unique_ptr<SingleFile> record(const std::string& name, std::int32_t state = kStateDone) {
        const fs::path path = folder / name;
        std::ofstream(path).close();
        auto file = std::make_unique<SingleFile>(path);
        file->state = state;
        return file;
    }

    fs::path folder;
    fs::path logPath;
    LogSinkPtr sink;
};

// The text of each line after " => ", without the code part and the newline.
std::vector<std::string> texts(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        std::string text = line.substr(line.find(" => ") + 4);
        text = text.substr(0, text.find(" (Code: "));
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        result.push_back(text);
    }
    return result;
}

} // namespace

TEST(LogLineTest, TimeStampLeavesOutAZeroFraction) {
    EXPECT_EQ(logTimeStamp(kNoon), "2024-03-05T12:08:09");
    EXPECT_EQ(logTimeStamp(kNoon + pt::microseconds(120)), "2024-03-05T12:08:09.000120");
    EXPECT_EQ(logTimeStamp(kNoon + pt::microseconds(999999)), "2024-03-05T12:08:09.999999");
}

TEST(LogLineTest, LineFormatByKindAndCode) {
    struct Case {
        FileMessage message;
        std::string expected;
    };
    const fs::path path = "/home/me/doc é.txt";
    const std::vector<Case> cases = {
        {message(MessageKind::Result, L"Encrypted to /home/me/doc é.txt.aes", 0, 5),
         "2024-03-05T12:08:09.000005 (info) /home/me/doc é.txt => Encrypted to /home/me/doc é.txt.aes\n"},
        {message(MessageKind::Info, L"step"), "2024-03-05T12:08:09 (info) /home/me/doc é.txt => step\n"},
        {message(MessageKind::Debug, L"why", 263),
         "2024-03-05T12:08:09 (debug) /home/me/doc é.txt => why (Code: 263) \n"},
        {message(MessageKind::Warning, L"w", -4), "2024-03-05T12:08:09 (warning) /home/me/doc é.txt => w\n"},
        {message(MessageKind::Error, L"Unable to encrypt file", 263, 1),
         "2024-03-05T12:08:09.000001 (error) /home/me/doc é.txt => Unable to encrypt file (Code: 263) \n"},
        {message(MessageKind::Fatal, L"User Break", 0),
         "2024-03-05T12:08:09 (fatal) /home/me/doc é.txt => User Break\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeMessageLine(c.message, path), c.expected);
    }
}

TEST_F(ActivityLogTest, VerbosityTableWithBlocks) {
    auto file = record("f");
    file->addMessage(MessageKind::Info, L"first info");
    file->addMessage(MessageKind::Result, L"result");
    file->addMessage(MessageKind::Info, L"step");
    file->addMessage(MessageKind::Error, L"error", 263);
    file->addMessage(MessageKind::Debug, L"debug", 263);

    FileList blocks;
    blocks.push_back(record("b1", kStateDone));
    blocks.push_back(record("b2", kStateUntouched));
    blocks.push_back(record("b3", kStateFailed));
    blocks[0]->addMessage(MessageKind::Info, L"block info");
    blocks[0]->addMessage(MessageKind::Warning, L"block warning");
    blocks[1]->addMessage(MessageKind::Error, L"never shown");
    blocks[2]->addMessage(MessageKind::Error, L"block error", 258);
    blocks[2]->addMessage(MessageKind::Debug, L"block debug", 258);
    for (const auto& block : blocks) {
        block->parent = file.get();
        file->blocks.push_back(block.get());
    }

    const std::vector<std::vector<std::string>> expected = {
        {},
        {"error", "debug"},
        {"result", "error", "debug"},
        {"first info", "block warning", "block error", "block debug", "result", "step", "error", "debug"},
        {"first info", "block info", "block warning", "block error", "block debug", "result", "step", "error",
         "debug"},
    };
    for (int level = 0; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const std::vector<std::string> lines = composeFileLines(*file, level);
        EXPECT_EQ(texts(lines), expected[level]);
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(" " + file->path.string() + " => "), std::string::npos)
                << "block lines name the file";
        }
    }

    auto warnedFirst = record("g");
    warnedFirst->addMessage(MessageKind::Warning, L"warned");
    warnedFirst->addMessage(MessageKind::Info, L"info");
    EXPECT_EQ(texts(composeFileLines(*warnedFirst, 1)), std::vector<std::string>{"warned"});
    EXPECT_TRUE(composeFileLines(*record("silent"), 4).empty());
}

TEST(JobLogSummaryTest, ExactText) {
    JobLogRequest request;
    request.mode = kModeAutomatic;
    request.multithreading = true;
    request.blockPartitioning = false;
    request.summaryLines = "Processed 2 file(s), 10 bytes\nWith 1 error(s), 0 warning(s), 0 break(s)\n"
                           "Time elapsed 0.50 sec (0.00 MByte/sec)\n";
    EXPECT_EQ(composeExecutionSummary(request), "\n----------EXECUTION SUMMARY----------\n"
                                                "Processed 2 file(s), 10 bytes\n"
                                                "With 1 error(s), 0 warning(s), 0 break(s)\n"
                                                "Time elapsed 0.50 sec (0.00 MByte/sec)\n"
                                                "# Automatic mode\n"
                                                "# Multithreading was turned on\n"
                                                "# Block partitioning feature was turned off\n"
                                                "-------------------------------------\n\n");
    const std::vector<std::pair<int, std::string>> modes = {{kModeEncryption, "# Encryption mode\n"},
                                                            {kModeDecryption, "# Decryption mode\n"},
                                                            {kModeDigest, "# Digest mode\n"}};
    request.summaryLines.clear();
    request.blockPartitioning = true;
    for (const auto& [mode, line] : modes) {
        request.mode = mode;
        EXPECT_NE(composeExecutionSummary(request).find("----------\n" + line +
                                                        "# Multithreading was turned on\n"
                                                        "# Block partitioning feature was turned on\n"),
                  std::string::npos);
    }
}

TEST_F(ActivityLogTest, JobLogThroughTheSink) {
    FileList files;
    files.push_back(record("b.txt"));
    files.push_back(record("a.txt"));
    files.push_back(record("never", kStateUntouched));
    files[0]->messages.push_back(message(MessageKind::Result, L"Encrypted to b.txt.aes", 0, 42));
    files[0]->messages.push_back(message(MessageKind::Info, L"not at minimal"));
    files[1]->messages.push_back(message(MessageKind::Error, L"Unable to encrypt file", 263));
    files[2]->messages.push_back(message(MessageKind::Error, L"skipped: never processed", 1));

    JobLogRequest request;
    request.verbosityLevel = 2;
    request.mode = kModeEncryption;
    request.summaryLines = "S\n";
    const std::string summaryOff =
        "\n----------EXECUTION SUMMARY----------\nS\n# Encryption mode\n"
        "# Multithreading was turned off\n# Block partitioning feature was turned off\n"
        "-------------------------------------\n\n";
    const std::string b =
        "2024-03-05T12:08:09.000042 (info) " + (folder / "b.txt").string() + " => Encrypted to b.txt.aes\n";
    const std::string a = "2024-03-05T12:08:09 (error) " + (folder / "a.txt").string() +
                          " => Unable to encrypt file (Code: 263) \n";

    sink = attachActivityLog(logPath.string());
    ASSERT_TRUE(writeJobLog(files, request));
    EXPECT_EQ(readAll(logPath), b + a + summaryOff) << "discovery order without multithreading";

    request.multithreading = true;
    request.verbosityLevel = 0;
    ASSERT_TRUE(writeJobLog(files, request));
    std::string summaryOn = summaryOff;
    summaryOn.replace(summaryOn.find("turned off"), 10, "turned on");
    EXPECT_EQ(readAll(logPath), b + a + summaryOff + summaryOn) << "level 0 writes the summary only";

    request.verbosityLevel = 1;
    ASSERT_TRUE(writeJobLog(files, request));
    request.verbosityLevel = 2;
    Finder::SortNameIncreasing(files); // what the job does first with multithreading on
    ASSERT_TRUE(writeJobLog(files, request));
    EXPECT_EQ(readAll(logPath), b + a + summaryOff + summaryOn + a + summaryOn + a + b + summaryOn)
        << "the files in the order of the list";
    EXPECT_EQ(files[0]->path, folder / "a.txt");
    EXPECT_EQ(files[2]->path, folder / "never");
}

TEST_F(ActivityLogTest, RawRecordAndNoSink) {
    EXPECT_TRUE(writeLogRecord("before any sink\n"));
    EXPECT_FALSE(fs::exists(logPath));

    sink = attachActivityLog(logPath.string());
    EXPECT_FALSE(fs::exists(logPath)) << "attaching alone creates no file";
    const std::string text =
        "Unable to process any file. The maximum path allowed by the Operating System has been exceeded!\n";
    ASSERT_TRUE(writeLogRecord(text, LogSeverity::error));
    EXPECT_EQ(readAll(logPath), text);
    ASSERT_TRUE(writeLogRecord("no newline"));
    EXPECT_EQ(readAll(logPath), text + "no newline\n");

    detachActivityLog(sink);
    EXPECT_TRUE(writeLogRecord("after detach\n"));
    EXPECT_EQ(readAll(logPath), text + "no newline\n");
}

TEST_F(ActivityLogTest, EachAttachEmptiesTheFileOnItsFirstRecordOnly) {
    std::ofstream(logPath) << "from an earlier run\n";
    sink = attachActivityLog(logPath.string());
    detachActivityLog(sink);
    EXPECT_EQ(readAll(logPath), "from an earlier run\n") << "no record, no change";

    sink = attachActivityLog(logPath.string());
    ASSERT_TRUE(writeLogRecord("one\n"));
    ASSERT_TRUE(writeLogRecord("two\n"));
    EXPECT_EQ(readAll(logPath), "one\ntwo\n");
    detachActivityLog(sink);

    sink = attachActivityLog(logPath.string());
    ASSERT_TRUE(writeLogRecord("three\n"));
    EXPECT_EQ(readAll(logPath), "three\n");
}

TEST_F(ActivityLogTest, AnAppendingSinkKeepsWhatTheFileHeld) {
    std::ofstream(logPath) << "the window's job\n";
    sink = attachActivityLog(logPath.string(), LogFileBackend::Start::Append);
    ASSERT_TRUE(writeLogRecord("a terminal's job\n"));
    detachActivityLog(sink);
    sink = attachActivityLog(logPath.string(), LogFileBackend::Start::Append);
    ASSERT_TRUE(writeLogRecord("another terminal's job\n"));
    EXPECT_EQ(readAll(logPath), "the window's job\na terminal's job\nanother terminal's job\n");
    detachActivityLog(sink);

    // The window's next run starts the log afresh, as before.
    sink = attachActivityLog(logPath.string());
    ASSERT_TRUE(writeLogRecord("the window again\n"));
    EXPECT_EQ(readAll(logPath), "the window again\n");
}

TEST_F(ActivityLogTest, UnwritableLogReportsFailureAndKeepsTheJob) {
    FileList files;
    files.push_back(record("f"));
    files[0]->messages.push_back(message(MessageKind::Result, L"done"));
    JobLogRequest request;
    for (const fs::path& bad : {folder / "f" / "under a file.txt", fs::path("/dev/full")}) {
        SCOPED_TRACE(bad.string());
        sink = attachActivityLog(bad.string());
        EXPECT_FALSE(writeJobLog(files, request));
        EXPECT_FALSE(writeLogRecord("x\n"));
        detachActivityLog(sink);
    }
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->messages.size(), 1u);
}

TEST_F(ActivityLogTest, TheLogIsCreatedPrivateAndNeverWrittenThroughALinkOrIntoAnotherUsersFile) {
    sink = attachActivityLog(logPath.string());
    ASSERT_TRUE(writeLogRecord("mine\n"));
    detachActivityLog(sink);
    EXPECT_EQ(fs::status(logPath).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link planted where the log goes, after any check could have looked.
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "not a log\n";
    fs::create_symlink(victim, folder / "planted.log");
    sink = attachActivityLog((folder / "planted.log").string());
    EXPECT_FALSE(writeLogRecord("x\n"));
    detachActivityLog(sink);
    EXPECT_EQ(readAll(victim), "not a log\n");

    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
        sink = attachActivityLog(victim.string());
        EXPECT_FALSE(writeLogRecord("x\n"));
        detachActivityLog(sink);
        EXPECT_EQ(readAll(victim), "not a log\n");
    }
}

TEST_F(ActivityLogTest, DeletingALogThatIsALinkRemovesTheLinkAlone) {
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "not a log\n";
    fs::create_symlink(victim, logPath);
    Parameters settings;
    settings.logFilename = logPath.string();
    settings.turnOnWipingforTempFiles = true;
    EXPECT_TRUE(disposeOfLogFile(settings));
    EXPECT_FALSE(fs::is_symlink(logPath));
    EXPECT_EQ(readAll(victim), "not a log\n");
}

TEST_F(ActivityLogTest, DeletingTheLog) {
    Parameters settings;
    settings.logFilename = logPath.string();

    sink = attachActivityLog(logPath.string());
    EXPECT_TRUE(deleteActivityLog(sink, settings)) << "a missing log is not an error";
    ASSERT_TRUE(sink);
    ASSERT_TRUE(writeLogRecord("after the first delete\n"));
    EXPECT_EQ(readAll(logPath), "after the first delete\n");

    EXPECT_TRUE(deleteActivityLog(sink, settings));
    EXPECT_FALSE(fs::exists(logPath));
    ASSERT_TRUE(writeLogRecord("new file\n"));
    EXPECT_EQ(readAll(logPath), "new file\n");

    // A new path in the settings takes effect with the delete command.
    const fs::path moved = folder / "other.txt";
    settings.logFilename = moved.string();
    EXPECT_TRUE(deleteActivityLog(sink, settings));
    ASSERT_TRUE(writeLogRecord("moved\n"));
    EXPECT_EQ(readAll(moved), "moved\n");
    EXPECT_EQ(readAll(logPath), "new file\n") << "the old path is not the one in the settings any more";
}

TEST_F(ActivityLogTest, AReaderThatCannotStartOrFailsAtOnceSaysWhy) {
    EXPECT_EQ(startTextReader((folder / "no such reader").string(), "log.txt"), "No such file or directory");
    EXPECT_EQ(startTextReader(folder.string(), "log.txt"), "Permission denied");
    EXPECT_EQ(readerCommandLine("/usr/bin/xdg-open", "/tmp/my log.txt"), "/usr/bin/xdg-open /tmp/my log.txt");

    // A launcher that finds nothing to open the file with ends at once with a failure status.
    const fs::path launcher = folder / "launcher.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexit 3\n";
    fs::permissions(launcher, fs::perms::owner_all);
    std::promise<std::string> reported;
    EXPECT_EQ(startTextReader(launcher.string(), "log.txt",
                              [&](const std::string& why) { reported.set_value(why); }),
              std::nullopt);
    auto failure = reported.get_future();
    ASSERT_EQ(failure.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(failure.get(), "it ended with status 3");
}

TEST_F(ActivityLogTest, ReaderGetsTheLogPathAsOneArgument) {
    const fs::path reader = folder / "fake reader.sh";
    const fs::path record = folder / "argv.txt";
    // An open file of ours must not reach the reader.
    const int ours = ::open((folder / "held open").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(ours, 3);
    std::ofstream(reader) << "#!/bin/sh\n"
                             "if [ -e /proc/$$/fd/" +
                                 std::to_string(ours) +
                                 " ]; then held=leaked; else held=closed; fi\n"
                                 "printf '%s\\n' \"$held\" \"$#\" \"$@\" > \"$0.part\"\n"
                                 "mv \"$0.part\" \"" +
                                 record.string() + "\"\n";
    fs::permissions(reader, fs::perms::owner_all);
    const std::string logWithSpace = (folder / "my log; $(touch pwned).txt").string();

    ASSERT_TRUE(openInTextReader(reader.string(), logWithSpace));
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(ours);
    EXPECT_EQ(readAll(record), "closed\n1\n" + logWithSpace + "\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    EXPECT_FALSE(openInTextReader((folder / "no such reader").string(), logWithSpace));
    EXPECT_FALSE(openInTextReader(folder.string(), logWithSpace));
    EXPECT_FALSE(openInTextReader("", logWithSpace));
}
