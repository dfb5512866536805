#include "settings/cConfig.h"

#include "settings/MyTreeItemData.h"
#include "settings/cConfig_Advanced.h"
#include "settings/cConfig_Compression.h"
#include "settings/cConfig_Digest.h"
#include "settings/cConfig_Encryption.h"
#include "settings/cConfig_FileHandling.h"
#include "settings/cConfig_Logging.h"
#include "settings/cConfig_Miscellaneus.h"
#include "settings/cConfig_Searching.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace quillmarsh {

namespace {

MyConfigPage* makePage(std::uint32_t pageId, wxWindow* parent, Parameters* settings) {
    using namespace ids::options;
    switch (pageId) {
    case kFileHandlingPage:
        return new cConfig_FileHandling(parent, settings);
    case kSearchingPage:
        return new cConfig_Searching(parent, settings);
    case kEncryptionPage:
        return new cConfig_Encryption(parent, settings);
    case kCompressionPage:
        return new cConfig_Compression(parent, settings);
    case kDigestPage:
        return new cConfig_Digest(parent, settings);
    case kLoggingPage:
        return new cConfig_Logging(parent, settings);
    case kMiscellaneusPage:
        return new cConfig_Miscellaneus(parent, settings);
    case kAdvancedPage:
        return new cConfig_Advanced(parent, settings);
    default:
        return nullptr;
    }
}

} // namespace

cConfig::cConfig(wxWindow* parent, Parameters* edited, const wxString& title)
    : MyConfigDialog(parent), settings(edited) {
    if (!title.empty()) {
        SetTitle(title);
    }
    showPage(ids::options::kFileHandlingPage);
    tree->Bind(wxEVT_TREE_SEL_CHANGED, &cConfig::onTreeSelection, this);
    Bind(wxEVT_BUTTON, &cConfig::onButton, this);
    Bind(wxEVT_CHECKBOX, &cConfig::onCheckBox, this);
}

cConfig::~cConfig() {
    // The page writes into the copy (and warns) while the dialog is still whole.
    tree->Unbind(wxEVT_TREE_SEL_CHANGED, &cConfig::onTreeSelection, this);
    closePage();
}

void cConfig::onTreeSelection(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    const auto* data = item.IsOk() ? dynamic_cast<MyTreeItemData*>(tree->GetItemData(item)) : nullptr;
    if (data != nullptr) {
        showPage(data->pageId);
    }
}

void cConfig::onButton(wxCommandEvent& event) {
    switch (event.GetId()) {
    case wxID_OK:
        closePage();
        EndDialog(wxID_OK);
        break;
    case wxID_CANCEL:
        event.Skip();
        break;
    default:
        if (page != nullptr) {
            page->buttonPressed(event.GetId());
        }
        break;
    }
}

void cConfig::onCheckBox(wxCommandEvent& event) {
    if (page != nullptr) {
        page->checkBoxToggled(event.GetId());
    }
}

void cConfig::showPage(std::uint32_t pageId) {
    closePage();
    page = makePage(pageId, this, settings);
    if (page != nullptr) {
        pageSlot->Add(page, 1, wxEXPAND);
    }
    Layout();
}

void cConfig::closePage() {
    if (page != nullptr) {
        MyConfigPage* leaving = page;
        page = nullptr;
        leaving->Destroy();
    }
}

} // namespace quillmarsh
