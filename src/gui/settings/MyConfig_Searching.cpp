#include "settings/MyConfig_Searching.h"

#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfig_Searching::MyConfig_Searching(wxWindow* parent, wxWindowID id)
    : MyConfigPage(parent, id, _("Searching"),
                   _("Filter the files that are handled: whether subfolders are searched too, and which "
                     "file names are included or excluded, by regular expression.")) {
    const int gap = FromDIP(4);
    recursive = makeCheckBox(this, kRecursive, _("Recursive subdirectory"),
                             _("Files in all subfolders of a dropped folder are handled too."));
    body->Add(recursive, 0, wxALL, gap);
    caseSensitive = makeCheckBox(this, kCaseSensitiveSearch, _("Case sensitive search modality"),
                                 _("The include and exclude patterns tell capital and small letters apart."));
    body->Add(caseSensitive, 0, wxALL, gap);

    auto* patterns = new wxStaticBoxSizer(wxVERTICAL, this, _("Matching patterns"));
    wxStaticBox* box = patterns->GetStaticBox();
    const wxString includeTip = _("The pattern (a regular expression) a file name must match to be handled.");
    includeLabel = makeLabel(box, kIncludeLabel, _("Include pattern"), includeTip);
    patterns->Add(includeLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    include = new wxTextCtrl(box, kInclude);
    include->SetToolTip(includeTip);
    patterns->Add(include, 0, wxEXPAND | wxALL, gap);
    const wxString excludeTip = _("The pattern (a regular expression) of the file names not to handle.");
    excludeLabel = makeLabel(box, kExcludeLabel, _("Exclude pattern"), excludeTip);
    patterns->Add(excludeLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    exclude = new wxTextCtrl(box, kExclude);
    exclude->SetToolTip(excludeTip);
    patterns->Add(exclude, 0, wxEXPAND | wxALL, gap);
    body->Add(patterns, 0, wxEXPAND | wxALL, gap);

    examplesLink = makeRegexExamplesLink(this);
    body->Add(examplesLink, 0, wxALL, gap);
}

} // namespace quillmarsh
