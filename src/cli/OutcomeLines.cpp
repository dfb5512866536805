#include "OutcomeLines.h"

#include "platform/TextConversion.h"

#include <cstdio>

namespace quillmarsh::cli {

namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string escapedControl(unsigned char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default: {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02X", c);
        return text;
    }
    }
}

// One line of an Error message: its line breaks become spaces, trailing blanks go.
std::string oneLine(const std::wstring& text) {
    std::string line = narrow(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

} // namespace

std::string quotedPath(const std::filesystem::path& path) {
    const std::string& text = path.native();
    bool plain = true;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\'' || c == '\\' || isControl(c)) {
            plain = false;
        }
    }
    if (plain) {
        return text;
    }
    std::string quoted = "'";
    for (unsigned char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (isControl(c)) {
            quoted += escapedControl(c);
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "'";
}

std::string failureLine(const FileOutcome& outcome) {
    std::string line = "quillmarsh-cli: " + quotedPath(outcome.path) + ": ";
    line += outcome.reason.empty() ? std::string("failed") : oneLine(outcome.reason);
    if (outcome.reasonCode != 0) {
        line += " (Code: " + std::to_string(outcome.reasonCode) + ")";
    }
    return line + "\n";
}

std::string doneLine(const FileOutcome& outcome) {
    return quotedPath(outcome.path) + ": done\n";
}

std::string verifyLine(const FileOutcome& outcome) {
    switch (outcome.kind) {
    case FileOutcome::Kind::Done:
        return "OK  " + quotedPath(outcome.path) + "\n";
    case FileOutcome::Kind::Failed:
        return "FAILED  " + quotedPath(outcome.path) + ": " +
               (outcome.reason.empty() ? std::string("failed") : oneLine(outcome.reason)) + "\n";
    case FileOutcome::Kind::UserBreak:
        return "FAILED  " + quotedPath(outcome.path) + ": User Break\n";
    case FileOutcome::Kind::Untouched:
        break;
    }
    return "FAILED  " + quotedPath(outcome.path) + ": not checked\n";
}

} // namespace quillmarsh::cli
