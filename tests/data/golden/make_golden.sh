#!/usr/bin/env bash
# Made the golden encrypted files of this folder, once. Every later build must decrypt those very files
# to their known bytes (tests/cli/CliGoldenFileTest.cpp), so a change that stops old files from opening
# fails the tests. Running this again writes new files: their headers hold fresh random bytes, so they
# never come out byte-identical, and replacing the checked-in files would hide exactly the breakage
# they exist to catch. Only run it to add a case, or after a deliberate change of the file format.
#
# Usage: tests/data/golden/make_golden.sh [BUILD-FOLDER]    (default: ./build of the repository)
# It needs quillmarsh-cli and quillmarsh_write_lite_file built in that folder, and writes the files and
# vectors.txt, the list the test reads, into this folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$build/src/cli/quillmarsh-cli
lite_writer=$build/tests/quillmarsh_write_lite_file
password=golden-vectors-1
for tool in "$cli" "$lite_writer"; do
    [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
export QM_GOLDEN_PASSWORD=$password

manifest=$work/vectors.txt
cat >"$manifest" <<EOF
# Golden encrypted files, made once by make_golden.sh; every build must decrypt them to these bytes.
# Columns, separated by tabs: file; cipher, key length and mode (the settings to decrypt with); kind
# (current or lite); number of blocks; content digest and compression its headers name; name of the
# decrypted file, its size and its SHA-256.
password	$password
EOF

# row FILE CIPHER KEY-BITS MODE KIND BLOCKS DIGEST COMPRESSION RESTORED-NAME PLAIN-FILE
row() {
    local size sum
    size=$(stat -c %s "${10}")
    sum=$(sha256sum "${10}" | cut -d' ' -f1)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9" \
        "$size" "$sum" >>"$manifest"
}

# encrypt FILE CIPHER KEY-BITS MODE DIGEST COMPRESSION PLAIN-FILE STORED-NAME BLOCKS [--set ...]
# Encrypts PLAIN-FILE under the name STORED-NAME with the given settings (COMPRESSION "none" or an
# algorithm used at level best), starting from factory settings in an empty home.
encrypt() {
    local file=$1 cipher=$2 bits=$3 mode=$4 digest=$5 compression=$6 plain=$7 name=$8 blocks=$9
    shift 9
    local folder=$work/$file
    mkdir -p "$folder"
    cp "$plain" "$folder/$name"
    local packing=(--set aes.applyCompressionBeforeEnc=0)
    if [ "$compression" != none ]; then
        packing=(--set aes.applyCompressionBeforeEnc=1 --set "aes.algorithmCompression=$compression"
                 --set aes.levelCompression=best)
    fi
    env -u XDG_CONFIG_HOME HOME="$work/home" "$cli" -q -m encrypt --password-env QM_GOLDEN_PASSWORD \
        --set "aes.tempPath=$work/tmp/" --set "aes.logFilename=$work/log.txt" \
        --set aes.automaticOpenLogOnError=0 --set "aes.encryptionAlgorithm=$cipher" \
        --set "aes.keyLengthEncryption=$bits" --set "aes.operationMode=$mode" \
        --set "aes.digestForEncryption=$digest" "${packing[@]}" "$@" "$folder" >/dev/null
    mv "$folder/$name.aes" "$here/$file"
    row "$file" "$cipher" "$bits" "$mode" current "$blocks" "$digest" "$compression" "$name" "$plain"
}

sample=$here/plain/sample.bin
empty=$here/plain/empty

# One file per mode, each with another content digest, so a digest built wrongly fails as well.
encrypt mode-ecb.aes aes 256 ecb sha3-512 none "$sample" sample.bin 1
encrypt mode-cbc.aes aes 256 cbc sha1 none "$sample" sample.bin 1
encrypt mode-cfb.aes aes 256 cfb sha256 none "$sample" sample.bin 1
encrypt mode-ofb.aes aes 256 ofb sha512 none "$sample" sample.bin 1
encrypt mode-ctr.aes aes 256 ctr sha3-256 none "$sample" "Grüße und Café.txt" 1
# Every other cipher, at various key lengths and modes.
encrypt cipher-rijndael-192-cbc.aes rijndael 192 cbc shake-128 none "$sample" sample.bin 1
encrypt cipher-serpent-128-cbc.aes serpent 128 cbc shake-256 none "$sample" sample.bin 1
encrypt cipher-twofish-192-ctr.aes twofish 192 ctr whirlpool none "$sample" sample.bin 1
encrypt cipher-rc6-256-cfb.aes rc6 256 cfb tiger none "$sample" sample.bin 1
encrypt cipher-mars-128-ofb.aes mars 128 ofb ripemd128 none "$sample" sample.bin 1
# Every compression.
encrypt compressed-gzip.aes aes 256 cbc ripemd256 gzip "$sample" sample.bin 1
encrypt compressed-bzip2.aes aes 256 cbc ripemd320 bzip2 "$sample" sample.bin 1
encrypt compressed-lzma.aes aes 256 cbc blake2b lzma "$sample" sample.bin 1
encrypt compressed-zstd.aes aes 256 cbc blake2s zstd "$sample" sample.bin 1
# An empty file: its body is one block of padding.
encrypt empty-cbc.aes aes 256 cbc crc32 none "$empty" empty.txt 1

# A partitioned pair of blocks. Files are split only above a threshold of at least 100 MB, so the
# smallest honest pair comes from a file just over 100 MiB with 100 MB blocks: 100 MiB of zeros, then
# the sample. Each block is compressed on its own, so the encrypted pair stays a few KiB.
big=$work/zeros-then-sample.bin
head -c $((100 * 1024 * 1024)) /dev/zero >"$big"
cat "$sample" >>"$big"
encrypt partitioned-pair.aes aes 256 cbc crc32 zstd "$big" zeros-then-sample.bin 2 \
    --set aes.useMultithreading=1 --set aes.useCHUNKing=1 \
    --set aes.cHunkThreasholdInMB=100 --set aes.cHunkSizeInMB=100

# Files of the lighter edition, written by the tests' own encoder (the product only reads them): one
# plain, one whose payload the lighter edition compressed with gzip (flag 1, ".gz" left out on restore).
"$lite_writer" "$here/lite-cbc.lit" "$sample" "old notes.txt" cbc 256 0 1262304000
row lite-cbc.lit aes 256 cbc lite 1 crc32 none "old notes.txt" "$sample"
gzip -9 -n -c "$sample" >"$work/sample.bin.gz"
"$lite_writer" "$here/lite-gzip-ctr.lit" "$work/sample.bin.gz" sample.bin.gz ctr 128 1 1262304000
row lite-gzip-ctr.lit aes 128 ctr lite 1 crc32 gzip sample.bin "$sample"

mv "$manifest" "$here/vectors.txt"
ls -l "$here"
