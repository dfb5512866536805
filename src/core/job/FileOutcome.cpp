#include "job/FileOutcome.h"

#include <algorithm>

namespace quillmarsh {

namespace {

FileOutcome outcomeOf(const SingleFile& file) {
    FileOutcome outcome;
    outcome.path = file.path;
    outcome.digest = file.digest;
    outcome.digestId = file.digestId;
    auto error = std::find_if(file.messages.begin(), file.messages.end(),
                              [](const FileMessage& m) { return m.kind == MessageKind::Error; });
    if (error != file.messages.end()) {
        outcome.kind = FileOutcome::Kind::Failed;
        outcome.reason = error->forUser.empty() ? error->text : error->forUser;
        outcome.reasonCode = error->code;
    } else if (file.hasMessage(MessageKind::Fatal)) {
        outcome.kind = FileOutcome::Kind::UserBreak;
    } else if (file.state == kStateDone) {
        outcome.kind = FileOutcome::Kind::Done;
    } else if (file.state == kStateFailed) {
        outcome.kind = FileOutcome::Kind::Failed;
    }
    return outcome;
}

} // namespace

std::vector<FileOutcome> collectFileOutcomes(const FileList& files) {
    std::vector<FileOutcome> outcomes;
    outcomes.reserve(files.size());
    for (const auto& file : files) {
        outcomes.push_back(outcomeOf(*file));
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const FileOutcome& a, const FileOutcome& b) { return a.path < b.path; });
    return outcomes;
}

std::string digestLine(const FileOutcome& outcome) {
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : outcome.digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    std::string name;
    bool escaped = false;
    for (char c : outcome.path.native()) {
        switch (c) {
        case '\\':
            name += "\\\\";
            escaped = true;
            break;
        case '\n':
            name += "\\n";
            escaped = true;
            break;
        case '\r':
            name += "\\r";
            escaped = true;
            break;
        default:
            name += c;
        }
    }
    return (escaped ? "\\" : "") + hex + "  " + name + "\n";
}

} // namespace quillmarsh
