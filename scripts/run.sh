#!/usr/bin/env bash
# Sets up, builds and starts Quillmarsh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${QUILLMARSH_BUILD_DIR:-$root/build}
if [ -x "$build/src/gui/quillmarsh" ]; then
    exec "$build/src/gui/quillmarsh" "$@"
fi
# The window is not built yet: show what the command-line front end can do.
exec "$build/src/cli/quillmarsh-cli" --help
