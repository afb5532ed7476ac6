#!/usr/bin/env bash
# Runs two builds of pixspill and pixfold on the same inputs and compares standard output,
# standard error and exit status byte for byte: a speed change must not change what they write.
# The inputs stress the places where blocks and rows meet: 4-bit rows of odd width and odd
# offsets across the raw output block, short cells, many colours, colour hints.
#
# usage: bench/compare_outputs.sh OLD_BUILD_DIR NEW_BUILD_DIR
set -euo pipefail

old="$(cd "$1" && pwd)"
new="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/pixcompare.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

c++ -O2 -std=c++17 -o make_workload "$here/make_workload.cpp"
./make_workload 300 >/dev/null
head -c 1000000 /dev/urandom >noise

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }

# cell NAME BITS WIDTH HEIGHT XOFS YOFS [missing bytes]: random pixels from the noise file.
cell() {
    local bytes=$((($2 * $3 + 7) / 8 * $4 - ${7:-0}))
    {
        printf 'KiSS\x20'
        printf "\\x$(printf %02x "$2")\\x00\\x00"
        le16 "$3"; le16 "$4"; le16 "$5"; le16 "$6"
        head -c 16 /dev/zero
        head -c "$bytes" noise
    } >"$1"
}

count=0
differ=0
# same ARGS...: both builds in their own folder, compared.
same() {
    local program="$1"
    shift
    for side in old new; do
        mkdir -p "$side"
        local dir
        dir="$([ "$side" = old ] && echo "$old" || echo "$new")"
        (cd "$side" && set +e && "$dir/$program" "$@" >out 2>err; echo $? >status)
        # Every failure of these programs says why: a run that fails with nothing on either
        # stream never reached the program (an emulator that did not start it). Once more, and
        # said on standard error.
        for attempt in 1 2; do
            [ "$(cat "$side/status")" != 0 ] && [ ! -s "$side/out" ] && [ ! -s "$side/err" ] || break
            echo "$side: $program $* failed ($(cat "$side/status")) with no output at all: run again" >&2
            (cd "$side" && set +e && "$dir/$program" "$@" >out 2>err; echo $? >status)
        done
    done
    count=$((count + 1))
    for f in out err status; do
        if ! cmp -s "old/$f" "new/$f"; then
            echo "DIFFERENT $f: $program $*"
            show_difference "$f"
            (cd new && set +e && "$new/$program" "$@" >out.again 2>err.again; echo $? >status.again)
            if cmp -s old/out new/out.again && cmp -s old/err new/err.again && cmp -s old/status new/status.again; then
                echo "    run again, the new build wrote what the old one did"
            else
                echo "    run again, the new build still differs"
            fi
            differ=$((differ + 1))
            return
        fi
    done
}

# show_difference FILE: what each side wrote, so that a difference seen once can be told apart
# from a fault of the machine running the build (an emulator that failed to start, say).
show_difference() {
    cmp "old/$1" "new/$1" 2>&1 | sed 's/^/    /' || true
    for side in old new; do
        echo "    $side: status $(cat "$side/status"), $(wc -c <"$side/out") bytes out, stderr:"
        head -c 600 "$side/err" | sed 's/^/      /'
    done
}

for f in rand8.kcf nib4.kcf rand8.cel nib4.cel art.ppm art_alpha.pam rand8.ppm small.cel small.ppm; do
    cp "$f" "old/$f" 2>/dev/null || { mkdir -p old new; cp "$f" "old/$f"; }
    cp "$f" "new/$f"
done

# The raw output block in pixels, as the code has it, so the widths below follow it.
block="$(sed -n 's/^constexpr long raw_chunk = \([0-9][0-9]*\);.*/\1/p' "$here/../netpbm/encoder_parts.h")"
[ -n "$block" ] || { echo "raw_chunk not found in netpbm/encoder_parts.h" >&2; exit 2; }

# Widths around the raw output block and odd ones, with odd and even offsets.
for bits in 4 8; do
    for width in 1 3 4 641 4001 $((block - 1)) $((block + 1)) $((2 * block + 1)); do
        for xofs in 0 1 2 3 $((block - 1)); do
            rows=3
            [ "$width" -gt 4001 ] && rows=2
            cell "c.cel" "$bits" "$width" "$rows" "$xofs" $((xofs % 2 + 1))
            cell "short.cel" "$bits" "$width" "$rows" "$xofs" 1 3
            for side in old new; do cp c.cel short.cel "$side/"; done
            for opts in "" "-a" "-i" "-a -i"; do
                # shellcheck disable=SC2086
                same pixspill $opts -c rand8.kcf c.cel
                # shellcheck disable=SC2086
                same pixspill $opts -c nib4.kcf short.cel
            done
        done
    done
done
for opts in "" "-a" "-v"; do
    for input in rand8 nib4; do
        # shellcheck disable=SC2086
        same pixspill $opts -c "$input.kcf" "$input.cel"
    done
done

# pixfold: the generated pictures, pixspill's output with its colour hints, too many colours.
cp "$old/pixspill" old/spill_tool
(cd old && ./spill_tool -c rand8.kcf rand8.cel >hinted.ppm && ./spill_tool -c nib4.kcf nib4.cel >hinted4.ppm)
cp old/hinted.ppm old/hinted4.ppm new/
{ printf 'P6\n300 300\n255\n'; head -c 270000 noise; } >many.ppm
{ printf 'P6\n300 300\n15\n'; head -c 270000 noise | tr '\020-\377' '\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017\000-\017'; } >deep15.ppm
# Eight colours at random; then rows of runs, random rows and too many colours, so that the
# lookup changes its way between rows and fails in each.
head -c 270000 noise | tr '\000-\377' '[\012*128][\377*128]' >eight.bytes
{ printf 'P6\n300 300\n255\n'; cat eight.bytes; } >eight.ppm
{
    printf 'P6\n300 400\n255\n'
    head -c 90015 art.ppm | tail -c 90000
    head -c 90000 eight.bytes
    head -c 90015 art.ppm | tail -c 90000
    head -c 90000 noise
} >mixed.ppm
# RGB_ALPHA: random colours and alpha; eight colours with alpha around the threshold; rows of
# the transparent artwork, of those and of noise, so that runs, spans and lookups meet.
pam_head() { printf 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' "$1" "$2"; }
art_rows="$(($(wc -c <art_alpha.pam) - 360000))"
{ pam_head 300 300; head -c 360000 noise; } >noise.pam
{ pam_head 300 300; head -c 360000 noise | tr '\000-\377' '[\012*64][\177*64][\200*64][\377*64]'; } >eight.pam
{
    pam_head 300 400
    dd if=art_alpha.pam iflag=skip_bytes,count_bytes skip="$art_rows" count=120000 status=none
    head -c 120000 noise | tr '\000-\377' '[\012*64][\177*64][\200*64][\377*64]'
    dd if=art_alpha.pam iflag=skip_bytes,count_bytes skip=$((art_rows + 120000)) count=120000 status=none
    head -c 120000 noise
} >mixed.pam
cp many.ppm deep15.ppm eight.ppm mixed.ppm noise.pam eight.pam mixed.pam old/
cp many.ppm deep15.ppm eight.ppm mixed.ppm noise.pam eight.pam mixed.pam new/
for input in art.ppm rand8.ppm small.ppm hinted.ppm hinted4.ppm many.ppm deep15.ppm eight.ppm \
    mixed.ppm art_alpha.pam noise.pam eight.pam mixed.pam; do
    same pixfold -v -k o.kcf "$input"
    same pixfold -c nib4.kcf "$input"
    same pixfold -k - "$input"
done

echo "$count runs compared, $differ different"
[ "$differ" -eq 0 ]
