#include "settings/MyConfig_Compression.h"

#include "settings/ChoiceTransfer.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Compression::MyConfig_Compression(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Compression"),
                   _("A file can be compressed before it is encrypted, which makes the encrypted file "
                     "smaller. Set the algorithm, the level, and the files to encrypt without "
                     "compression.")) {
    const int gap = FromDIP(4);
    compress = makeCheckBox(this, kCompress, _("Apply compression before encrypting"),
                            _("Data is compressed with gzip, bzip2, lzma or zstd before it is encrypted."));
    body->Add(compress, 0, wxALL, gap);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("Compression"));
    wxStaticBox* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, gap, FromDIP(8));
    grid->AddGrowableCol(1);
    const wxString algorithmTip = _("gzip is fast with a lower ratio, bzip2 slower with a higher ratio, lzma "
                                    "has the highest ratio and is the slowest, zstd is the fastest. "
                                    "(Hint: zstd)");
    algorithmLabel = makeLabel(box, kCompressionLabel, _("Algorithm"), algorithmTip);
    grid->Add(algorithmLabel, 0, wxALIGN_CENTER_VERTICAL);
    algorithm = makeChoice(box, kCompression, kCompressionChoices, algorithmTip);
    grid->Add(algorithm, 0, wxEXPAND);
    const wxString levelTip = _("Lower levels are faster, higher levels compress better. (Hint: normal)");
    levelLabel = makeLabel(box, kLevelLabel, _("Level"), levelTip);
    grid->Add(levelLabel, 0, wxALIGN_CENTER_VERTICAL);
    level = makeChoice(box, kLevel, kLevelChoices, levelTip);
    grid->Add(level, 0, wxEXPAND);
    group->Add(grid, 0, wxEXPAND | wxALL, gap);

    caseSensitive = makeCheckBox(box, kCaseSensitiveExclusion, _("Case sensitive searching mode"),
                                 _("The list of files to encrypt without compression tells capital and small "
                                   "letters apart."));
    group->Add(caseSensitive, 0, wxALL, gap);
    const wxString listTip = _("A regular expression of the file names to encrypt without compression, such "
                               "as archives and pictures that are compressed already.");
    uncompressedLabel = makeLabel(box, kUncompressedLabel, _("File to encrypt without compression"), listTip);
    group->Add(uncompressedLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    uncompressed = new wxTextCtrl(box, kUncompressed, wxEmptyString, wxDefaultPosition,
                                  wxSize(-1, FromDIP(64)), wxTE_MULTILINE);
    uncompressed->SetToolTip(listTip);
    group->Add(uncompressed, 0, wxEXPAND | wxALL, gap);
    examplesLink = makeRegexExamplesLink(box);
    group->Add(examplesLink, 0, wxALL, gap);
    body->Add(group, 0, wxEXPAND | wxALL, gap);
}

} // namespace quillmarsh
