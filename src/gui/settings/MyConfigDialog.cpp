#include "settings/MyConfigDialog.h"

#include "settings/MyTreeItemData.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace quillmarsh {

using namespace ids::options;

MyConfigDialog::MyConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetBackgroundColour(*wxWHITE);
    const int gap = FromDIP(4);
    auto* grid = new wxFlexGridSizer(2, 2, gap, gap);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(0);

    tree = new wxTreeCtrl(this, kTree, wxDefaultPosition, wxSize(FromDIP(150), -1),
                          wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_HAS_BUTTONS | wxTR_ROW_LINES |
                              wxTR_HAS_VARIABLE_ROW_HEIGHT | wxTR_SINGLE | wxBORDER_SIMPLE);
    tree->SetToolTip(_("Customize Quillmarsh internal parameters"));
    const wxTreeItemId root = tree->AddRoot(_("Configuration"));
    const auto add = [this](const wxTreeItemId& parentItem, const wxString& text, int page) {
        return tree->AppendItem(parentItem, text, -1, -1,
                                new MyTreeItemData(static_cast<std::uint32_t>(page)));
    };
    fileHandlingItem = add(root, _("File handling"), kFileHandlingPage);
    searchingItem = add(root, _("Searching"), kSearchingPage);
    encryptionItem = add(root, _("Encryption"), kEncryptionPage);
    generalItem = add(encryptionItem, _("General"), kEncryptionPage);
    compressionItem = add(encryptionItem, _("Compression"), kCompressionPage);
    advancedItem = add(encryptionItem, _("Advanced"), kAdvancedPage);
    digestItem = add(root, _("Digest"), kDigestPage);
    loggingItem = add(root, _("Logging"), kLoggingPage);
    miscellaneusItem = add(root, _("Miscellaneus"), kMiscellaneusPage);
    tree->ExpandAll();
    grid->Add(tree, 1, wxEXPAND | wxLEFT | wxTOP, gap);

    pageSlot = new wxBoxSizer(wxVERTICAL);
    grid->Add(pageSlot, 1, wxEXPAND | wxRIGHT | wxTOP, gap);

    grid->AddSpacer(0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    okButton = new wxButton(this, wxID_OK, _("OK"));
    okButton->SetDefault();
    buttons->Add(okButton, 0, wxRIGHT, gap);
    cancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(cancelButton, 0);
    grid->Add(buttons, 0, wxEXPAND | wxRIGHT | wxBOTTOM, gap);

    SetSizer(grid);
    SetSize(FromDIP(wxSize(620, 560)));
    Centre(wxBOTH);
}

} // namespace quillmarsh
