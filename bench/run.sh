#!/usr/bin/env bash
# Times pixspill and pixfold against the netpbm tools that do the same job and against cat of
# the same bytes (the floor), on pictures that bench/make_workload.cpp generates, and prints a
# table of medians, ratios and peak resident memory.
#
# usage: bench/run.sh [-r rounds] [-s size] [-w folder] [-k]
#   -r rounds  timed rounds per comparison group (default 9; a discarded warm-up round comes first)
#   -s size    side of the large pictures in pixels (default 4000)
#   -w folder  work folder for pictures and outputs, kept afterwards (default: a new one under
#              $TMPDIR or /tmp, removed at the end); it needs about 700 MB at the default size
#   -k         keep the new work folder
#
# Drift: hyperfine runs all runs of one command before the next, so each round is its own
# hyperfine invocation with one run of every command of the group (startup group: 20 runs), and
# the order of the commands rotates from round to round. A command's median is taken over all its
# runs of all rounds, so load that comes and goes hits every command alike.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
rounds=9
size=4000
work=""
keep=0
while getopts "r:s:w:k" opt; do
    case "$opt" in
    r) rounds="$OPTARG" ;;
    s) size="$OPTARG" ;;
    w) work="$OPTARG" ;;
    k) keep=1 ;;
    *) sed -n '6,11p' "$0" >&2; exit 2 ;;
    esac
done

# --- tools -------------------------------------------------------------------------------------
"$repo/.ci/install-missing" hyperfine:hyperfine /usr/bin/time:time bmptoppm:netpbm cmake:cmake c++:g++ \
    convert:imagemagick

# --- build -------------------------------------------------------------------------------------
build="${BUILD_DIR:-$repo/build-bench}"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target pixspill pixfold -j"$(nproc)" >/dev/null
spill="$build/pixspill"
fold="$build/pixfold"

if [ -z "$work" ]; then
    work="$(mktemp -d "${TMPDIR:-/tmp}/pixbench.XXXXXX")"
    [ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"
cd "$work"

c++ -O2 -std=c++17 -o make_workload "$here/make_workload.cpp"
echo "generating ${size} x ${size} pictures in $work"
./make_workload "$size"

# --- outputs are checked before anything is timed ------------------------------------------------
fail() {
    echo "CHECK FAILED: $*" >&2
    exit 1
}

# A PPM's picture without its comment lines: netpbm reads it and writes it again plainly.
picture() {
    ppmtoppm 2>/dev/null
}

# Expected pictures, from the BMPs through netpbm.
bmptoppm rand8.bmp >want8.ppm 2>/dev/null
bmptoppm nib4.bmp >want4.ppm 2>/dev/null
cmp -s want8.ppm rand8.ppm || fail "bmptoppm of rand8.bmp differs from rand8.ppm"
cmp -s want4.ppm nib4.ppm || fail "bmptoppm of nib4.bmp differs from nib4.ppm"

"$spill" -c rand8.kcf rand8.cel >raw8.ppm
"$spill" -c nib4.kcf nib4.cel >raw4.ppm
"$spill" -a -c rand8.kcf rand8.cel >text8.ppm
"$spill" -a -c nib4.kcf nib4.cel >text4.ppm
"$spill" -c rand8.kcf small.cel >small_out.ppm
"$spill" -t -c rand8.kcf rand8.cel >pam8.pam
"$spill" color32.cel >raw32.ppm
pamtopnm <pam8.pam | cmp -s - want8.ppm || fail "pixspill -t output is not the picture of rand8.ppm"
cmp -s raw32.ppm color32.ppm || fail "pixspill output of color32.cel is not color32.ppm"
for pair in raw8:want8 raw4:want4 text8:want8 text4:want4 small_out:small; do
    got="${pair%%:*}.ppm"
    want="${pair##*:}.ppm"
    picture <"$got" | cmp -s - "$want" || fail "pixspill output $got is not the picture of $want"
done
head -c 2 raw8.ppm | grep -q P6 || fail "raw output does not start with P6"
head -c 2 text8.ppm | grep -q P3 || fail "text output does not start with P3"

# pixfold: the cell and the colour file it writes render back to the same picture.
for name in art rand8 rand2 flood8 small; do
    "$fold" -k "fold_$name.kcf" "$name.ppm" >"fold_$name.cel"
    "$spill" -c "fold_$name.kcf" "fold_$name.cel" | picture | cmp -s - "$name.ppm" ||
        fail "pixfold output for $name.ppm does not render back to it"
done
# The RGB_ALPHA artwork: its transparent pixels all have the artwork's colour 0, which becomes
# entry 0, so the cell renders back to the artwork too.
"$fold" -k fold_art_alpha.kcf art_alpha.pam >fold_art_alpha.cel
"$spill" -c fold_art_alpha.kcf fold_art_alpha.cel | picture | cmp -s - art.ppm ||
    fail "pixfold output for art_alpha.pam does not render back to art.ppm"
# -d 4 on the artwork in 16 colours, and -o on the artwork (whose edges show something, so
# the whole picture is kept): both render back to their picture.
"$fold" -d 4 -k fold_art16.kcf art16.ppm >fold_art16.cel
"$spill" -c fold_art16.kcf fold_art16.cel | picture | cmp -s - art16.ppm ||
    fail "pixfold -d 4 output for art16.ppm does not render back to it"
"$fold" -o -k fold_art_o.kcf art.ppm >fold_art_o.cel
"$spill" -c fold_art_o.kcf fold_art_o.cel | picture | cmp -s - art.ppm ||
    fail "pixfold -o output for art.ppm does not render back to it"
[ "$(wc -c <fold_art_alpha.kcf)" -le $((32 + 3 * 41)) ] || fail "RGB_ALPHA artwork folds to more than 41 colours"
[ "$(wc -c <fold_art.kcf)" -le $((32 + 3 * 40)) ] || fail "artwork folds to more than 40 colours"
[ "$(wc -c <fold_rand8.kcf)" -eq $((32 + 3 * 256)) ] || fail "random picture does not fold to 256 colours"
[ "$(wc -c <fold_flood8.kcf)" -eq $((32 + 3 * 256)) ] || fail "flooding picture does not fold to 256 colours"
[ "$(wc -c <fold_rand2.kcf)" -eq $((32 + 3 * 2)) ] || fail "2-colour picture does not fold to 2 colours"
# -u onto the artwork's own cell gives that cell; -m snaps the 5000 shades to rand8.kcf, and
# the picture of what it made folds to the same cell without -m.
"$fold" -c fold_art.kcf -u fold_art.cel art.ppm | cmp -s - fold_art.cel ||
    fail "pixfold -u of art.ppm onto its cell does not give the cell"
"$fold" -c rand8.kcf -m shades.ppm >shades.cel
"$spill" -c rand8.kcf shades.cel >snapped.ppm
"$fold" -c rand8.kcf snapped.ppm | cmp -s - shades.cel ||
    fail "pixfold -m of shades.ppm does not fold as the picture of its result"
# PNG: pixspill -p of the artwork cell keeps every index, so pixfold gives the cell back; the
# PNGs of pnmtopng and ImageMagick show the same picture; -p's file is at most 1.1 times
# pnmtopng's plus 1 KiB (pnmtopng keeps only the 40 colours used, -p the whole table of 256).
"$spill" -p -c fold_art.kcf fold_art.cel >art_p.png
"$spill" -p -c fold_small.kcf fold_small.cel >small_p.png
"$fold" art_p.png | cmp -s - fold_art.cel || fail "pixfold of pixspill -p's PNG is not the artwork cell"
"$spill" -c fold_art.kcf fold_art.cel | pnmtopng >art_pnmtopng.png 2>/dev/null
convert art.ppm art_convert.png
for png in art_p art_pnmtopng art_convert; do
    pngtopam "$png.png" | cmp -s - art.ppm || fail "$png.png is not the artwork's picture"
done
png_size="$(wc -c <art_p.png)"
pnmtopng_size="$(wc -c <art_pnmtopng.png)"
convert_size="$(wc -c <art_convert.png)"
echo "png sizes: pixspill -p $png_size, pixspill | pnmtopng $pnmtopng_size, convert $convert_size bytes"
[ "$png_size" -le $((pnmtopng_size * 11 / 10 + 1024)) ] || fail "pixspill -p's PNG is above 1.1 x pnmtopng's + 1 KiB"
echo "outputs checked: pixspill raw and text, 8 and 4 bits, -t, 32 bits, -p; pixfold artwork (PPM, RGB_ALPHA PAM and PNG, -d 4, -o), random 256 and 2, flooding 256, 64 x 64"

# --- timing ------------------------------------------------------------------------------------
mkdir -p json
: >times.txt

# Collects the run times (seconds) of a hyperfine JSON export as "name time" lines.
collect() {
    awk '
        /"command":/ { name = $2; gsub(/[",]/, "", name) }
        /"times": \[/ { inside = 1; next }
        inside && /\]/ { inside = 0; next }
        inside { value = $1; gsub(/,/, "", value); print name, value }
    ' "$1"
}

# Where the timed commands write: a file in the work folder, or with output=null /dev/null,
# where nothing of the writing is left to count but the program's own work.
output="$work/out.bin"

# time_group NAME RUNS name1 command1 name2 command2 ...
time_group() {
    local group="$1" runs="$2"
    shift 2
    local names=() commands=()
    while [ "$#" -gt 0 ]; do
        names+=("$1")
        commands+=("$2")
        shift 2
    done
    local count="${#names[@]}" round i k
    for ((round = 0; round <= rounds; ++round)); do
        local args=()
        for ((i = 0; i < count; ++i)); do
            k=$(((i + round) % count))
            args+=(-n "${names[$k]}" "${commands[$k]}")
        done
        printf '\r%s: round %d of %d ' "$group" "$round" "$rounds"
        hyperfine -N --style none --runs "$runs" --output="$output" \
            --export-json "json/$group-$round.json" "${args[@]}" >/dev/null 2>>hyperfine.log
        # Round 0 warms caches and is not counted.
        [ "$round" -eq 0 ] || collect "json/$group-$round.json" >>times.txt
    done
    printf '\r%s: %d rounds done          \n' "$group" "$rounds"
}

time_group raw 1 \
    spill_raw8 "$spill -c rand8.kcf rand8.cel" \
    spill_raw4 "$spill -c nib4.kcf nib4.cel" \
    bmptoppm8 "bmptoppm rand8.bmp" \
    bmptoppm4 "bmptoppm nib4.bmp" \
    cat_raw8 "cat raw8.ppm" \
    cat_raw4 "cat raw4.ppm"
time_group pam 1 \
    spill_pam8 "$spill -t -c rand8.kcf rand8.cel" \
    spill_raw32 "$spill color32.cel" \
    cat_pam8 "cat pam8.pam" \
    cat_raw32 "cat raw32.ppm"
time_group text 1 \
    spill_text8 "$spill -a -c rand8.kcf rand8.cel" \
    spill_text4 "$spill -a -c nib4.kcf nib4.cel" \
    plain8 "pnmtoplainpnm rand8.ppm" \
    plain4 "pnmtoplainpnm nib4.ppm" \
    cat_text8 "cat text8.ppm" \
    cat_text4 "cat text4.ppm"
time_group fold 1 \
    fold_art "$fold art.ppm" \
    fold_rand "$fold rand8.ppm" \
    fold_rand2 "$fold rand2.ppm" \
    fold_flood "$fold flood8.ppm" \
    ppmtobmp_art "ppmtobmp -bpp 8 art.ppm" \
    ppmtobmp_rand "ppmtobmp -bpp 8 rand8.ppm" \
    ppmtobmp_rand2 "ppmtobmp -bpp 8 rand2.ppm" \
    cat_art "cat art.ppm" \
    cat_rand "cat rand8.ppm" \
    cat_rand2 "cat rand2.ppm" \
    cat_flood "cat flood8.ppm"
time_group fold_alpha 1 \
    fold_art_p6 "$fold art.ppm" \
    fold_art_alpha "$fold art_alpha.pam" \
    cat_art_p6 "cat art.ppm" \
    cat_art_alpha "cat art_alpha.pam"
time_group fold_depth 1 \
    fold_art16_d8 "$fold art16.ppm" \
    fold_art16_d4 "$fold -d 4 art16.ppm" \
    fold_art_d8 "$fold art.ppm" \
    fold_art_o "$fold -o art.ppm"
time_group touchup 1 \
    fold_u "$fold -c fold_art.kcf -u fold_art.cel art.ppm" \
    fold_c "$fold -c fold_art.kcf art.ppm" \
    fold_m "$fold -c rand8.kcf -m shades.ppm" \
    fold_snapped "$fold -c rand8.kcf snapped.ppm"
time_group png 1 \
    spill_png "$spill -p -c fold_art.kcf fold_art.cel" \
    spill_pnmtopng "sh -c '$spill -c fold_art.kcf fold_art.cel | pnmtopng'" \
    convert_png "convert art.ppm $work/convert_out.png" \
    fold_png "$fold art_p.png" \
    pngtopam_fold "sh -c 'pngtopam -alphapam art_p.png | $fold'"
output=null
time_group fold_null 1 \
    fold_art_null "$fold art.ppm" \
    ppmtobmp_art_null "ppmtobmp -bpp 8 art.ppm" \
    cat_art_null "cat art.ppm"
output="$work/out.bin"
time_group startup 20 \
    spill_small "$spill -c rand8.kcf small.cel" \
    cat_small_cel "cat small.cel" \
    fold_small "$fold small.ppm" \
    cat_small_ppm "cat small.ppm"

# Median in milliseconds of every name.
sort -k1,1 -k2,2g times.txt | awk '
    function flush() { if (n) printf "%s %.3f\n", name, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) * 1000 }
    $1 != name { flush(); name = $1; n = 0 }
    { v[++n] = $2 }
    END { flush() }
' >medians.txt

# --- peak resident memory ------------------------------------------------------------------------
# Largest of three runs, in KiB.
peak_rss() {
    local best=0 kib
    for _ in 1 2 3; do
        /usr/bin/time -v -o rss.txt "$@" >out.bin 2>/dev/null
        kib="$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' rss.txt)"
        [ "$kib" -gt "$best" ] && best="$kib"
    done
    echo "$best"
}
{
    echo "spill_raw_small $(peak_rss "$spill" -c rand8.kcf small.cel)"
    echo "spill_raw_large $(peak_rss "$spill" -c rand8.kcf rand8.cel)"
    echo "spill_text_small $(peak_rss "$spill" -a -c rand8.kcf small.cel)"
    echo "spill_text_large $(peak_rss "$spill" -a -c rand8.kcf rand8.cel)"
    echo "spill_pam_large $(peak_rss "$spill" -t -c rand8.kcf rand8.cel)"
    echo "spill_raw32_large $(peak_rss "$spill" color32.cel)"
    echo "fold_small $(peak_rss "$fold" small.ppm)"
    echo "fold_o_small $(peak_rss "$fold" -o small.ppm)"
    echo "fold_large $(peak_rss "$fold" rand8.ppm)"
    echo "fold_alpha_large $(peak_rss "$fold" art_alpha.pam)"
    echo "fold_o_large $(peak_rss "$fold" -o art.ppm)"
    echo "fold_m_small $(peak_rss "$fold" -c rand8.kcf -m small.ppm)"
    echo "fold_m_large $(peak_rss "$fold" -c rand8.kcf -m shades.ppm)"
    echo "fold_u_large $(peak_rss "$fold" -c fold_art.kcf -u fold_art.cel art.ppm)"
    echo "spill_png_small $(peak_rss "$spill" -p -c fold_small.kcf fold_small.cel)"
    echo "spill_png_large $(peak_rss "$spill" -p -c fold_art.kcf fold_art.cel)"
    echo "fold_png_small $(peak_rss "$fold" small_p.png)"
    echo "fold_png_large $(peak_rss "$fold" art_p.png)"
    echo "bmptoppm_large $(peak_rss bmptoppm rand8.bmp)"
    echo "plain_large $(peak_rss pnmtoplainpnm rand8.ppm)"
    echo "ppmtobmp_large $(peak_rss ppmtobmp -bpp 8 rand8.ppm)"
} >rss_kib.txt

# --- table -------------------------------------------------------------------------------------
echo
echo "pixspill / pixfold against netpbm and cat; ${size} x ${size} pictures (startup: 64 x 64);"
echo "medians of $rounds interleaved rounds, milliseconds; $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
awk -v size="$size" '
    FNR == NR { t[$1] = $2; next }
    { rss[$1] = $2 }
    function ratio(a, b) { return t[b] > 0 ? t[a] / t[b] : 0 }
    # "<=limit ok", "<=limit MISSED", or nothing where there is no target.
    function verdict(value, limit) {
        if (limit == "") return ""
        if (value <= limit + 0) return "<=" limit " ok"
        missed++
        return "<=" limit " MISSED"
    }
    # row(label, program, peer, peer label, peer target, floor, floor target)
    function row(label, p, q, qlabel, qmax, f, fmax,    rq, rf) {
        rq = ratio(p, q)
        if (f == "") {
            # Measured against a peer only.
            printf "| %-26s | %8.1f | %-20s | %8.1f | %5.3f | %-12s | %7s | %5s | %-12s |\n", \
                label, t[p], qlabel, t[q], rq, verdict(rq, qmax), "", "", ""
            return
        }
        rf = ratio(p, f)
        printf "| %-26s | %8.1f | %-20s | %8.1f | %5.3f | %-12s | %7.1f | %5.2f | %-12s |\n", \
            label, t[p], qlabel, t[q], rq, verdict(rq, qmax), t[f], rf, verdict(rf, fmax)
    }
    END {
        print "| case                       |  program | peer                 |     peer | ratio | target       |   floor | ratio | target       |"
        print "|----------------------------|---------:|----------------------|---------:|------:|--------------|--------:|------:|--------------|"
        row("pixspill raw, 8-bit", "spill_raw8", "bmptoppm8", "bmptoppm (8-bit BMP)", "0.3", "cat_raw8", "2")
        row("pixspill raw, 4-bit", "spill_raw4", "bmptoppm4", "bmptoppm (4-bit BMP)", "0.3", "cat_raw4", "2")
        pam("pixspill -t, 8-bit", "spill_pam8", "cat_pam8", ratio("spill_raw8", "cat_raw8") + 0.5)
        pam("pixspill raw, 32-bit", "spill_raw32", "cat_raw32", 2.5)
        row("pixspill text -a, 8-bit", "spill_text8", "plain8", "pnmtoplainpnm", "0.15", "cat_text8", "")
        row("pixspill text -a, 4-bit", "spill_text4", "plain4", "pnmtoplainpnm", "0.15", "cat_text4", "")
        row("pixfold artwork, 40 col.", "fold_art", "ppmtobmp_art", "ppmtobmp -bpp 8", "0.2", "cat_art", "3")
        row("pixfold art, to /dev/null", "fold_art_null", "ppmtobmp_art_null", "ppmtobmp -bpp 8", "0.2", "cat_art_null", "3")
        # The RGB_ALPHA PAM against its own floor, within 0.5 of the ratio of the P6 artwork to its
        # floor, timed in the same rounds; its peer column is pixfold on the P6.
        art_limit = sprintf("%.2f", ratio("fold_art_p6", "cat_art_p6") + 0.5)
        row("pixfold art, RGB_ALPHA PAM", "fold_art_alpha", "fold_art_p6", "pixfold on the P6", "", "cat_art_alpha", art_limit)
        # -d 4 and -o against plain pixfold on the same picture, timed in the same rounds.
        row("pixfold -d 4, art 16 col.", "fold_art16_d4", "fold_art16_d8", "pixfold -d 8", "1.5", "", "")
        row("pixfold -o, artwork", "fold_art_o", "fold_art_d8", "pixfold", "1.5", "", "")
        # -u onto the cell of the artwork against plain pixfold with the same colour file; -m on 5000
        # shades against plain pixfold on the picture of its result, whose colours are in the file.
        row("pixfold -u, artwork", "fold_u", "fold_c", "pixfold -c", "1.3", "", "")
        row("pixfold -m, 5000 shades", "fold_m", "fold_snapped", "pixfold, its colours", "2", "", "")
        row("pixfold random, 256 col.", "fold_rand", "ppmtobmp_rand", "ppmtobmp -bpp 8", "0.2", "cat_rand", "")
        row("pixfold random, 2 col.", "fold_rand2", "ppmtobmp_rand2", "ppmtobmp -bpp 8", "0.2", "cat_rand2", "")
        # 256 colours that share one slot of a fixed hash, against the random picture of 256.
        row("pixfold flood, 256 col.", "fold_flood", "fold_rand", "pixfold random, 256", "2", "cat_flood", "")
        # PNG both ways on the artwork cell and its PNG, against netpbm and ImageMagick.
        row("pixspill -p, artwork", "spill_png", "spill_pnmtopng", "pixspill | pnmtopng", "0.5", "", "")
        row("pixspill -p, artwork", "spill_png", "convert_png", "convert x.ppm x.png", "", "", "")
        row("pixfold on the -p PNG", "fold_png", "pngtopam_fold", "pngtopam | pixfold", "0.7", "", "")
        # Start-up: the floor is cat of the same small file; the target is on it.
        start("pixspill start-up, 64x64", "spill_small", "cat_small_cel")
        start("pixfold start-up, 64x64", "fold_small", "cat_small_ppm")
        print ""
        print "Peak resident memory (KiB, largest of 3 runs); target: under 5 MiB (5120 KiB) and no growth with the picture"
        print ""
        printf "| program          | 64x64 | %9s | growth | target        | peer            | peer KiB |\n", size "x" size
        print "|------------------|------:|----------:|-------:|---------------|-----------------|---------:|"
        mem("pixspill raw", "spill_raw_small", "spill_raw_large", "bmptoppm", "bmptoppm_large")
        mem("pixspill text -a", "spill_text_small", "spill_text_large", "pnmtoplainpnm", "plain_large")
        mem("pixspill -t", "spill_raw_small", "spill_pam_large", "", "")
        mem("pixspill 32-bit", "spill_raw_small", "spill_raw32_large", "", "")
        mem("pixfold", "fold_small", "fold_large", "ppmtobmp -bpp 8", "ppmtobmp_large")
        mem("pixfold PAM alpha", "fold_small", "fold_alpha_large", "ppmtobmp -bpp 8", "ppmtobmp_large")
        mem("pixfold -o", "fold_o_small", "fold_o_large", "", "")
        mem("pixfold -m", "fold_m_small", "fold_m_large", "", "")
        mem("pixfold -u", "fold_small", "fold_u_large", "", "")
        mem("pixspill -p", "spill_png_small", "spill_png_large", "", "")
        mem("pixfold PNG", "fold_png_small", "fold_png_large", "", "")
        print ""
        if (missed) print missed " target(s) missed"; else print "all targets met"
    }
    # A case whose target is on its floor only, e.g. the -t ratio at most the P6 one plus 0.5.
    function pam(label, p, f, fmax,    rf) {
        rf = ratio(p, f)
        printf "| %-26s | %8.1f | %-20s | %8s | %5s | %-12s | %7.1f | %5.2f | %-12s |\n", \
            label, t[p], "", "", "", "", t[f], rf, verdict(rf, sprintf("%.2f", fmax))
    }
    function start(label, p, f,    rf) {
        rf = ratio(p, f)
        printf "| %-26s | %8.2f | %-20s | %8s | %5s | %-12s | %7.2f | %5.2f | %-12s |\n", \
            label, t[p], "", "", "", "", t[f], rf, verdict(rf, "1.2")
    }
    # "No growth": the difference is below the 0.5 MiB of fixed buffers that a large picture
    # fills and a small one leaves untouched; a cost proportional to the picture would be 16 MiB.
    function mem(label, s, l, peer, pk,    growth, ok) {
        growth = rss[l] - rss[s]
        ok = (rss[s] < 5120 && rss[l] < 5120 && growth < 512) ? "ok" : "MISSED"
        if (ok != "ok") missed++
        printf "| %-16s | %5d | %9d | %+6d | <5 MiB %-6s | %-15s | %8d |\n", label, rss[s], rss[l], growth, ok, peer, rss[pk]
    }
' medians.txt rss_kib.txt | tee table.md

# --- pixset: a page of 200 cells against the netpbm pipeline composing it ------------------------
BUILD_DIR="$build" "$here/pixset.sh" -r "$rounds" -w "$work/pixset"
