#pragma once

#include "app/WindowIds.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/treebase.h>

class wxBoxSizer;
class wxButton;
class wxTreeCtrl;

namespace quillmarsh {

// Layout of the options dialog: the tree of topics, the slot that holds one page, OK and Cancel.
// Layout only, in the manner of a designer-generated class; the behaviour is in cConfig.
class MyConfigDialog : public wxDialog {
  public:
    MyConfigDialog(wxWindow* parent, wxWindowID id = ids::kOptionsDialog,
                   const wxString& title = _("Quillmarsh Options"), const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    ~MyConfigDialog() override = default;

  protected:
    wxTreeCtrl* tree;
    wxBoxSizer* pageSlot;
    wxButton* okButton;
    wxButton* cancelButton;

    // The tree's items, in display order.
    wxTreeItemId fileHandlingItem;
    wxTreeItemId searchingItem;
    wxTreeItemId encryptionItem;
    wxTreeItemId generalItem;
    wxTreeItemId compressionItem;
    wxTreeItemId advancedItem;
    wxTreeItemId digestItem;
    wxTreeItemId loggingItem;
    wxTreeItemId miscellaneusItem;
};

} // namespace quillmarsh
