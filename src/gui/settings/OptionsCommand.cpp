#include "settings/OptionsCommand.h"

#include "app/cMain.h"
#include "settings/cConfig.h"

namespace quillmarsh {

void runOptionsDialog(cMain& window) {
    Parameters copy = window.settings();
    bool accepted = false;
    {
        cConfig dialog(&window, &copy);
        accepted = dialog.ShowModal() == wxID_OK;
        // The dialog goes here; a page still open writes into the copy, which Cancel then drops.
    }
    if (accepted) {
        window.applyOptions(copy);
    }
}

} // namespace quillmarsh
