#!/usr/bin/env bash
# Installs the tools the benchmark runs beside ours (Debian 12 packages): the peers its goals are stated
# against (openssl, zstd, tar, and age in passphrase mode for the modern format), GNU time for the
# measurements, and the optional peers shown for comparison. Safe to run again.
set -euo pipefail
packages=(time tar zstd openssl age bsdutils gnupg p7zip-full)
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
