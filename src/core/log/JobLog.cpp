#include "log/JobLog.h"

#include "log/ActivityLog.h"
#include "log/LogEmitter.h"

namespace quillmarsh {

namespace {

int kindValue(MessageKind kind) {
    return static_cast<int>(kind);
}

// Which of the file's own messages a level lets through.
bool fileMessageShown(MessageKind kind, int level) {
    switch (level) {
    case 1:
        return kindValue(kind) > kindValue(MessageKind::Info);
    case 2:
        return kind != MessageKind::Info;
    default:
        return level >= 3;
    }
}

// Which messages of the file's blocks a level lets through.
bool blockMessageShown(MessageKind kind, int level) {
    return level >= 4 || (level == 3 && kindValue(kind) > kindValue(MessageKind::Info));
}

const char* modeLine(int mode) {
    switch (mode) {
    case kModeEncryption:
        return "# Encryption mode";
    case kModeDecryption:
        return "# Decryption mode";
    case kModeAutomatic:
        return "# Automatic mode";
    case kModeDigest:
        return "# Digest mode";
    }
    return "";
}

} // namespace

std::vector<std::string> composeFileLines(const SingleFile& file, int level) {
    std::vector<std::string> lines;
    if (level <= 0 || file.messages.empty()) {
        return lines;
    }
    auto message = file.messages.begin();
    if (fileMessageShown(message->kind, level)) {
        lines.push_back(composeMessageLine(*message, file.path));
    }
    if (level >= 3) {
        for (const SingleFile* block : file.blocks) {
            if (block == nullptr || block->state == kStateUntouched) {
                continue;
            }
            for (const FileMessage& blockMessage : block->messages) {
                if (blockMessageShown(blockMessage.kind, level)) {
                    lines.push_back(composeMessageLine(blockMessage, file.path));
                }
            }
        }
    }
    for (++message; message != file.messages.end(); ++message) {
        if (fileMessageShown(message->kind, level)) {
            lines.push_back(composeMessageLine(*message, file.path));
        }
    }
    return lines;
}

std::string composeExecutionSummary(const JobLogRequest& request) {
    std::string text = "\n----------EXECUTION SUMMARY----------\n";
    text += request.summaryLines;
    text += request.verification ? "# Verify mode" : modeLine(request.mode);
    text += "\n# Multithreading was turned ";
    text += request.multithreading ? "on" : "off";
    text += "\n# Block partitioning feature was turned ";
    text += request.blockPartitioning ? "on" : "off";
    text += "\n";
    text += "-------------------------------------\n\n";
    return text;
}

bool writeJobLog(const FileList& files, const JobLogRequest& request) {
    try {
        LogEmitter emitter;
        // Lines go out in records of about 64 KiB, so a job of thousands of files costs a few writes,
        // not one per line. Each line ends with a line break, as the log file gives a record.
        constexpr std::size_t kRecordBytes = 64 * 1024;
        std::string record;
        for (const auto& file : files) {
            if (file->state == kStateUntouched) {
                continue;
            }
            for (const std::string& line : composeFileLines(*file, request.verbosityLevel)) {
                record += line;
                if (line.empty() || line.back() != '\n') {
                    record += '\n';
                }
                if (record.size() >= kRecordBytes) {
                    emitter.emit(record, LogSeverity::info);
                    record.clear();
                }
            }
        }
        if (!record.empty()) {
            emitter.emit(record, LogSeverity::info);
        }
        emitter.emit(composeExecutionSummary(request), LogSeverity::info);
        return true;
    } catch (...) {
        // The log is lost, never the job: the caller tells the user.
        return false;
    }
}

} // namespace quillmarsh
