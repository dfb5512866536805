#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests directly, GUI tests under Xvfb.
# Arguments go to CMake (see build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
build=${QUILLMARSH_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" -LE gui
if ctest -N -L gui | grep -q "Total Tests: [1-9]"; then
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -L gui
fi
