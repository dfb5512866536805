#include "about/AboutCommand.h"

#include "about/cAbout.h"

namespace quillmarsh {

void runAboutBox(wxWindow* parent) {
    cAbout box(parent);
    box.ShowModal();
}

} // namespace quillmarsh
