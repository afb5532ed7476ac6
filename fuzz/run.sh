#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one for a bounded time, all at once. Fails when a target finds a crash, a
# broken check of its own, a hang or a memory blow-up; the input that did it is kept under
# <build>/artifacts/ and shown.
#   fuzz/run.sh [build-folder]   (default build-fuzz; FUZZ_SECONDS sets the time, default 60)
# A kept input replays with <build>/fuzz/<target>_fuzz <input>; once mended, it belongs in
# fuzz/crashers/<target>/, named for the fault it showed, with its case in
# tests/common/common_crashers_test.cpp. The fuzzers start from those inputs as from the seeds.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
targets="color_file cel_to_ppm ppm_to_cel set_config set_page png_reader png_to_cel touch_up gpl archive_reader ora_reader"

command -v clang++ >/dev/null 2>&1 || { echo "fuzz/run.sh: clang++ is needed" >&2; exit 2; }
CXX=clang++ cmake -S "$root" -B "$build" -DPIXTOOLS_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

for t in $targets; do
    # New inputs go to a working corpus in the build folder, so the seeds stay as made.
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    kept=""
    [ -d "$root/fuzz/crashers/$t" ] && kept="$root/fuzz/crashers/$t"
    # shellcheck disable=SC2086
    "$build/fuzz/${t}_fuzz" "$build/corpus/$t" "$root/fuzz/corpus/$t" $kept \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=128 \
        -max_len=4096 -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t/" >"$build/$t.log" 2>&1 &
    echo $! >"$build/$t.pid"
done

failed=0
for t in $targets; do
    if wait "$(cat "$build/$t.pid")"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")
        echo "fuzz $t: ${runs:-?} executions in ${seconds} s, no finding"
    else
        failed=1
        echo "fuzz $t: FAILED" >&2
        tail -n 60 "$build/$t.log" >&2
        for a in "$build/artifacts/$t"/*; do
            [ -f "$a" ] || continue
            echo "input $a:" >&2
            od -A d -t x1 "$a" | head -n 20 >&2
        done
    fi
done
exit $failed
