// The GUI tests' program: the tests run under the display the environment names (Xvfb in the suite).
#include "GuiTestSupport.h"

int main(int argc, char** argv) {
    return quillmarsh::testing::runGuiTests(argc, argv);
}
