#pragma once

#include "settings/MyConfig_Logging.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The "Logging" page on the dialog's settings copy. The log controls follow "Turn on file logging"; the
// reader row is always enabled. When the page is destroyed its values are stored and the log and
// reader paths checked: a path that does not work is replaced by the default, with a warning.
class cConfig_Logging : public MyConfig_Logging {
  public:
    cConfig_Logging(wxWindow* parent, Parameters* settings);
    ~cConfig_Logging() override;

    void checkBoxToggled(int id) override;
    void buttonPressed(int id) override;

  private:
    void enableLogging();
    void openLogFile();
    void pickLogFilePath();
    void pickReaderPath();

    Parameters* settings;
};

} // namespace quillmarsh
