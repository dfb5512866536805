#!/usr/bin/env bash
# Made the golden files of the modern format's current version in this folder, once: the files named
# "vVERSION-...". Every later build must decrypt those very files to their known bytes
# (tests/cli/CliModernGoldenTest.cpp), so a change that stops stored modern files from opening fails the
# tests. The files without a prefix were made by the first version's build and are kept as they are:
# every build must still read them. Running this again writes new files of the current version (fresh
# salts, file ids and nonce prefixes), which must never replace the checked-in ones to make a test pass:
# only run it to add a case, or after a deliberate change of the format's version (then as a new prefix).
#
# Usage: tests/data/golden/modern/make_modern_golden.sh [BUILD-FOLDER]   (default: ./build of the repository)
# It needs quillmarsh-cli and quillmarsh-cli-fast-kdf built in that folder. All files but one are written by
# the fast program (Argon2id 1 pass over 8 MiB, so that the tests stay fast); modern-moderate.aes by the
# program users get (3 passes over 256 MiB).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/src/cli/quillmarsh-cli
fast=$build/tests/cli/quillmarsh-cli-fast-kdf
# Beyond Latin-1, so that the files also show that the password's UTF-8 bytes are what is used.
password='gölden-модерн-1'
prefix=v2-
for tool in "$cli" "$fast"; do
    [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/plain"
export QM_GOLDEN_PASSWORD=$password

# The lines of the other versions' files stay as they are.
manifest=$work/vectors.txt
grep -v "^$prefix" "$here/vectors.txt" >"$manifest"

# encrypt PROGRAM FILE COMPRESSION PLAIN-FILE STORED-NAME: encrypts PLAIN-FILE under STORED-NAME in the
# modern format (COMPRESSION "none" or an algorithm at level best), from factory settings in an empty home.
encrypt() {
    local program=$1 file=$2 compression=$3 plain=$4 name=$5
    local folder=$work/$file
    mkdir -p "$folder"
    cp "$plain" "$folder/$name"
    local packing=(--set aes.applyCompressionBeforeEnc=0)
    if [ "$compression" != none ]; then
        packing=(--set aes.applyCompressionBeforeEnc=1 --set "aes.algorithmCompression=$compression"
                 --set aes.levelCompression=best)
    fi
    env -u XDG_CONFIG_HOME HOME="$work/home" "$program" -q -m encrypt --format modern \
        --password-env QM_GOLDEN_PASSWORD --set "aes.tempPath=$work/tmp/" --set "aes.logFilename=$work/log.txt" \
        --set aes.automaticOpenLogOnError=0 "${packing[@]}" "$folder" >/dev/null
    file=$prefix$file
    mv "$folder/$name.aes" "$here/$file"
    local passes kib size sum
    passes=$(od -An -tu4 -j12 -N4 "$here/$file" | tr -d ' ')
    kib=$(od -An -tu4 -j16 -N4 "$here/$file" | tr -d ' ')
    size=$(stat -c %s "$plain")
    sum=$(sha256sum "$plain" | cut -d' ' -f1)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$file" "$compression" "$passes" "$kib" "$name" "$size" "$sum" >>"$manifest"
}

sample=$here/../plain/sample.bin
# 200,000 bytes that do not compress: four content chunks, the last one short.
head -c 200000 /dev/zero | openssl enc -aes-128-ctr -nosalt -K 000102030405060708090a0b0c0d0e0f \
    -iv 00000000000000000000000000000000 >"$work/plain/noise.bin"
: >"$work/plain/empty"
printf 'Hello, modern format!\n' >"$work/plain/hello.txt"

encrypt "$fast" hello.txt.aes none "$work/plain/hello.txt" hello.txt
encrypt "$fast" modern-empty.aes none "$work/plain/empty" empty
encrypt "$fast" modern-chunks.aes none "$work/plain/noise.bin" noise.bin
encrypt "$fast" modern-name.aes none "$sample" "Grüße und Café.txt"
encrypt "$fast" modern-gzip.aes gzip "$sample" sample.bin
encrypt "$fast" modern-bzip2.aes bzip2 "$sample" sample.bin
encrypt "$fast" modern-lzma.aes lzma "$sample" sample.bin
encrypt "$fast" modern-zstd.aes zstd "$sample" sample.bin
# A compressed payload of several chunks.
encrypt "$fast" modern-zstd-chunks.aes zstd "$work/plain/noise.bin" noise.bin
encrypt "$cli" modern-moderate.aes none "$sample" sample.bin

mv "$manifest" "$here/vectors.txt"
ls -l "$here"
