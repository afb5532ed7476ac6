#!/usr/bin/env bash
# Times pixset on a page of 200 cells on a 1024 x 768 screen against the netpbm pipeline that
# composes the same page (each cell by pixspill -t -i, laid by pamcomp -linear over a ppmmake
# screen, bottom first), checks that both give the same pixels first, and measures pixset's
# peak resident memory against the screen's size. Then times pixset -u of the set's untouched
# -x export against a shell loop of pixfold -u -c K -g G over the same cells, checking first
# that both give every cell back byte for byte. bench/run.sh runs it; it runs alone too.
#
# usage: bench/pixset.sh [-r rounds] [-w folder]
#   -r rounds  timed runs of each command (default 5; a discarded warm-up run comes first)
#   -w folder  work folder, kept afterwards (default: a new one under $TMPDIR or /tmp, removed)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
rounds=5
work=""
while getopts "r:w:" opt; do
    case "$opt" in
    r) rounds="$OPTARG" ;;
    w) work="$OPTARG" ;;
    *) sed -n '7,9p' "$0" >&2; exit 2 ;;
    esac
done

"$repo/.ci/install-missing" hyperfine:hyperfine /usr/bin/time:time pamcomp:netpbm cmake:cmake \
    python3:python3
build="${BUILD_DIR:-$repo/build-bench}"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target pixspill pixfold pixset -j"$(nproc)" >/dev/null
spill="$build/pixspill"
fold="$build/pixfold"
set_program="$build/pixset"

if [ -z "$work" ]; then
    work="$(mktemp -d "${TMPDIR:-/tmp}/pixsetbench.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cd "$work"

# The set: two colour files (256 24-bit colours and 16 12-bit colours a group, 2 groups each),
# 200 cells of 48 to 160 pixels a side (8-bit, 4-bit and, one in ten, 32-bit with alpha), each
# its own object, placed at random, partly off the screen at the edges; page 0 in group 1.
# compose.sh is the pipeline composing the same page.
python3 - <<'EOF'
import random
random.seed(21)
def header(mark, bits, w, h, xo, yo):
    fields = b"".join(v.to_bytes(2, "little") for v in (w, h, xo, yo))
    return b"KiSS" + bytes([mark, bits, 0, 0]) + fields + bytes(16)
def color_file(bits, per_group, groups, colors):
    head = b"KiSS" + bytes([16, bits, 0, 0]) + per_group.to_bytes(2, "little")
    return head + groups.to_bytes(2, "little") + bytes(20) + colors
big = bytearray()
for g in range(2):
    for k in range(256):
        big += bytes([(k * 3 + g * 40) % 256, (k * 7) % 256, (255 - k + g * 90) % 256])
open("big.kcf", "wb").write(color_file(24, 256, 2, big))
small = bytearray()
for g in range(2):
    for k in range(16):
        r, gr, b = (k + g) % 16, (15 - k) % 16, (k * 5 + g) % 16
        small += bytes([(r << 4) | b, gr])
open("small.kcf", "wb").write(color_file(12, 16, 2, small))
cells, positions, layers = [], [], []
for i in range(200):
    kind = 32 if i % 10 == 9 else random.choice([8, 4])
    w, h = random.randint(48, 160), random.randint(48, 160)
    xo, yo = random.randint(0, 8), random.randint(0, 8)
    px, py = random.randint(-60, 1024 - 40), random.randint(-60, 768 - 40)
    data = bytearray(header(33 if kind == 32 else 32, kind, w, h, xo, yo))
    for y in range(h):
        if kind == 8:
            data += bytes(0 if (x * y) % 11 == 0 else (x + 3 * y + i) % 256 for x in range(w))
        elif kind == 4:
            row = [0 if (x + y) % 7 == 0 else (x // 4 + y // 4 + i) % 16 for x in range(w)] + [0]
            data += bytes((row[x] << 4) | row[x + 1] for x in range(0, w, 2))
        else:
            for x in range(w):
                data += bytes([(x * 2) % 256, (y * 3) % 256, (i * 9) % 256, (x + y) % 256])
    name = "c%03d.cel" % i
    open(name, "wb").write(data)
    kcf = 1 if kind == 4 else 0
    cells.append("#%d %s *%d" % (i, name, kcf))
    positions.append("%d,%d" % (px, py))
    layers.append((name, ["big.kcf", "small.kcf"][kcf], px + xo, py + yo))
with open("set.cnf", "w") as f:
    f.write("(1024,768)\n%big.kcf\n%small.kcf\n" + "\n".join(cells) + "\n$1 " + " ".join(positions) + "\n")
# The screen is colour 0 of big.kcf's group 1: (40, 0, 89).
with open("compose.sh", "w") as f:
    f.write("set -e\nppmmake rgb:28/00/59 1024 768 > page.ppm\n")
    for name, kcf, x, y in reversed(layers):
        f.write('"$1" -t -i -c %s -g 1 %s | pamcomp -linear -xoff=%d -yoff=%d - page.ppm '
                "2>/dev/null > next.pam\npamtopnm next.pam > page.ppm\n" % (kcf, name, x, y))
# fold.sh: the same cells folded back by hand, each through its colour file and group 1.
with open("fold.sh", "w") as f:
    f.write("set -e\nmkdir -p folded\n")
    for name, kcf, x, y in layers:
        f.write('"$1" -u %s -c %s -g 1 cells/%s > folded/%s\n' % (name, kcf, name[:-4] + ".png", name))
EOF

# Checked before timing: the pipeline's page is pixset's, pixel for pixel.
sh compose.sh "$spill"
"$set_program" set.cnf >pixset.ppm
cmp -s page.ppm pixset.ppm || { echo "CHECK FAILED: pixset's page is not the composed page" >&2; exit 1; }
echo "page checked: 200 cells on 1024 x 768, pixset's page is the pipeline's"

hyperfine -N --style none --warmup 1 --runs "$rounds" --output=pipe --export-json pixset.json \
    -n pixset "$set_program set.cnf" >/dev/null
hyperfine --style none --warmup 1 --runs "$rounds" --export-json pipeline.json \
    -n pipeline "sh compose.sh $spill" >/dev/null
median() {
    python3 -c 'import json,sys; print("%.1f" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' "$1"
}
mine=$(median pixset.json)
peer=$(median pipeline.json)
rss=$( { /usr/bin/time -f %M "$set_program" set.cnf >/dev/null; } 2>&1 )
screen=$((1024 * 768 * 3 / 1024))
ratio=$(python3 -c "print('%.4f' % ($mine / $peer))")
verdict=$(python3 -c "print('ok' if $mine / $peer <= 0.05 else 'MISSED')")
memory=$(python3 -c "print('ok' if $rss - $screen < 5120 else 'MISSED')")
# -u: the untouched export folds back, by pixset -u and by the loop, to every cell byte for byte.
mkdir -p cells
"$set_program" -x cells set.cnf
before=$(cat c*.cel | cksum)
"$set_program" -u cells set.cnf >fold.txt
[ "$(grep -c ': unchanged$' fold.txt)" = 200 ] && [ "$(cat c*.cel | cksum)" = "$before" ] ||
    { echo "CHECK FAILED: pixset -u of the untouched export changed a cell" >&2; exit 1; }
sh fold.sh "$fold"
for c in c*.cel; do cmp -s "$c" "folded/$c" || { echo "CHECK FAILED: pixfold -u gave $c another cell" >&2; exit 1; }; done
echo "-u checked: pixset -u and pixfold -u -c -g give all 200 cells back byte for byte"
hyperfine -N --style none --warmup 1 --runs "$rounds" --output=pipe --export-json fold.json \
    -n pixset-u "$set_program -u cells set.cnf" >/dev/null
hyperfine --style none --warmup 1 --runs "$rounds" --export-json loop.json \
    -n loop "sh fold.sh $fold" >/dev/null
fold_mine=$(median fold.json)
fold_loop=$(median loop.json)
fold_rss=$( { /usr/bin/time -f %M "$set_program" -u cells set.cnf >/dev/null; } 2>&1 )
fold_ratio=$(python3 -c "print('%.3f' % ($fold_mine / $fold_loop))")
fold_verdict=$(python3 -c "print('ok' if $fold_mine / $fold_loop <= 0.5 else 'MISSED')")

echo
echo "| case | pixset ms | pipeline ms | ratio | target | peak KiB | screen KiB | above the screen | target |"
echo "|---|---:|---:|---:|---|---:|---:|---:|---|"
echo "| pixset, 200 cells on 1024 x 768 | $mine | $peer | $ratio | <=0.05 $verdict | $rss | $screen | $((rss - screen)) | <5 MiB $memory |"

# The same page as an OpenRaster file (-O: the layers' PNG files and the container besides the
# page), against -p; and the set read straight from an LZH archive (jlha's lh5, where jlha is
# installed) against its folder. Targets: -O at most 3 x -p, the archive at most 2 x the folder.
hyperfine -N --style none --warmup 1 --runs "$rounds" --export-json png.json \
    -n png "$set_program -p set.cnf" --output=pipe >/dev/null
hyperfine -N --style none --warmup 1 --runs "$rounds" --export-json ora.json \
    -n ora "$set_program -O page.ora set.cnf" >/dev/null
png_ms=$(median png.json)
ora_ms=$(median ora.json)
ora_rss=$( { /usr/bin/time -f %M "$set_program" -O page.ora set.cnf; } 2>&1 )
png_rss=$( { /usr/bin/time -f %M "$set_program" -p set.cnf >/dev/null; } 2>&1 )
ora_ratio=$(python3 -c "print('%.2f' % ($ora_ms / $png_ms))")
ora_verdict=$(python3 -c "print('ok' if $ora_ms / $png_ms <= 3 else 'MISSED')")
echo "| pixset -O, 200 layers, against -p | $ora_ms | $png_ms (-p) | $ora_ratio | <=3 $ora_verdict | $ora_rss | $png_rss (-p) | $((ora_rss - png_rss)) | |"
if command -v jlha >/dev/null 2>&1; then
    rm -f "$work/set.lzh"
    jlha a2o5 "$work/set.lzh" set.cnf big.kcf small.kcf c*.cel </dev/null >/dev/null 2>&1
    "$set_program" set.lzh | cmp -s - pixset.ppm || { echo "CHECK FAILED: the archive's page differs" >&2; exit 1; }
    hyperfine -N --style none --warmup 1 --runs "$rounds" --output=pipe --export-json lzh.json \
        -n lzh "$set_program set.lzh" >/dev/null
    lzh_ms=$(median lzh.json)
    lzh_rss=$( { /usr/bin/time -f %M "$set_program" set.lzh >/dev/null; } 2>&1 )
    lzh_ratio=$(python3 -c "print('%.2f' % ($lzh_ms / $mine))")
    lzh_verdict=$(python3 -c "print('ok' if $lzh_ms / $mine <= 2 else 'MISSED')")
    echo "| pixset, the set from an lh5 archive, against its folder | $lzh_ms | $mine (folder) | $lzh_ratio | <=2 $lzh_verdict | $lzh_rss | $rss (folder) | $((lzh_rss - rss)) | |"
else
    echo "(jlha is not installed: the LZH archive is not timed)"
fi
echo
echo "| case | pixset -u ms | pixfold -u loop ms | ratio | target | peak KiB |"
echo "|---|---:|---:|---:|---|---:|"
echo "| pixset -u, the untouched export of 200 cells | $fold_mine | $fold_loop | $fold_ratio | <=0.5 $fold_verdict | $fold_rss |"
# -u of the page's untouched OpenRaster file (every layer decoded, placed into its cell's frame
# and folded) against -u of the -x folder. Target: at most 1.5 x.
"$set_program" -u page.ora set.cnf >ora-fold.txt
[ "$(grep -c ': unchanged$' ora-fold.txt)" = 200 ] && [ "$(cat c*.cel | cksum)" = "$before" ] ||
    { echo "CHECK FAILED: pixset -u of the untouched .ora changed a cell" >&2; exit 1; }
hyperfine -N --style none --warmup 1 --runs "$rounds" --output=pipe --export-json orafold.json \
    -n pixset-u-ora "$set_program -u page.ora set.cnf" >/dev/null
orafold_ms=$(median orafold.json)
orafold_rss=$( { /usr/bin/time -f %M "$set_program" -u page.ora set.cnf >/dev/null; } 2>&1 )
orafold_ratio=$(python3 -c "print('%.2f' % ($orafold_ms / $fold_mine))")
orafold_verdict=$(python3 -c "print('ok' if $orafold_ms / $fold_mine <= 1.5 else 'MISSED')")
echo "| pixset -u page.ora, 200 layers, against -u of the folder | $orafold_ms | $fold_mine (-u DIR) | $orafold_ratio | <=1.5 $orafold_verdict | $orafold_rss |"
