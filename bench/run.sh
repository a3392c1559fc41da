#!/usr/bin/env bash
# Times the whole program (voxtally A=BENCH Q=SURVEY -=REPORT, the ASCII
# report written) on generated answer files beside `wc -l` and beside an awk
# tally that writes the same report (bench/tally.awk under mawk): rounds of
# the three in turn, medians of the times and of the ratios per round. Then
# peak memory, a file with a NUL byte every 64 KiB against the same file
# without, and a file of NUL bytes only. Prints the targets (the ratios at
# 300 MB and more) and whether each is met; exits 1 when the program's
# report and awk's differ.
#
#   bench/run.sh [MB ...]    default 100 300 1024
#   ROUNDS (default 5) rounds per size; NUL_MB (default 300) the size of the
#   NUL files; BUILD_DIR overrides the build directory. Peak memory needs GNU
#   time (/usr/bin/time).
# The files go to a temporary directory (TMPDIR) and are removed; the largest
# size needs that much free space twice over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
rounds=${ROUNDS:-5}
sizes=("$@")
((${#sizes[@]})) || sizes=(100 300 1024)
awk_bin=$(command -v mawk || command -v awk)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOXTALLY_TESTS=OFF >/dev/null
cmake --build "$build" --target voxtally tally_bench -j 8 >/dev/null
prog=$build/voxtally

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
cp "$root/examples/SURVEY.LST" "$root/examples/VOXTALLY.CFG" .

# now: a clock in nanoseconds.
now() { date +%s%N; }
# median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# run_prog FILE REPORT: the program on the answer file FILE (a name in $tmp).
run_prog() { "$prog" "A=$1" Q=SURVEY "-=$2" </dev/null >/dev/null 2>&1; }
# seconds COMMAND...: the wall time of one run, in seconds (its output dropped).
seconds() {
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
# peak_kb FILE: the program's peak resident memory on the answer file FILE, in KB.
peak_kb() {
  /usr/bin/time -f %M -o "$tmp/rss" "$prog" "A=$1" Q=SURVEY -=RSS </dev/null >/dev/null 2>&1
  cat "$tmp/rss"
}

results=()  # "name value target verdict" lines for the summary
# verdict NAME VALUE OP LIMIT UNIT: one summary line.
verdict() {
  local line
  line=$(awk -v n="$1" -v v="$2" -v op="$3" -v l="$4" -v u="$5" 'BEGIN {
    ok = op == "<=" ? v <= l : op == "<" ? v < l : v >= l
    printf "%-34s %10.2f %-4s (target %s %s %s)  %s", n, v, u, op, l, u, ok ? "met" : "MISSED" }')
  results+=("$line")
}

date_text=$(date +%m-%d-%Y)
for mb in "${sizes[@]}"; do
  rm -f BENCH.ANS
  "$build/tally_bench" --generate BENCH.ANS "$mb" >/dev/null
  bytes=$(stat -c %s BENCH.ANS)
  cat BENCH.ANS >/dev/null  # into the page cache, so that every tool reads from memory
  run_prog BENCH.ANS WARM   # and the program's pages too
  : >"$tmp/times"
  for ((r = 0; r < rounds; r++)); do
    p=$(seconds run_prog BENCH.ANS REPORT)
    w=$(seconds wc -l BENCH.ANS)
    a=$(seconds "$awk_bin" -v list=SURVEY.LST -v name=BENCH.ANS -v date="$date_text" \
      -v out=AWK.TXT -f "$root/bench/tally.awk" BENCH.ANS)
    echo "$p $w $a" >>"$tmp/times"
  done
  if ! cmp -s REPORT.TXT AWK.TXT; then
    echo "the program's report and awk's differ at $mb MB" >&2
    exit 1
  fi
  prog_s=$(awk '{ print $1 }' "$tmp/times" | median)
  wc_s=$(awk '{ print $2 }' "$tmp/times" | median)
  awk_s=$(awk '{ print $3 }' "$tmp/times" | median)
  vs_wc=$(awk '{ print $1 / $2 }' "$tmp/times" | median)
  vs_awk=$(awk '{ print $3 / $1 }' "$tmp/times" | median)
  rss=$(peak_kb BENCH.ANS)
  echo
  echo "$mb MB ($bytes bytes, $(wc -l <BENCH.ANS) lines), medians of $rounds rounds:"
  printf '  voxtally %8.3f s   wc -l %8.3f s   %s %8.3f s\n' "$prog_s" "$wc_s" "$(basename "$awk_bin")" "$awk_s"
  printf '  voxtally / wc -l %6.2fx   awk / voxtally %6.1fx   peak RSS %d KB   reports identical\n' \
    "$vs_wc" "$vs_awk" "$rss"
  if ((mb >= 300)); then
    verdict "voxtally / wc -l at $mb MB" "$vs_wc" "<=" 2.5 x
    verdict "awk / voxtally at $mb MB" "$vs_awk" ">=" 20 x
  fi
  verdict "peak RSS at $mb MB" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "<" 16 MB
done

# NUL bytes: one every 64 KiB against the same file without them, and a
# file of nothing but NULs.
nul_mb=${NUL_MB:-300}
rm -f BENCH.ANS REPORT.TXT AWK.TXT
"$build/tally_bench" --generate BENCH.ANS "$nul_mb" >/dev/null
# Both copies made alike: how a file was written can change how fast its
# cached pages are read.
cp BENCH.ANS CLEAN.ANS
cp BENCH.ANS SPOILT.ANS
rm BENCH.ANS
"$build/tally_bench" --nul-every SPOILT.ANS 65536 >/dev/null
head -c $((nul_mb * 1024 * 1024)) /dev/zero >ZEROS.ANS
cat CLEAN.ANS SPOILT.ANS ZEROS.ANS >/dev/null
: >"$tmp/times"
for ((r = 0; r < rounds; r++)); do
  # The clean and the spoilt file take turns at going first.
  if ((r % 2)); then
    s=$(seconds run_prog SPOILT.ANS SPOILT)
    c=$(seconds run_prog CLEAN.ANS CLEAN)
  else
    c=$(seconds run_prog CLEAN.ANS CLEAN)
    s=$(seconds run_prog SPOILT.ANS SPOILT)
  fi
  z=$(seconds run_prog ZEROS.ANS ZEROS)
  echo "$c $s $z" >>"$tmp/times"
done
nul_cost=$(awk '{ print ($2 / $1 - 1) * 100 }' "$tmp/times" | median)
zeros_s=$(awk '{ print $3 }' "$tmp/times" | median)
zeros_rate=$(awk -v s="$zeros_s" -v b="$(stat -c %s ZEROS.ANS)" 'BEGIN { print b / s / 1e9 }')
zeros_rss=$(peak_kb ZEROS.ANS)
echo
echo "NUL bytes at $nul_mb MB, medians of $rounds rounds:"
printf '  one NUL per 64 KiB: %+.1f %%   only NULs: %.3f s, %.2f GB/s, peak RSS %d KB\n' \
  "$nul_cost" "$zeros_s" "$zeros_rate" "$zeros_rss"
verdict "cost of one NUL per 64 KiB" "$nul_cost" "<=" 10 %
verdict "a file of NUL bytes" "$zeros_rate" ">=" 1 GB/s
verdict "peak RSS on NUL bytes" "$(awk -v k="$zeros_rss" 'BEGIN { print k / 1024 }')" "<" 16 MB

echo
echo "targets ($(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)):"
missed=0
for line in "${results[@]}"; do
  echo "  $line"
  [[ $line == *MISSED ]] && missed=1
done
if ((missed)); then echo "some targets missed"; else echo "all targets met"; fi
