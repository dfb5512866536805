#include "settings/cConfig_Advanced.h"

#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"
#include "settings/AdvancedPageTexts.h"
#include "settings/PartitionSizes.h"
#include "settings/Pickers.h"
#include "settings/TempFolderCheck.h"
#include "settings/WarningBox.h"

#include <system_error>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

cConfig_Advanced::cConfig_Advanced(wxWindow* parent, Parameters* edited)
    : MyConfig_Advanced(parent), settings(edited) {
    compatibility->SetValue(settings->compatibilityMode);
    multithreading->SetValue(settings->useMultithreading);
    partitioning->SetValue(settings->useCHUNKing);
    blockSize->ChangeValue(wxString::Format("%d", settings->cHunkSizeInMB));
    threshold->ChangeValue(wxString::Format("%d", settings->cHunkThreasholdInMB));
    freeMemory->SetLabel(wxString::FromUTF8(freeMemoryLabel(freePhysicalMemoryBytes())));
    tempFolder->ChangeValue(wxString::FromUTF8(settings->tempPath));
    showFreeSpace();
    partitioning->Enable(multithreading->GetValue());
    enableSizes(partitioning->GetValue());
}

cConfig_Advanced::~cConfig_Advanced() {
    settings->useMultithreading = multithreading->GetValue();
    settings->useCHUNKing = partitioning->GetValue();

    settings->tempPath = tempFolder->GetValue().utf8_string();
    if (checkTempFolder(settings->tempPath)) {
        showSettingWarning(GetParent(),
                           _("Preferred temporary path refers to a wrong/readonly filesystem.\n") +
                               _("Due to that, it has been assigned to the default standard path "
                                 "instead.\n\n") +
                               "TEMP='" + wxString::FromUTF8(settings->tempPath) + "'\n");
    }
    settings->compatibilityMode = compatibility->GetValue();

    const PartitionSizes sizes =
        correctPartitionSizes(readLeadingInteger(threshold->GetValue().utf8_string(), kMinimumThresholdMb),
                              readLeadingInteger(blockSize->GetValue().utf8_string(), kMinimumBlockSizeMb));
    settings->cHunkThreasholdInMB = sizes.thresholdMb;
    if (sizes.thresholdRaised) {
        threshold->ChangeValue(wxString::Format("%d", sizes.thresholdMb));
        showSettingWarning(GetParent(),
                           wxString::Format(_("Minimal threshold file size has to be at least %d MB.\n"
                                              "Due to that, it has been set to %d MB.\n"),
                                            kMinimumThresholdMb, sizes.thresholdMb));
    }
    settings->cHunkSizeInMB = sizes.blockSizeMb;
    if (sizes.blockSizeForced) {
        blockSize->ChangeValue(wxString::Format("%d", sizes.blockSizeMb));
        showSettingWarning(GetParent(),
                           _("Block partitioning size has to be less than Threshold value.\n") +
                               wxString::Format(_("Due to that, block partitioning size is forced "
                                                  "to %d MB.\n"),
                                                sizes.blockSizeMb));
    }
}

void cConfig_Advanced::checkBoxToggled(int id) {
    if (id == ids::options::kMultithreading) {
        const bool threads = multithreading->GetValue();
        partitioning->Enable(threads);
        if (partitioning->GetValue()) {
            enableSizes(threads);
        }
    } else if (id == ids::options::kPartitioning) {
        enableSizes(partitioning->GetValue());
    }
}

void cConfig_Advanced::buttonPressed(int id) {
    switch (id) {
    case ids::options::kPickTempFolder:
        pickFolder();
        break;
    case ids::options::kSystemTempFolder:
        tempFolder->ChangeValue(wxString::FromUTF8(quillmarsh::systemTempFolder()));
        showFreeSpace();
        break;
    case ids::options::kRelativeTempFolder:
        tempFolder->ChangeValue(wxEmptyString);
        freeSpace->ChangeValue(wxString::FromUTF8(kDynamicTempFolderText));
        break;
    default:
        break;
    }
}

void cConfig_Advanced::enableSizes(bool enable) {
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{blockSizeLabel, blockSize, thresholdLabel, threshold, freeMemory}) {
        control->Enable(enable);
    }
}

void cConfig_Advanced::showFreeSpace() {
    const std::string folder = tempFolder->GetValue().utf8_string();
    if (folder.empty()) {
        freeSpace->ChangeValue(wxString::FromUTF8(kDynamicTempFolderText));
        return;
    }
    std::error_code error;
    const std::uint64_t bytes = freeDiskSpaceBytes(folder, error);
    freeSpace->ChangeValue(
        error ? _("The free space of the disk containing the temporary folder cannot be read.")
              : wxString::FromUTF8(freeSpaceText(bytes)));
}

void cConfig_Advanced::pickFolder() {
    const wxString start = wxString::FromUTF8(folderPickerStart(tempFolder->GetValue().utf8_string()));
    FolderPicker dialog(this, _("Save Temp Folder"), start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) {
        tempFolder->ChangeValue(dialog.GetPath());
        showFreeSpace();
    }
}

} // namespace quillmarsh
