#!/usr/bin/env bash
# Times the answer tally on a generated answer file beside `wc -l` and an
# awk script doing the same tally (bench/tally.awk under mawk).
#
#   bench/run.sh [MB]        default 300; BUILD_DIR overrides the build directory
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
mb=${1:-300}
awk_bin=$(command -v mawk || command -v awk)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOXTALLY_TESTS=OFF >/dev/null
cmake --build "$build" --target tally_bench -j "$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file=$tmp/BENCH.ANS
"$build/tally_bench" --generate "$file" "$mb"
cat "$file" >/dev/null  # into the page cache, so that every tool reads from memory

# best_of N COMMAND...: the shortest wall time of N runs, in seconds; the
# last run's output is left in $tmp/out.
best_of() {
  local runs=$1 best= start end t
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >"$tmp/out"
    end=$(date +%s%N)
    t=$(((end - start) / 1000))
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.3f", us / 1e6 }'
}

tally_s=$(best_of 3 "$build/tally_bench" "$file")
tally_out=$(cat "$tmp/out")
wc_s=$(best_of 3 wc -l "$file")
lines=$(awk '{ print $1 }' "$tmp/out")
awk_s=$(best_of 1 "$awk_bin" -f "$root/bench/tally.awk" "$file")
awk_out=$(cat "$tmp/out")

# The same tally on a file a thirtieth of the size: memory must not follow the file.
"$build/tally_bench" --generate "$tmp/SMALL.ANS" $(((mb + 29) / 30)) >/dev/null
small_out=$("$build/tally_bench" "$tmp/SMALL.ANS")

field() { awk -v k="$1" '$1 == k { print $2 }' <<<"$2"; }
echo
echo "file:        $(stat -c %s "$file") bytes, $lines lines"
echo "tally:       ${tally_s} s  ($(field respondents "$tally_out") respondents," \
  "$(field answers "$tally_out") answers, peak RSS $(field peak_rss_kb "$tally_out") KB)"
echo "             peak RSS $(field peak_rss_kb "$small_out") KB on a file of $(stat -c %s "$tmp/SMALL.ANS") bytes"
echo "wc -l:       ${wc_s} s"
echo "$(basename "$awk_bin"):        ${awk_s} s  ($(field respondents "$awk_out") respondents," \
  "$(field answers "$awk_out") answers)"
awk -v t="$tally_s" -v w="$wc_s" -v a="$awk_s" -v rss="$(field peak_rss_kb "$tally_out")" 'BEGIN {
  printf "awk / tally: %.1fx  (target: at least 20x) %s\n", a / t, (a / t >= 20 ? "met" : "MISSED")
  printf "tally / wc:  %.1fx  (target: at most 5x) %s\n", t / w, (t / w <= 5 ? "met" : "MISSED")
  printf "peak RSS:    %d KB  (target: a few MB) %s\n", rss, (rss <= 8192 ? "met" : "MISSED")
}'
if [[ $(field respondents "$tally_out") != $(field respondents "$awk_out") ||
  $(field answers "$tally_out") != $(field answers "$awk_out") ]]; then
  echo "tally and awk disagree" >&2
  exit 1
fi
