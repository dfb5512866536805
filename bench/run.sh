#!/usr/bin/env bash
# Runs quillmarsh-cli beside the tools a user would pick instead, on the same data in one run, and prints
# times, throughput, peak memory and the ratios our goals are stated in. See bench/README.md.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARSH_BENCH_BUILD:-$root/build-bench}
out=${QUILLMARSH_BENCH_DIR:-$root/bench/out}
big_mib=${BENCH_BIG_MIB:-1024}
small_count=${BENCH_SMALL_COUNT:-2000}
mixed_count=${BENCH_MIXED_COUNT:-2000}
repeat=${BENCH_REPEAT:-2}
peers=${BENCH_PEERS:-1}
warm_mib=${BENCH_WARM_MIB:-3072}
# all: both suites; compatible: the compatible format's goals; modern: the modern format's goals.
suite=${BENCH_SUITE:-all}
run_compatible=false
run_modern=false
case $suite in
    all) run_compatible=true; run_modern=true ;;
    compatible) run_compatible=true ;;
    modern) run_modern=true ;;
    *) echo "BENCH_SUITE must be all, compatible or modern" >&2; exit 2 ;;
esac

needed=(/usr/bin/time tar zstd openssl)
if $run_modern; then needed+=(age script); fi
for tool in "${needed[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: ./bench/setup.sh installs the peers" >&2; exit 2; }
done

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DQUILLMARSH_BUILD_BENCH=ON \
    -DQUILLMARSH_BUILD_TESTS=OFF -DQUILLMARSH_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quillmarsh-cli quillmarsh_bench_data quillmarsh_bench_primitives quillmarsh_bench_argon2 \
    >/dev/null
cli=$build/src/cli/quillmarsh-cli

mkdir -p "$out"
data=$out/data
work=$out/work
rm -rf "$work"
mkdir -p "$data" "$work/tmp" "$work/dec" "$work/peer" "$work/config"
# Data is written once, under a name that says its size, and copied into the work folder for every run.
make_data() { # KIND NAME SIZE_OR_COUNT
    if [ ! -e "$data/$2" ]; then
        rm -rf "$data/$2.part"
        "$build/bench/quillmarsh_bench_data" "$1" "$data/$2.part" "$3"
        mv "$data/$2.part" "$data/$2"
    fi
}
make_data big "big-$big_mib.bin" "$big_mib"
make_data big big-100.bin 100
make_data many "small-$small_count" "$small_count"
make_data mixed "mixed-$mixed_count" "$mixed_count"
big=$work/big.bin
mixed=$work/mixed
cp "$data/big-$big_mib.bin" "$big"
cp "$data/big-100.bin" "$work/big-100.bin"
cp -r "$data/small-$small_count" "$work/small"
cp -r "$data/mixed-$mixed_count" "$mixed"
echo "bench-password" >"$work/password"
big_bytes=$(stat -c %s "$big")
small_bytes=$(du -sb "$work/small" | cut -f1)
mixed_bytes=$(du -sb "$mixed" | cut -f1)

# Our jobs run with the default settings (an empty settings folder, whatever the user's own file says),
# except that sources are kept, so that every round finds them, and the log goes into the work folder.
qm=(env "XDG_CONFIG_HOME=$work/config" "$cli" -q --password-file "$work/password" --set "aes.tempPath=$work/tmp/"
    --set "aes.logFilename=$work/log.txt" --set aes.automaticOpenLogOnError=0 --set aes.keepOriginalFileAfterEncDec=1)
no_compression=(--set aes.applyCompressionBeforeEnc=0)
# The mixed folder's peers, as a user would type them: one archive, compressed, encrypted with the
# password in a file, and back.
openssl_pass="-aes-256-cbc -pbkdf2 -pass file:'$work/password'"
peer_archive=$work/peer/mixed.tar.zst.enc
peer_encrypt="tar -cf - -C '$work' mixed | zstd -q -5 | openssl enc $openssl_pass -out '$peer_archive'"
peer_decrypt="openssl enc -d $openssl_pass -in '$peer_archive' | zstd -q -d | tar -xf - -C '$work/peer/out'"

# This kind of virtual machine hands free memory back to its host, and the first touch of such memory
# costs the guest several seconds per GiB, so writing a file runs ten times slower on cold memory than on
# memory the page cache just gave back. Writing and deleting a scratch file before every measurement
# gives every tool the same warm start, as on an ordinary machine.
warm_memory() {
    head -c "${warm_mib}M" /dev/zero >"$work/warm" && rm -f "$work/warm"
}

declare -A wall cpu rss bytes_of slowest
order=()
ours=()
# measure NAME BYTES COMMAND...: runs once and keeps the run if it is the fastest of its name so far.
# Whole rounds of all measurements are repeated, so that the sides of every ratio meet the same
# moments of a noisy machine. Dirty pages of earlier steps are written out first, so that no job pays
# for another's writes when it flushes its results.
measure() {
    local name=$1 bytes=$2
    shift 2
    [ -n "${BEFORE_EACH:-}" ] && eval "$BEFORE_EACH"
    sync
    warm_memory
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        { echo "$name failed:"; cat "$work/stderr.txt"; exit 1; }
    read -r e u s m <"$work/time.txt"
    if [ -z "${wall[$name]:-}" ]; then
        order+=("$name")
        if [ "$1" = env ]; then ours+=("$name"); fi
    fi
    if [ -z "${wall[$name]:-}" ] || awk "BEGIN{exit !($e < ${wall[$name]})}"; then
        wall[$name]=$e
        cpu[$name]=$(awk "BEGIN{print $u + $s}")
        rss[$name]=$m
    fi
    if [ -z "${slowest[$name]:-}" ] || awk "BEGIN{exit !($e > ${slowest[$name]})}"; then
        slowest[$name]=$e
    fi
    bytes_of[$name]=$bytes
}
declare -A primitive
# Runs the in-process primitives and keeps the best time of each.
primitives() {
    sync
    warm_memory
    "$build/bench/quillmarsh_bench_primitives" "$big" "$work/tmp" >"$work/primitives.txt"
    while read -r key value; do
        if [ -z "${primitive[$key]:-}" ] || awk "BEGIN{exit !($value < ${primitive[$key]})}"; then
            primitive[$key]=$value
        fi
    done <"$work/primitives.txt"
}
# One line per measurement: its best round, and how much slower its slowest round was (the noise).
show() {
    for name in "$@"; do
        awk -v n="$name" -v w="${wall[$name]}" -v c="${cpu[$name]}" -v m="${rss[$name]}" -v b="${bytes_of[$name]}" \
            -v x="${slowest[$name]}" \
            'BEGIN{printf "%-48s %8.2f s %8.2f s cpu %9.1f MB/s %8.1f MiB peak  +%3.0f%%\n", n, w, c, b/1048576/w, m/1024, (x/w-1)*100}'
    done
}
ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
verdict() { awk "BEGIN{exit !($1 $2 $3)}" && echo "met" || echo "NOT met"; }
# goal TEXT VALUE OPERATOR TARGET: one line of the table of goals.
goal() {
    printf "%-66s %8s   %-8s %s\n" "$1" "$2" "$3 $4" "$(verdict "$2" "$3" "$4")"
}
# The files of a folder that are not encrypted results.
delete_plain() { find "$1" -type f ! -name '*.aes' -delete; }
delete_encrypted() { find "$1" -name '*.aes' -delete; }

folders=$(find "$mixed" -type f -printf '%h\n' | sort -u | wc -l)
median_kib=$(find "$mixed" -type f -printf "%s\n" | sort -n | awk '{a[NR]=$1} END{printf "%.1f", a[int((NR+1)/2)]/1024}')
echo "Data: one $big_mib MiB mixed file; $small_count files of about 64 KiB ($((small_bytes / 1048576)) MiB);"
echo "      $mixed_count files of 1 to 400 KiB, median $median_kib KiB, in $folders folders ($((mixed_bytes / 1048576)) MiB)."
echo "Machine: $(nproc) threads; best of $repeat rounds."

# Encrypted inputs for the decryptions: the big files, and the mixed folder with and without compression.
if $run_compatible; then
    "${qm[@]}" -m encrypt "$big" >/dev/null && mv "$big.aes" "$work/dec/big.bin.aes"
    "${qm[@]}" -m encrypt "$work/big-100.bin" >/dev/null && mv "$work/big-100.bin.aes" "$work/dec/big-100.bin.aes"
    cp -r "$mixed" "$work/mixed-enc"
    "${qm[@]}" -m encrypt "$work/mixed-enc" >/dev/null && delete_plain "$work/mixed-enc"
    cp -r "$mixed" "$work/mixed-enc-plain"
    "${qm[@]}" -m encrypt "${no_compression[@]}" "$work/mixed-enc-plain" >/dev/null && delete_plain "$work/mixed-enc-plain"
    if [ "$peers" = 1 ] && command -v age-keygen >/dev/null 2>&1; then
        age-keygen -o "$work/peer/age.key" 2>/dev/null
    fi
fi

# The modern format against the compatible one and against age in passphrase mode, each side with the
# same data in the same round. age asks for its passphrase on a terminal only: script(1) gives it one and
# types the password file's line (twice when encrypting).
qmm=("${qm[@]}" --format modern)
cat >"$work/age-pass.sh" <<'AGE'
#!/bin/sh
# age-pass.sh PASSWORD-FILE TIMES COMMAND: runs COMMAND on a terminal that receives the password TIMES times.
pw=$(head -n 1 "$1")
n=$2
shift 2
{ i=0; while [ "$i" -lt "$n" ]; do printf '%s\n' "$pw"; i=$((i + 1)); done; } | script -qec "$*" /dev/null >/dev/null
AGE
chmod +x "$work/age-pass.sh"
age_pass=("$work/age-pass.sh" "$work/password")
if $run_modern; then
    mkdir -p "$work/dm" "$work/dz" "$work/dc" "$work/da"
    "${qmm[@]}" -m encrypt "${no_compression[@]}" "$big" >/dev/null && mv "$big.aes" "$work/dm/big.bin.aes"
    "${qmm[@]}" -m encrypt "$big" >/dev/null && mv "$big.aes" "$work/dz/big.bin.aes"
    "${qm[@]}" -m encrypt "${no_compression[@]}" "$big" >/dev/null && mv "$big.aes" "$work/dc/big.bin.aes"
    "${age_pass[@]}" 2 "age -p -o '$work/da/big.age' '$big'"
    "${age_pass[@]}" 2 "zstd -q -T0 -5 -c '$big' | age -p -o '$work/da/big.zst.age'"
    cp -r "$mixed" "$work/mixed-modern"
    "${qmm[@]}" -m encrypt "${no_compression[@]}" "$work/mixed-modern" >/dev/null && delete_plain "$work/mixed-modern"
    cp -r "$mixed" "$work/mixed-compatible"
    "${qm[@]}" -m encrypt "${no_compression[@]}" "$work/mixed-compatible" >/dev/null &&
        delete_plain "$work/mixed-compatible"
fi

# Every decryption of the first round must give back the data it started from.
check_restored() {
    if $run_compatible && ! { diff -rq -x '*.aes' "$mixed" "$work/mixed-enc" &&
        diff -rq -x '*.aes' "$mixed" "$work/mixed-enc-plain" && diff -rq "$mixed" "$work/peer/out/mixed" &&
        cmp "$big" "$work/dec/big.bin" && cmp "$work/big-100.bin" "$work/dec/big-100.bin"; }; then
        echo "a decryption did not restore its data" >&2
        exit 1
    fi
    if $run_modern && ! { diff -rq -x '*.aes' "$mixed" "$work/mixed-modern" &&
        diff -rq -x '*.aes' "$mixed" "$work/mixed-compatible" && cmp "$big" "$work/dm/big.bin" &&
        cmp "$big" "$work/dz/big.bin" && cmp "$big" "$work/dc/big.bin" && cmp "$big" "$work/da/big.out" &&
        cmp "$big" "$work/da/big.zst.out"; }; then
        echo "a decryption did not restore its data" >&2
        exit 1
    fi
}

declare -A argon2
# One Argon2id derivation at the modern format's cost, best of the rounds.
time_argon2() {
    sync
    warm_memory
    read -r key value < <("$build/bench/quillmarsh_bench_argon2")
    if [ -z "${argon2[$key]:-}" ] || awk "BEGIN{exit !($value < ${argon2[$key]})}"; then
        argon2[$key]=$value
    fi
}

modern_round() {
    time_argon2
    # One big file, compression off: modern, compatible and age one after the other, both ways.
    BEFORE_EACH="rm -f '$big.aes'" measure "modern: encrypt big (compression off)" "$big_bytes" \
        "${qmm[@]}" -m encrypt "${no_compression[@]}" "$big"
    BEFORE_EACH="rm -f '$big.aes'" measure "compatible: encrypt big (compression off)" "$big_bytes" \
        "${qm[@]}" -m encrypt "${no_compression[@]}" "$big"
    rm -f "$big.aes"
    BEFORE_EACH="rm -f '$work/da/o.age'" measure "age -p (big)" "$big_bytes" \
        "${age_pass[@]}" 2 "age -p -o '$work/da/o.age' '$big'"
    BEFORE_EACH="rm -f '$work/dm/big.bin'" measure "modern: decrypt big (compression off)" "$big_bytes" \
        "${qmm[@]}" -m decrypt "$work/dm/big.bin.aes"
    BEFORE_EACH="rm -f '$work/dc/big.bin'" measure "compatible: decrypt big (compression off)" "$big_bytes" \
        "${qm[@]}" -m decrypt "$work/dc/big.bin.aes"
    BEFORE_EACH="rm -f '$work/da/big.out'" measure "age -d (big)" "$big_bytes" \
        "${age_pass[@]}" 1 "age -d -o '$work/da/big.out' '$work/da/big.age'"
    # The same file with zstd at level 5 (the default "normal"), against zstd -T0 -5 piped into age.
    BEFORE_EACH="rm -f '$big.aes'" measure "modern: encrypt big (zstd)" "$big_bytes" "${qmm[@]}" -m encrypt "$big"
    rm -f "$big.aes"
    BEFORE_EACH="rm -f '$work/da/o.zst.age'" measure "zstd -T0 -5 | age -p (big)" "$big_bytes" \
        "${age_pass[@]}" 2 "zstd -q -T0 -5 -c '$big' | age -p -o '$work/da/o.zst.age'"
    BEFORE_EACH="rm -f '$work/dz/big.bin'" measure "modern: decrypt big (zstd)" "$big_bytes" \
        "${qmm[@]}" -m decrypt "$work/dz/big.bin.aes"
    BEFORE_EACH="rm -f '$work/da/big.zst.out'" measure "age -d | zstd -d (big)" "$big_bytes" \
        "${age_pass[@]}" 1 "age -d '$work/da/big.zst.age' | zstd -q -d -o '$work/da/big.zst.out'"
    # Memory: the same job on 100 MiB.
    BEFORE_EACH="rm -f '$work/big-100.bin.aes'" measure "modern: encrypt 100 MiB (memory)" $((100 << 20)) \
        "${qmm[@]}" -m encrypt "${no_compression[@]}" "$work/big-100.bin"
    rm -f "$work/big-100.bin.aes"
    # The many-files set, compression off.
    BEFORE_EACH="delete_encrypted '$mixed'" measure "modern: encrypt mixed files (compression off)" "$mixed_bytes" \
        "${qmm[@]}" -m encrypt "${no_compression[@]}" "$mixed"
    BEFORE_EACH="delete_encrypted '$mixed'" measure "compatible: encrypt mixed files (compression off)" \
        "$mixed_bytes" "${qm[@]}" -m encrypt "${no_compression[@]}" "$mixed"
    delete_encrypted "$mixed"
    BEFORE_EACH="delete_plain '$work/mixed-modern'" measure "modern: decrypt mixed files (compression off)" \
        "$mixed_bytes" "${qmm[@]}" -m decrypt "$work/mixed-modern"
    BEFORE_EACH="delete_plain '$work/mixed-compatible'" measure "compatible: decrypt mixed files (compression off)" \
        "$mixed_bytes" "${qm[@]}" -m decrypt "$work/mixed-compatible"
    BEFORE_EACH=""
}

round() {
    if $run_modern; then
        modern_round
    fi
    if ! $run_compatible; then
        return
    fi
    primitives
    BEFORE_EACH="rm -f '$big.aes'" measure "encrypt big (defaults)" "$big_bytes" "${qm[@]}" -m encrypt "$big"
    BEFORE_EACH="rm -f '$big.aes'" measure "encrypt big (partitioning on)" "$big_bytes" \
        "${qm[@]}" -m encrypt --set aes.useCHUNKing=1 "$big"
    BEFORE_EACH="rm -f '$big.aes'" measure "encrypt big (partitioning off)" "$big_bytes" \
        "${qm[@]}" -m encrypt --set aes.useCHUNKing=0 "$big"
    rm -f "$big.aes"
    BEFORE_EACH="rm -f '$work/dec/big.bin'" measure "decrypt big (defaults)" "$big_bytes" \
        "${qm[@]}" -m decrypt "$work/dec/big.bin.aes"
    BEFORE_EACH="rm -f '$work/big-100.bin.aes'" measure "encrypt 100 MiB (memory)" $((100 << 20)) \
        "${qm[@]}" -m encrypt "$work/big-100.bin"
    rm -f "$work/big-100.bin.aes"
    BEFORE_EACH="rm -f '$work/dec/big-100.bin'" measure "decrypt 100 MiB (memory)" $((100 << 20)) \
        "${qm[@]}" -m decrypt "$work/dec/big-100.bin.aes"

    BEFORE_EACH="delete_encrypted '$mixed'" measure "encrypt mixed files (defaults)" "$mixed_bytes" \
        "${qm[@]}" -m encrypt "$mixed"
    BEFORE_EACH="delete_encrypted '$mixed'" measure "encrypt mixed files (compression off)" "$mixed_bytes" \
        "${qm[@]}" -m encrypt "${no_compression[@]}" "$mixed"
    delete_encrypted "$mixed"
    BEFORE_EACH="rm -f '$peer_archive'" measure "tar | zstd -5 | openssl enc" "$mixed_bytes" sh -c "$peer_encrypt"
    BEFORE_EACH="rm -f '$peer_archive'" measure "tar | zstd -5 | openssl enc; sync" "$mixed_bytes" \
        sh -c "$peer_encrypt && sync -f '$peer_archive'"
    BEFORE_EACH="delete_plain '$work/mixed-enc'" measure "decrypt mixed files (defaults)" "$mixed_bytes" \
        "${qm[@]}" -m decrypt "$work/mixed-enc"
    BEFORE_EACH="delete_plain '$work/mixed-enc-plain'" measure "decrypt mixed files (compression off)" \
        "$mixed_bytes" "${qm[@]}" -m decrypt "${no_compression[@]}" "$work/mixed-enc-plain"
    BEFORE_EACH="rm -rf '$work/peer/out' && mkdir '$work/peer/out'" measure "openssl -d | zstd -d | tar -x" \
        "$mixed_bytes" sh -c "$peer_decrypt"
    BEFORE_EACH="rm -rf '$work/peer/out' && mkdir '$work/peer/out'" measure "openssl -d | zstd -d | tar -x; sync" \
        "$mixed_bytes" sh -c "$peer_decrypt && sync -f '$work/peer/out'"

    BEFORE_EACH="delete_encrypted '$work/small'" measure "encrypt small files (threads on)" \
        "$small_bytes" "${qm[@]}" -m encrypt --set aes.useMultithreading=1 "$work/small"
    BEFORE_EACH="delete_encrypted '$work/small'" measure "encrypt small files (threads off)" \
        "$small_bytes" "${qm[@]}" -m encrypt --set aes.useMultithreading=0 "$work/small"
    delete_encrypted "$work/small"
    BEFORE_EACH=""
    measure "digest small files (sha1)" "$small_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=sha1 "$work/small"
    measure "sha1sum small files" "$small_bytes" sh -c "cd '$work/small' && find . -type f -print0 | xargs -0 sha1sum"
    measure "digest big (sha1)" "$big_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=sha1 "$big"
    measure "sha1sum big" "$big_bytes" sha1sum "$big"
    measure "digest big (blake2b)" "$big_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=blake2b "$big"
    measure "b2sum big" "$big_bytes" b2sum "$big"
    # These peers are measured in the first round only: they are slow (7z) and no goal is a ratio to them.
    # A tool that is not installed is left out.
    if [ "$peers" = 1 ] && [ "$r" = 1 ]; then
        measure "zstd -5 | openssl aes-256-cbc (big)" "$big_bytes" sh -c \
            "zstd -q -5 -c '$big' | openssl enc -aes-256-cbc -pbkdf2 -iter 50000 -pass file:'$work/password' -out '$work/peer/o.zst.enc'"
        if command -v gpg >/dev/null 2>&1; then
            measure "gpg --symmetric (AES256)" "$big_bytes" gpg --batch --yes --quiet --pinentry-mode loopback \
                --passphrase-file "$work/password" --symmetric --cipher-algo AES256 -o "$work/peer/o.gpg" "$big"
        fi
        if [ -f "$work/peer/age.key" ]; then
            measure "age" "$big_bytes" age -r "$(age-keygen -y "$work/peer/age.key")" -o "$work/peer/o.age" "$big"
        fi
        if command -v 7z >/dev/null 2>&1; then
            BEFORE_EACH="rm -f '$work/peer/o.7z'" measure "7z a -p -mhe=on" "$big_bytes" \
                7z a -bd -pbench-password -mhe=on "$work/peer/o.7z" "$big"
            BEFORE_EACH=""
        fi
    fi
}
for r in $(seq "$repeat"); do
    echo "round $r of $repeat..."
    round
    if [ "$r" = 1 ]; then check_restored; fi
done
echo
if $run_compatible; then
echo "== primitives in one process on one core, each writing its temporary file (best of the rounds, seconds)"
for key in sha3-512 zstd-5 aes-256-cbc-encrypt aes-256-cbc-decrypt zstd-decompress sha3-512-restored; do
    printf "%-44s %8.2f\n" "$key" "${primitive[$key]}"
done
enc_primitives=$(awk "BEGIN{print ${primitive[sha3-512]} + ${primitive[zstd-5]} + ${primitive[aes-256-cbc-encrypt]}}")
dec_primitives=$(awk "BEGIN{print ${primitive[aes-256-cbc-decrypt]} + ${primitive[zstd-decompress]} + ${primitive[sha3-512-restored]}}")
printf "%-44s %8.2f\n" "sum for encryption" "$enc_primitives"
printf "%-44s %8.2f\n" "sum for decryption" "$dec_primitives"
echo "encrypted body: ${primitive[encrypted-bytes]} bytes; the job's result: $(stat -c %s "$work/dec/big.bin.aes") bytes"
sha3_scaling=$(awk "BEGIN{printf \"%.2f\", 2 * ${primitive[sha3-512-memory-one-thread]} / ${primitive[sha3-512-memory-two-threads]}}")
echo "SHA3-512 in memory, two threads at once / one thread (this machine's ceiling for work made mostly of it): $sha3_scaling"
echo
fi
echo "== measurements (best of the rounds; the last column: how much slower the slowest round was)"
show "${order[@]}"
if $run_compatible; then
    echo "tar | zstd -5 | openssl enc archive: $(($(stat -c %s "$peer_archive") / 1048576)) MiB of $((mixed_bytes / 1048576)) MiB"
fi
echo

if $run_modern; then
    a2=${argon2[argon2id-moderate]}
    # The fixed cost of a modern job is one derivation; "the rest" is the job's time without it.
    beyond() { awk "BEGIN{printf \"%.2f\", ($1 - $a2) / $2}"; }
    modern_peak=0
    for name in "${ours[@]}"; do
        case $name in modern:*) if [ "${rss[$name]}" -gt "$modern_peak" ]; then modern_peak=${rss[$name]}; fi ;; esac
    done
    echo "== modern format goals (ratios of this run; one Argon2id derivation at its cost: $a2 s)"
    printf "%-66s %8s   %-8s %s\n" "goal" "measured" "target" "verdict"
    goal "big, compression off: modern encrypt / age -p" \
        "$(ratio "${wall[modern: encrypt big (compression off)]}" "${wall[age -p (big)]}")" "<=" 0.6
    goal "big, compression off: modern decrypt / age -d" \
        "$(ratio "${wall[modern: decrypt big (compression off)]}" "${wall[age -d (big)]}")" "<=" 0.6
    goal "big, compression off: compatible encrypt / modern encrypt" \
        "$(ratio "${wall[compatible: encrypt big (compression off)]}" "${wall[modern: encrypt big (compression off)]}")" ">=" 3
    goal "big, compression off: compatible decrypt / modern decrypt" \
        "$(ratio "${wall[compatible: decrypt big (compression off)]}" "${wall[modern: decrypt big (compression off)]}")" ">=" 3
    goal "big, zstd: modern encrypt / zstd -T0 -5 | age -p" \
        "$(ratio "${wall[modern: encrypt big (zstd)]}" "${wall[zstd -T0 -5 | age -p (big)]}")" "<=" 1.2
    goal "big, zstd: modern decrypt / age -d | zstd -d" \
        "$(ratio "${wall[modern: decrypt big (zstd)]}" "${wall[age -d | zstd -d (big)]}")" "<=" 1.2
    goal "mixed files, compression off: (modern encrypt - Argon2id) / compatible" \
        "$(beyond "${wall[modern: encrypt mixed files (compression off)]}" "${wall[compatible: encrypt mixed files (compression off)]}")" "<=" 1.2
    goal "mixed files, compression off: (modern decrypt - Argon2id) / compatible" \
        "$(beyond "${wall[modern: decrypt mixed files (compression off)]}" "${wall[compatible: decrypt mixed files (compression off)]}")" "<=" 1.2
    goal "peak memory, modern encrypt big / encrypt 100 MiB" \
        "$(ratio "${rss[modern: encrypt big (compression off)]}" "${rss[modern: encrypt 100 MiB (memory)]}")" "<=" 1.10
    goal "peak MiB of the modern jobs (Argon2id alone takes 256 MiB)" \
        "$(awk "BEGIN{printf \"%.1f\", $modern_peak / 1024}")" "<=" 200
    cpu_ratio() { awk "BEGIN{printf \"%.2f\", ${cpu[$1]} / ${cpu[$2]}}"; }
    echo "(CPU time instead of wall time, for reference on a shared machine: big encrypt / age -p" \
        "$(cpu_ratio "modern: encrypt big (compression off)" "age -p (big)"), big decrypt / age -d" \
        "$(cpu_ratio "modern: decrypt big (compression off)" "age -d (big)"), zstd encrypt / zstd -T0 -5 | age -p" \
        "$(cpu_ratio "modern: encrypt big (zstd)" "zstd -T0 -5 | age -p (big)"), zstd decrypt / age -d | zstd -d" \
        "$(cpu_ratio "modern: decrypt big (zstd)" "age -d | zstd -d (big)"))"
    echo "(without the one derivation, for reference: big encrypt / age -p" \
        "$(beyond "${wall[modern: encrypt big (compression off)]}" "${wall[age -p (big)]}"), big decrypt / age -d" \
        "$(beyond "${wall[modern: decrypt big (compression off)]}" "${wall[age -d (big)]}"))"
    echo
fi
if ! $run_compatible; then
    rm -rf "$work"
    exit 0
fi

peak_name=""
for name in "${ours[@]}"; do
    case $name in modern:*) continue ;; esac # the modern jobs' own goal is above
    if [ -z "$peak_name" ] || [ "${rss[$name]}" -gt "${rss[$peak_name]}" ]; then peak_name=$name; fi
done
peak_mib=$(awk "BEGIN{printf \"%.1f\", ${rss[$peak_name]} / 1024}")

echo "== goals (ratios of this run)"
printf "%-66s %8s   %-8s %s\n" "goal" "measured" "target" "verdict"
goal "mixed files, encrypt / same with compression off" \
    "$(ratio "${wall[encrypt mixed files (defaults)]}" "${wall[encrypt mixed files (compression off)]}")" "<=" 1.6
goal "mixed files, decrypt / same with compression off" \
    "$(ratio "${wall[decrypt mixed files (defaults)]}" "${wall[decrypt mixed files (compression off)]}")" "<=" 1.6
goal "mixed files, encrypt / tar | zstd -5 | openssl enc" \
    "$(ratio "${wall[encrypt mixed files (defaults)]}" "${wall[tar | zstd -5 | openssl enc]}")" "<=" 2.5
goal "mixed files, decrypt / openssl -d | zstd -d | tar -x" \
    "$(ratio "${wall[decrypt mixed files (defaults)]}" "${wall[openssl -d | zstd -d | tar -x]}")" "<=" 2.5
goal "big file, encrypt / one-core sum of its primitives" \
    "$(ratio "${wall[encrypt big (defaults)]}" "$enc_primitives")" "<=" 0.6
goal "big file, decrypt / one-core sum of its primitives" \
    "$(ratio "${wall[decrypt big (defaults)]}" "$dec_primitives")" "<=" 0.75
goal "peak MiB, largest of ours: $peak_name" "$peak_mib" "<=" 200
goal "peak memory, encrypt big / encrypt 100 MiB" \
    "$(ratio "${rss[encrypt big (defaults)]}" "${rss[encrypt 100 MiB (memory)]}")" "<=" 1.10
goal "peak memory, decrypt big / decrypt 100 MiB" \
    "$(ratio "${rss[decrypt big (defaults)]}" "${rss[decrypt 100 MiB (memory)]}")" "<=" 1.10
goal "partitioning speed-up on one big file" \
    "$(ratio "${wall[encrypt big (partitioning off)]}" "${wall[encrypt big (partitioning on)]}")" ">=" 1.7
goal "multithreading speed-up on small files" \
    "$(ratio "${wall[encrypt small files (threads off)]}" "${wall[encrypt small files (threads on)]}")" ">=" 1.7
goal "digest small files (sha1) / sha1sum" \
    "$(ratio "${wall[digest small files (sha1)]}" "${wall[sha1sum small files]}")" "<=" 0.5
echo "(two-thread speed-ups of SHA3-512-bound work are bounded by this machine's own scaling of it: $sha3_scaling)"
echo
echo "== for reference: our jobs flush their results to disk, the archive peers do not; with a sync after them:"
printf "%-66s %8s\n" "mixed files, encrypt / tar | zstd -5 | openssl enc; sync" \
    "$(ratio "${wall[encrypt mixed files (defaults)]}" "${wall[tar | zstd -5 | openssl enc; sync]}")"
printf "%-66s %8s\n" "mixed files, decrypt / openssl -d | zstd -d | tar -x; sync" \
    "$(ratio "${wall[decrypt mixed files (defaults)]}" "${wall[openssl -d | zstd -d | tar -x; sync]}")"
if [ "$peers" = 1 ]; then
    echo
    echo "== quillmarsh-cli encrypt big (defaults) against peers (their time / ours; above 1 means we are faster)"
    for name in "zstd -5 | openssl aes-256-cbc (big)" "gpg --symmetric (AES256)" "age" "7z a -p -mhe=on"; do
        if [ -n "${wall[$name]:-}" ]; then
            printf "%-44s %s\n" "$name" "$(ratio "${wall[$name]}" "${wall[encrypt big (defaults)]}")"
        else
            printf "%-44s %s\n" "$name" "not installed"
        fi
    done
    printf "%-44s %s\n" "sha1sum big (vs digest big sha1)" "$(ratio "${wall[sha1sum big]}" "${wall[digest big (sha1)]}")"
    printf "%-44s %s\n" "b2sum big (vs digest big blake2b)" "$(ratio "${wall[b2sum big]}" "${wall[digest big (blake2b)]}")"
fi
rm -rf "$work"
