#include "app/NoDisplayMessage.h"

namespace quillmarsh {

namespace {

bool named(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

std::string noDisplayMessage(const char* display, const char* waylandDisplay) {
    std::string text = "quillmarsh: no display found";
    if (named(display) || named(waylandDisplay)) {
        text += " (cannot open";
        if (named(display)) {
            text += std::string(" DISPLAY=") + display;
        }
        if (named(waylandDisplay)) {
            text += std::string(named(display) ? " or" : "") + " WAYLAND_DISPLAY=" + waylandDisplay;
        }
        text += ")";
    }
    text += ".\nQuillmarsh is a desktop program: start it from a desktop session, or use quillmarsh-cli to "
            "encrypt, decrypt or digest files from a terminal.\n";
    return text;
}

} // namespace quillmarsh
