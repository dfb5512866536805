#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmarsh need.
# Safe to run again: it only installs what is missing. Runs apt as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build
    libcrypto++-dev libsodium-dev
    libboost-dev libboost-serialization-dev libboost-iostreams-dev libboost-log-dev libboost-regex-dev
    libexpat1-dev
    libtbb-dev libpoco-dev
    zlib1g-dev libbz2-dev liblzma-dev libzstd-dev
    libwxgtk3.2-dev libgtk-3-dev libx11-dev
    libgtest-dev libgmock-dev
    xvfb xauth xdotool openbox imagemagick weston
    lintian appstream desktop-file-utils shared-mime-info libglib2.0-bin
    coreutils xdg-utils
    bash-completion groff-base man-db
    dpkg-dev
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
