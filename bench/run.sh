#!/usr/bin/env bash
# Runs quillmarsh-cli beside the tools a user would pick instead, on the same data in one run, and prints
# times, throughput, peak memory and the ratios our goals are stated in. See bench/README.md.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLMARSH_BENCH_BUILD:-$root/build-bench}
out=${QUILLMARSH_BENCH_DIR:-$root/bench/out}
big_mib=${BENCH_BIG_MIB:-1024}
small_count=${BENCH_SMALL_COUNT:-2000}
repeat=${BENCH_REPEAT:-2}
peers=${BENCH_PEERS:-1}

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DQUILLMARSH_BUILD_BENCH=ON \
    -DQUILLMARSH_BUILD_TESTS=OFF -DQUILLMARSH_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quillmarsh-cli quillmarsh_bench_data quillmarsh_bench_primitives \
    >/dev/null
cli=$build/src/cli/quillmarsh-cli

mkdir -p "$out"
data=$out/data
work=$out/work
rm -rf "$work"
mkdir -p "$data" "$work/tmp" "$work/dec" "$work/peer"
[ -f "$data/big-$big_mib.bin" ] || "$build/bench/quillmarsh_bench_data" big "$data/big-$big_mib.bin" "$big_mib"
[ -f "$data/big-100.bin" ] || "$build/bench/quillmarsh_bench_data" big "$data/big-100.bin" 100
[ -d "$data/small-$small_count" ] || "$build/bench/quillmarsh_bench_data" many "$data/small-$small_count" "$small_count"
big=$work/big.bin
cp "$data/big-$big_mib.bin" "$big"
cp "$data/big-100.bin" "$work/big-100.bin"
cp -r "$data/small-$small_count" "$work/small"
echo "bench-password" >"$work/password"
big_bytes=$(stat -c %s "$big")
small_bytes=$(du -sb "$work/small" | cut -f1)

qm=("$cli" -q --password-file "$work/password" --set "aes.tempPath=$work/tmp/" --set "aes.logFilename=$work/log.txt"
    --set aes.automaticOpenLogOnError=0 --set aes.keepOriginalFileAfterEncDec=1)

# This kind of virtual machine hands free memory back to its host, and the first touch of such memory
# costs the guest several seconds per GiB, so writing a file runs ten times slower on cold memory than on
# memory the page cache just gave back. Writing and deleting a scratch file before every measurement
# gives every tool the same warm start, as on an ordinary machine.
warm_mib=${BENCH_WARM_MIB:-3072}
warm_memory() {
    head -c "${warm_mib}M" /dev/zero >"$work/warm" && rm -f "$work/warm"
}

declare -A wall cpu rss bytes_of
order=()
# measure NAME BYTES COMMAND...: runs once and keeps the run if it is the fastest of its name so far.
# Whole rounds of all measurements are repeated, so that the sides of every ratio meet the same
# moments of a noisy machine.
measure() {
    local name=$1 bytes=$2
    shift 2
    [ -n "${BEFORE_EACH:-}" ] && eval "$BEFORE_EACH"
    warm_memory
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
        { echo "$name failed:"; cat "$work/stderr.txt"; exit 1; }
    read -r e u s m <"$work/time.txt"
    if [ -z "${wall[$name]:-}" ]; then
        order+=("$name")
    fi
    if [ -z "${wall[$name]:-}" ] || awk "BEGIN{exit !($e < ${wall[$name]})}"; then
        wall[$name]=$e
        cpu[$name]=$(awk "BEGIN{print $u + $s}")
        rss[$name]=$m
    fi
    bytes_of[$name]=$bytes
}
declare -A primitive
# Runs the in-process primitives and keeps the best time of each.
primitives() {
    warm_memory
    "$build/bench/quillmarsh_bench_primitives" "$big" "$work/tmp" >"$work/primitives.txt"
    while read -r key value; do
        if [ -z "${primitive[$key]:-}" ] || awk "BEGIN{exit !($value < ${primitive[$key]})}"; then
            primitive[$key]=$value
        fi
    done <"$work/primitives.txt"
}
show() {
    for name in "$@"; do
        awk -v n="$name" -v w="${wall[$name]}" -v c="${cpu[$name]}" -v m="${rss[$name]}" -v b="${bytes_of[$name]}" \
            'BEGIN{printf "%-34s %8.2f s %8.2f s cpu %9.1f MB/s %8.1f MiB peak\n", n, w, c, b/1048576/w, m/1024}'
    done
}
ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
verdict() { awk "BEGIN{exit !($1 $2 $3)}" && echo "met" || echo "NOT met"; }

echo "Data: one $big_mib MiB mixed file; $small_count files of about 64 KiB ($((small_bytes / 1048576)) MiB)."
echo "Machine: $(nproc) threads; best of $repeat rounds."
"${qm[@]}" -m encrypt "$big" >/dev/null && mv "$big.aes" "$work/dec/big.bin.aes"
age-keygen -o "$work/peer/age.key" 2>/dev/null || true

round() {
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
    BEFORE_EACH="find '$work/small' -name '*.aes' -delete" measure "encrypt small files (threads on)" \
        "$small_bytes" "${qm[@]}" -m encrypt --set aes.useMultithreading=1 "$work/small"
    BEFORE_EACH="find '$work/small' -name '*.aes' -delete" measure "encrypt small files (threads off)" \
        "$small_bytes" "${qm[@]}" -m encrypt --set aes.useMultithreading=0 "$work/small"
    find "$work/small" -name '*.aes' -delete
    BEFORE_EACH=""
    measure "digest small files (sha1)" "$small_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=sha1 "$work/small"
    measure "sha1sum small files" "$small_bytes" sh -c "cd '$work/small' && find . -type f -print0 | xargs -0 sha1sum"
    measure "digest big (sha1)" "$big_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=sha1 "$big"
    measure "sha1sum big" "$big_bytes" sha1sum "$big"
    measure "digest big (blake2b)" "$big_bytes" "${qm[@]}" -m digest --set aes.digestAlgorithm=blake2b "$big"
    measure "b2sum big" "$big_bytes" b2sum "$big"
    # The peers are measured in the first round only: they are slow (7z) and no goal is a ratio to them.
    if [ "$peers" = 1 ] && [ "$r" = 1 ]; then
        measure "zstd -5 | openssl aes-256-cbc" "$big_bytes" sh -c \
            "zstd -q -5 -c '$big' | openssl enc -aes-256-cbc -pbkdf2 -iter 50000 -pass file:'$work/password' -out '$work/peer/o.zst.enc'"
        measure "gpg --symmetric (AES256)" "$big_bytes" gpg --batch --yes --quiet --pinentry-mode loopback \
            --passphrase-file "$work/password" --symmetric --cipher-algo AES256 -o "$work/peer/o.gpg" "$big"
        measure "age" "$big_bytes" age -r "$(age-keygen -y "$work/peer/age.key")" -o "$work/peer/o.age" "$big"
        BEFORE_EACH="rm -f '$work/peer/o.7z'" measure "7z a -p -mhe=on" "$big_bytes" \
            7z a -bd -pbench-password -mhe=on "$work/peer/o.7z" "$big"
        BEFORE_EACH=""
    fi
}
for r in $(seq "$repeat"); do
    echo "round $r of $repeat..."
    round
done
echo
echo "== primitives in one process, over the same bytes (best of the rounds, seconds)"
for key in sha3-512 zstd-5 aes-256-cbc-encrypt aes-256-cbc-decrypt zstd-decompress sha3-512-restored; do
    printf "%-34s %8.2f\n" "$key" "${primitive[$key]}"
done
enc_primitives=$(awk "BEGIN{print ${primitive[sha3-512]} + ${primitive[zstd-5]} + ${primitive[aes-256-cbc-encrypt]}}")
dec_primitives=$(awk "BEGIN{print ${primitive[aes-256-cbc-decrypt]} + ${primitive[zstd-decompress]} + ${primitive[sha3-512-restored]}}")
echo
echo "== measurements (best of the rounds)"
show "${order[@]}"
echo

echo "== goals"
r=$(ratio "${wall[encrypt big (defaults)]}" "$enc_primitives")
echo "encrypt big / its primitives ($enc_primitives s):        $r  (goal <= 1.15: $(verdict "$r" "<=" 1.15))"
r=$(ratio "${wall[decrypt big (defaults)]}" "$dec_primitives")
echo "decrypt big / its primitives ($dec_primitives s):        $r  (goal <= 1.15: $(verdict "$r" "<=" 1.15))"
r=$(ratio "${wall[encrypt big (partitioning off)]}" "${wall[encrypt big (partitioning on)]}")
echo "partitioning speed-up on one big file:         $r  (goal >= 1.7: $(verdict "$r" ">=" 1.7))"
r=$(ratio "${wall[encrypt small files (threads off)]}" "${wall[encrypt small files (threads on)]}")
echo "multithreading speed-up on small files:        $r  (goal >= 1.7: $(verdict "$r" ">=" 1.7))"
r=$(ratio "${wall[digest small files (sha1)]}" "${wall[sha1sum small files]}")
echo "digest small files (sha1) / sha1sum:           $r  (goal <= 0.5: $(verdict "$r" "<=" 0.5))"
m_big=$(awk "BEGIN{print ${rss[encrypt big (defaults)]} / 1024}")
m_small=$(awk "BEGIN{print ${rss[encrypt 100 MiB (memory)]} / 1024}")
r=$(ratio "${rss[encrypt big (defaults)]}" "${rss[encrypt 100 MiB (memory)]}")
echo "peak memory big / 100 MiB ($m_big / $m_small MiB): $r  (goal <= 1.10: $(verdict "$r" "<=" 1.10))"
for name in "encrypt big (partitioning on)" "encrypt small files (threads on)"; do
    m=$(awk "BEGIN{print ${rss[$name]} / 1024}")
    echo "peak memory, $name: $m MiB  (goal <= 200: $(verdict "$m" "<=" 200))"
done
if [ "$peers" = 1 ]; then
    echo
    echo "== quillmarsh-cli encrypt big (defaults) against peers (their time / ours; above 1 means we are faster)"
    for name in "zstd -5 | openssl aes-256-cbc" "gpg --symmetric (AES256)" "age" "7z a -p -mhe=on"; do
        printf "%-34s %s\n" "$name" "$(ratio "${wall[$name]}" "${wall[encrypt big (defaults)]}")"
    done
    printf "%-34s %s\n" "sha1sum big (vs digest big sha1)" "$(ratio "${wall[sha1sum big]}" "${wall[digest big (sha1)]}")"
    printf "%-34s %s\n" "b2sum big (vs digest big blake2b)" "$(ratio "${wall[b2sum big]}" "${wall[digest big (blake2b)]}")"
fi
rm -rf "$work"
