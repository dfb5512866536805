#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QUILLMARSH_BUILD_DIR). Arguments are passed to
# CMake on every run (for example -DQUILLMARSH_WERROR=ON), so they take effect on an existing build too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARSH_BUILD_DIR:-$root/build}
first=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    # The generator and the default build type are chosen once, when the folder is first configured.
    if command -v ninja >/dev/null 2>&1; then first=(-G Ninja); fi
    first+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S "$root" -B "$build" "${first[@]}" "$@"
cmake --build "$build" --parallel "$(nproc)"
