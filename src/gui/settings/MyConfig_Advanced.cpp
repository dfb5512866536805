#include "settings/MyConfig_Advanced.h"

#include "app/Fonts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Advanced::MyConfig_Advanced(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Advanced configuration"),
                   _("Low-level features: compatibility with files of Quillmarsh Lite, multithreading, "
                     "block partitioning of big files, and the folder for temporary files.")) {
    const int gap = FromDIP(4);
    compatibility = makeCheckBox(this, kCompatibility, _("Quillmarsh Lite Compatibility mode"),
                                 _("Needed to decrypt files made by Quillmarsh Lite; switching it off makes "
                                   "decryption slightly faster. (Hint: on)"));
    body->Add(compatibility, 0, wxALL, gap);
    multithreading = makeCheckBox(this, kMultithreading, _("Use multithreading"),
                                  _("Files are processed on all available processor threads. (Hint: on)"));
    body->Add(multithreading, 0, wxALL, gap);

    auto* threads = new wxStaticBoxSizer(wxVERTICAL, this, _("Multithreading"));
    wxStaticBox* threadsBox = threads->GetStaticBox();
    partitioning = makeCheckBox(threadsBox, kPartitioning, _("Use block partitioning feature"),
                                _("Files above the threshold are split into blocks that are processed on all "
                                  "threads at once. Needs a fast temporary folder (SSD) and about 700 MB of "
                                  "free memory; possible with the \"cbc\" mode only."));
    threads->Add(partitioning, 0, wxALL, gap);
    auto* sizes = new wxFlexGridSizer(2, gap, FromDIP(8));
    sizes->AddGrowableCol(0);
    const wxString blockTip = _("The size of a block, at least 10 MB. Smaller blocks use the threads better "
                                "and make the result slightly bigger.");
    blockSizeLabel = makeLabel(threadsBox, kBlockSizeLabel, _("Block partitioning size (in MB)"), blockTip);
    sizes->Add(blockSizeLabel, 0, wxALIGN_CENTER_VERTICAL);
    blockSize = new wxTextCtrl(threadsBox, kBlockSize, wxEmptyString, wxDefaultPosition,
                               wxSize(FromDIP(80), -1), wxTE_RIGHT);
    blockSize->SetToolTip(blockTip);
    sizes->Add(blockSize, 0);
    const wxString thresholdTip = _("Files bigger than this are split into blocks; it must be at least the "
                                    "block size.");
    thresholdLabel =
        makeLabel(threadsBox, kThresholdLabel, _("Minimal threshold file size (in MB)"), thresholdTip);
    sizes->Add(thresholdLabel, 0, wxALIGN_CENTER_VERTICAL);
    threshold = new wxTextCtrl(threadsBox, kThreshold, wxEmptyString, wxDefaultPosition,
                               wxSize(FromDIP(80), -1), wxTE_RIGHT);
    threshold->SetToolTip(thresholdTip);
    sizes->Add(threshold, 0);
    threads->Add(sizes, 0, wxEXPAND | wxALL, gap);
    freeMemory = new wxStaticText(threadsBox, wxID_ANY, wxEmptyString);
    threads->Add(freeMemory, 0, wxALL, gap);
    body->Add(threads, 0, wxEXPAND | wxALL, gap);

    auto* temporary = new wxStaticBoxSizer(wxVERTICAL, this, _("Temporary folder"));
    wxStaticBox* temporaryBox = temporary->GetStaticBox();
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    tempFolderLabel = new wxStaticText(temporaryBox, kTempFolderLabel, _("Set preferred temporary path"));
    labelRow->Add(tempFolderLabel, 1, wxALIGN_CENTER_VERTICAL);
    const wxFont smallFont = fontOrFallback(6, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL, "Segoe UI");
    systemTempFolder = new wxButton(temporaryBox, kSystemTempFolder, _("STD"), wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT);
    systemTempFolder->SetFont(smallFont);
    systemTempFolder->SetToolTip(_("Temporary files go to the system's standard temporary folder: best for "
                                   "network targets, slow devices or little free space."));
    labelRow->Add(systemTempFolder, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    relativeTempFolder = new wxButton(temporaryBox, kRelativeTempFolder, _("REL"), wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT);
    relativeTempFolder->SetFont(smallFont);
    relativeTempFolder->SetToolTip(_("Temporary files go next to the original file: fastest when its disk is "
                                     "large and fast."));
    labelRow->Add(relativeTempFolder, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    temporary->Add(labelRow, 0, wxEXPAND | wxALL, gap);

    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    tempFolder = new wxTextCtrl(temporaryBox, kTempFolder);
    tempFolder->SetToolTip(_("The folder for temporary files; empty means next to each original file."));
    folderRow->Add(tempFolder, 1, wxALIGN_CENTER_VERTICAL);
    pickTempFolder = new wxButton(temporaryBox, kPickTempFolder, _("Save"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    pickTempFolder->SetToolTip(_("Fill 'Temp Path' using SAVE dialog box."));
    folderRow->Add(pickTempFolder, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    temporary->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    freeSpace =
        new wxTextCtrl(temporaryBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, FromDIP(40)),
                       wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_NO_VSCROLL | wxBORDER_NONE);
    freeSpace->SetBackgroundColour(temporaryBox->GetBackgroundColour());
    temporary->Add(freeSpace, 0, wxEXPAND | wxALL, gap);
    body->Add(temporary, 0, wxEXPAND | wxALL, gap);
}

} // namespace quillmarsh
