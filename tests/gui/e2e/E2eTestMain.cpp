// The end-to-end tests' program: every run gets an X server of its own (see PrivateXServer), on which
// the tests start the built window program and drive it as a person would.
#include "GuiTestSupport.h"
#include "XServers.h"

#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<quillmarsh::e2e::PrivateXServer> server;
    return quillmarsh::testing::runGuiTests(argc, argv, [&] {
        server = std::make_unique<quillmarsh::e2e::PrivateXServer>();
        return server->started();
    });
}
