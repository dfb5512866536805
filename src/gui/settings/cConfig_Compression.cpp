#include "settings/cConfig_Compression.h"

#include "settings/ChoiceTransfer.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace quillmarsh {

cConfig_Compression::cConfig_Compression(wxWindow* parent, Parameters* edited)
    : MyConfig_Compression(parent), settings(edited) {
    compress->SetValue(settings->applyCompressionBeforeEnc);
    showName(algorithm, settings->algorithmCompression);
    showName(level, settings->levelCompression);
    caseSensitive->SetValue(settings->caseSensitiveSearchingCompressionMode);
    uncompressed->ChangeValue(settings->encryptWithoutCompressionList);
    enableCompression();
}

cConfig_Compression::~cConfig_Compression() {
    settings->applyCompressionBeforeEnc = compress->GetValue();
    storeName(algorithm, settings->algorithmCompression);
    storeName(level, settings->levelCompression);
    settings->caseSensitiveSearchingCompressionMode = caseSensitive->GetValue();
    settings->encryptWithoutCompressionList = uncompressed->GetValue().ToStdWstring();
}

void cConfig_Compression::checkBoxToggled(int id) {
    if (id == ids::options::kCompress) {
        enableCompression();
    }
}

void cConfig_Compression::enableCompression() {
    const bool on = compress->GetValue();
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{algorithmLabel, algorithm, levelLabel, level, caseSensitive,
                                          uncompressedLabel, uncompressed, examplesLink}) {
        control->Enable(on);
    }
}

} // namespace quillmarsh
