#!/usr/bin/env bash
# Times the whole program (voxtally A=BENCH Q=SURVEY -=REPORT, the ASCII
# report written) on generated answer files held in the page cache, beside
# `wc -l` and beside an awk tally that writes the same report
# (bench/tally.awk under mawk): rounds of the tools in turn, medians of the
# times and of the ratios per round, with the load average of each size.
# The same run with a web page too, whose tally goes line by line to
# count the respondents per question, is timed beside it (AWK_ROUNDS rounds).
# Then a file in which almost every line begins differently, a file whose
# answers all end in texts of 32 KB (peak memory against its texts, and the
# time and the write() calls, by strace, of its report of 80.4 MB), the
# same answers with LF line ends, after a 1A and with NUL bytes (a NUL every
# 64 KiB, a NUL in about every line, a file of NULs only). Every report
# must be byte for byte the awk's, and the same for a file's LF copy and its
# copy with a 1A and more text at its end; on every file and every copy
# the tally by runs must agree with the exact reader (tally_bench --check).
# Prints the targets and whether each is met (the ratio to awk is told, not
# held to one); exits 1 when a report or a tally differs.
#
#   bench/run.sh [MB ...]    sizes of the ordinary files, default 100 300 1024
#   ROUNDS (default 11) rounds of the program and wc -l per file; AWK_ROUNDS
#   (default 3) of them also run awk; VARIANT_MB (default 300) the size of the
#   other files; BEFORE=REV also times the program of git revision REV (built
#   from `git archive`) on the long texts; CPU pins every tool to that processor (taskset), for a quieter
#   measure on a shared machine; BUILD_DIR overrides the build directory. Peak
#   memory needs GNU time (/usr/bin/time).
# The files go to a temporary directory (TMPDIR) and are removed; the largest
# size needs that much free space twice over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
rounds=${ROUNDS:-11}
awk_rounds=${AWK_ROUNDS:-3}
variant_mb=${VARIANT_MB:-300}
sizes=("$@")
((${#sizes[@]})) || sizes=(100 300 1024)
awk_bin=$(command -v mawk || command -v awk)
pin=()
[[ -n ${CPU:-} ]] && pin=(taskset -c "$CPU")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOXTALLY_TESTS=OFF >/dev/null
cmake --build "$build" --target voxtally tally_bench -j 8 >/dev/null
prog=$build/voxtally
bench=$build/tally_bench

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The program of revision BEFORE, built the same way, for the long texts.
before=${BEFORE:-}
before_prog=
if [[ -n $before ]]; then
  mkdir "$tmp/before"
  git -C "$root" archive "$before" | tar -x -C "$tmp/before"
  cmake -S "$tmp/before" -B "$tmp/before/build" -DCMAKE_BUILD_TYPE=Release -DVOXTALLY_TESTS=OFF \
    >/dev/null
  cmake --build "$tmp/before/build" --target voxtally -j 8 >/dev/null
  before_prog=$tmp/before/build/voxtally
fi
cd "$tmp"
cp "$root/examples/SURVEY.LST" "$root/examples/VOXTALLY.CFG" .
# A directory of the same files for a copy of an answer file under the same
# name, so that its report must be the same bytes.
mkdir copy
cp SURVEY.LST VOXTALLY.CFG copy/
date_text=$(date +%m-%d-%Y)
failed=0

# load: the load averages now.
load() { cut -d' ' -f1-3 /proc/loadavg; }
# median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# column N FILE: the median of column N of FILE.
column() { awk -v n="$1" '$n != "" { print $n }' "$2" | median; }
# ratio N M FILE: the median over the rows of FILE of column N / column M.
ratio() { awk -v n="$1" -v m="$2" '$n != "" && $m != "" { print $n / $m }' "$3" | median; }
# run_prog FILE REPORT: the program on the answer file FILE (a name in the
# current directory), its ASCII report to REPORT.TXT.
run_prog() { "${pin[@]}" "$prog" "A=$1" Q=SURVEY "-=$2" </dev/null >/dev/null 2>&1; }
run_wc() { "${pin[@]}" wc -l "$1" >/dev/null; }
# run_page FILE: the same run with a web page too, which tallies line by line.
run_page() { "${pin[@]}" "$prog" "A=$1" Q=SURVEY -=PAGE --html=PAGE </dev/null >/dev/null 2>&1; }
# run_awk FILE: the awk tally's report of FILE to AWK.TXT.
run_awk() {
  "${pin[@]}" "$awk_bin" -v list=SURVEY.LST -v name="$1" -v date="$date_text" -v out=AWK.TXT \
    -f "$root/bench/tally.awk" "$1"
}
# seconds COMMAND...: the wall time of one run, in seconds (its output dropped).
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.5f", b - a }'
}
# peak_kb FILE: the program's peak resident memory on the answer file FILE, in KB.
peak_kb() {
  /usr/bin/time -f %M -o "$tmp/rss" "$prog" "A=$1" Q=SURVEY -=RSS </dev/null >/dev/null 2>&1
  cat "$tmp/rss"
}
# warm FILE...: read into the page cache, with the program's own pages.
warm() {
  cat "$@" >/dev/null
  run_prog "$1" WARM
}
# same WHAT A B: fail the run when the files A and B differ.
same() {
  if ! cmp -s "$2" "$3"; then
    echo "  $1: $2 and $3 differ" >&2
    failed=1
  fi
}
# exact FILE...: the tally by runs agrees with the exact reader on each FILE.
exact() {
  local f
  for f in "$@"; do "$bench" --check "$f" || failed=1; done
}
# time_rounds FILE AWK: ROUNDS rounds of the program and wc -l on FILE, the
# first AWK_ROUNDS of them with awk too when AWK is 1; rows "prog wc awk" to
# $tmp/times.
time_rounds() {
  local r p w a
  : >"$tmp/times"
  for ((r = 0; r < rounds; r++)); do
    # The tools take turns at going first.
    if ((r % 2)); then
      w=$(seconds run_wc "$1")
      p=$(seconds run_prog "$1" REPORT)
    else
      p=$(seconds run_prog "$1" REPORT)
      w=$(seconds run_wc "$1")
    fi
    a=
    if (($2 && r < awk_rounds)); then a=$(seconds run_awk "$1"); fi
    echo "$p $w $a" >>"$tmp/times"
  done
}

# write_calls PROGRAM FILE: the write() calls of PROGRAM's run on the answer
# file FILE (its report to WRITES.TXT), counted by strace; empty without it.
write_calls() {
  command -v strace >/dev/null || return 0
  strace -f -c -e trace=write -o "$tmp/strace" "$1" "A=$2" Q=SURVEY -=WRITES </dev/null \
    >/dev/null 2>&1
  awk '$NF == "write" { print $4 }' "$tmp/strace"
  rm -f WRITES.TXT
}
# long_rounds FILE PROGRAM NAME: ROUNDS runs of PROGRAM on FILE, the median
# time and the write() calls printed under NAME; long_writes the calls.
long_rounds() {
  local r load_before
  load_before=$(load)
  : >"$tmp/long"
  for ((r = 0; r < rounds; r++)); do echo "$(prog=$2 seconds run_prog "$1" REPORT)" >>"$tmp/long"; done
  long_writes=$(write_calls "$2" "$1")
  printf '  %-20s %7.3f s   %s write() calls   load %s to %s\n' "$3" "$(column 1 "$tmp/long")" \
    "${long_writes:-(no strace)}" "$load_before" "$(load)"
}

results=()  # summary lines
# verdict NAME VALUE OP LIMIT UNIT: one summary line, with the load now.
verdict() {
  local line
  line=$(awk -v n="$1" -v v="$2" -v op="$3" -v l="$4" -v u="$5" -v load="$(load)" 'BEGIN {
    ok = op == "<=" ? v <= l : op == "<" ? v < l : v >= l
    printf "%-36s %9.2f %-4s (target %s %s %s)  %-6s load %s", n, v, u, op, l, u, ok ? "met" : "MISSED", load }')
  results+=("$line")
}
mb_of() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "voxtally benchmark: $(nproc) processors, $(uname -m), ${CPU:+pinned to processor $CPU, }$rounds rounds"

for mb in "${sizes[@]}"; do
  rm -f BENCH.ANS REPORT.TXT AWK.TXT
  "$bench" --generate BENCH.ANS "$mb" >/dev/null
  bytes=$(stat -c %s BENCH.ANS)
  warm BENCH.ANS
  load_before=$(load)
  time_rounds BENCH.ANS 1
  load_after=$(load)
  same "report at $mb MB, program and awk" REPORT.TXT AWK.TXT
  exact BENCH.ANS
  prog_s=$(column 1 "$tmp/times")
  wc_s=$(column 2 "$tmp/times")
  awk_s=$(column 3 "$tmp/times")
  vs_wc=$(ratio 1 2 "$tmp/times")
  vs_awk=$(ratio 3 1 "$tmp/times")
  rss=$(peak_kb BENCH.ANS)
  : >"$tmp/page"
  for ((r = 0; r < awk_rounds; r++)); do seconds run_page BENCH.ANS >>"$tmp/page" && echo >>"$tmp/page"; done
  page_s=$(column 1 "$tmp/page")
  rm -f PAGE.TXT PAGE.HTM
  echo
  echo "$mb MB ($bytes bytes, $(wc -l <BENCH.ANS) lines), load $load_before to $load_after:"
  printf '  voxtally %7.3f s (%.2f GB/s)   wc -l %7.3f s   %s %7.2f s (%d rounds)\n' "$prog_s" \
    "$(awk -v b="$bytes" -v s="$prog_s" 'BEGIN { print b / s / 1e9 }')" "$wc_s" \
    "$(basename "$awk_bin")" "$awk_s" "$awk_rounds"
  printf '  voxtally / wc -l %5.2fx   awk / voxtally %5.1fx   peak RSS %d KB\n' "$vs_wc" "$vs_awk" "$rss"
  printf '  with a web page too (the tally line by line, %d rounds) %7.3f s (%.2f GB/s)\n' \
    "$awk_rounds" "$page_s" "$(awk -v b="$bytes" -v s="$page_s" 'BEGIN { print b / s / 1e9 }')"
  verdict "voxtally / wc -l at $mb MB" "$vs_wc" "<=" "$( ((mb >= 300)) && echo 1.5 || echo 2)" x
  verdict "peak RSS at $mb MB" "$(mb_of "$rss")" "<" 5 MB
done

# Almost every line begins differently: most line classes are new.
rm -f BENCH.ANS REPORT.TXT AWK.TXT
"$bench" --distinct DISTINCT.ANS "$variant_mb" >/dev/null
bytes=$(stat -c %s DISTINCT.ANS)
warm DISTINCT.ANS
load_before=$(load)
time_rounds DISTINCT.ANS 1
same "report of distinct beginnings, program and awk" REPORT.TXT AWK.TXT
exact DISTINCT.ANS
prog_s=$(column 1 "$tmp/times")
rate=$(awk -v b="$bytes" -v s="$prog_s" 'BEGIN { print b / s / 1e9 }')
echo
echo "distinct line beginnings, $variant_mb MB ($(wc -l <DISTINCT.ANS) lines), load $load_before to $(load):"
printf '  voxtally %7.3f s (%.2f GB/s)   wc -l %7.3f s   %s %7.2f s   voxtally / wc -l %5.2fx\n' \
  "$prog_s" "$rate" "$(column 2 "$tmp/times")" "$(basename "$awk_bin")" "$(column 3 "$tmp/times")" \
  "$(ratio 1 2 "$tmp/times")"
verdict "distinct line beginnings" "$rate" ">=" 1.2 GB/s
rm -f DISTINCT.ANS

# Every answer ends in a long text: the program holds the texts once, and
# writes its report of 80.4 MB in big blocks.
"$bench" --long-texts LONG.ANS 103 >/dev/null
texts_kb=$(awk -v b=$((2574 * 32756)) 'BEGIN { printf "%d", b / 1024 }')
run_prog LONG.ANS REPORT
run_awk LONG.ANS
same "report of long texts, program and awk" REPORT.TXT AWK.TXT
exact LONG.ANS
rss=$(peak_kb LONG.ANS)
report_mb=$(awk -v b="$(stat -c %s REPORT.TXT)" 'BEGIN { printf "%.1f", b / 1048576 }')
echo
echo "2,574 answers ending in texts of 32 KB, $(($(stat -c %s LONG.ANS) / 1048576)) MB, a report of $report_mb MB:"
printf '  peak RSS %d KB, texts %d KB: %+d KB\n' "$rss" "$texts_kb" $((rss - texts_kb))
verdict "peak RSS over the texts" "$(mb_of $((rss - texts_kb)))" "<" 8 MB
long_rounds LONG.ANS "$prog" voxtally
writes_now=$long_writes
if [[ -n $before_prog ]]; then
  long_rounds LONG.ANS "$before_prog" "voxtally $before"
  (prog=$before_prog run_prog LONG.ANS BEFORE)
  same "report of long texts, program and $before" REPORT.TXT BEFORE.TXT
  rm -f BEFORE.TXT
fi
if [[ -n $writes_now ]]; then
  verdict "write() calls for the long texts' report" "$writes_now" "<=" 5000 calls
fi
rm -f LONG.ANS

# The same answers with LF line ends, after a 1A, and with NUL bytes.
rm -f REPORT.TXT AWK.TXT
"$bench" --generate BENCH.ANS "$variant_mb" >/dev/null
bytes=$(stat -c %s BENCH.ANS)
run_prog BENCH.ANS REPORT
cp BENCH.ANS copy/BENCH.ANS
"$bench" --lf copy/BENCH.ANS
(cd copy && run_prog BENCH.ANS REPORT)
same "report with LF line ends" REPORT.TXT copy/REPORT.TXT
# Every timed copy is made by cp: how a file was written can change how
# fast its cached pages are read.
cp copy/BENCH.ANS LF.ANS
cp BENCH.ANS copy/BENCH.ANS
printf '\x1a     1:    [A] - after the end mark\r\n' >>copy/BENCH.ANS
(cd copy && run_prog BENCH.ANS REPORT)
same "report with a 1A at the end" REPORT.TXT copy/REPORT.TXT
cp copy/BENCH.ANS EOF.ANS
rm copy/BENCH.ANS
cp BENCH.ANS CLEAN.ANS
cp BENCH.ANS SPOILT.ANS
cp BENCH.ANS DENSE.ANS
rm BENCH.ANS
"$bench" --nul-every SPOILT.ANS 65536 >/dev/null
"$bench" --nul-every DENSE.ANS 40 >/dev/null
head -c $((variant_mb * 1024 * 1024)) /dev/zero >ZEROS.ANS
exact LF.ANS EOF.ANS SPOILT.ANS DENSE.ANS ZEROS.ANS
cat CLEAN.ANS LF.ANS SPOILT.ANS DENSE.ANS ZEROS.ANS >/dev/null
load_before=$(load)
: >"$tmp/times"
forms=(CLEAN LF SPOILT DENSE ZEROS)
declare -A took
for ((r = 0; r < rounds; r++)); do
  # The files take turns at going first.
  order=("${forms[@]}")
  ((r % 2)) && order=(ZEROS DENSE SPOILT LF CLEAN)
  for f in "${order[@]}"; do took[$f]=$(seconds run_prog $f.ANS $f); done
  echo "${took[CLEAN]} ${took[LF]} ${took[SPOILT]} ${took[DENSE]} ${took[ZEROS]} $(seconds run_wc CLEAN.ANS)" \
    >>"$tmp/times"
done
gbps() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.2f", b / s / 1e9 }'; }
clean_s=$(column 1 "$tmp/times")
lf_cost=$(awk '{ print ($2 / $1 - 1) * 100 }' "$tmp/times" | median)
nul_cost=$(awk '{ print ($3 / $1 - 1) * 100 }' "$tmp/times" | median)
dense_rate=$(gbps "$(column 4 "$tmp/times")")
zeros_rate=$(gbps "$(column 5 "$tmp/times")")
zeros_rss=$(peak_kb ZEROS.ANS)
echo
echo "the same $variant_mb MB in other forms, load $load_before to $(load):"
printf '  CR LF %.3f s (%.2f GB/s, %.2fx wc -l)   LF alone %+.1f %%   one NUL per 64 KiB %+.1f %%\n' \
  "$clean_s" "$(gbps "$clean_s")" "$(ratio 1 6 "$tmp/times")" "$lf_cost" "$nul_cost"
printf '  a NUL every 40 bytes %.2f GB/s   only NULs %.2f GB/s, peak RSS %d KB\n' \
  "$dense_rate" "$zeros_rate" "$zeros_rss"
verdict "LF line ends against CR LF" "$lf_cost" "<=" 10 %
verdict "cost of one NUL per 64 KiB" "$nul_cost" "<=" 10 %
# No slower than before the tally by line starts: 0.26 GB/s and 2.2 GB/s
# on the machine of the README's figures.
verdict "a NUL every 40 bytes" "$dense_rate" ">=" 0.26 GB/s
verdict "a file of NUL bytes" "$zeros_rate" ">=" 2.2 GB/s
verdict "peak RSS on NUL bytes" "$(mb_of "$zeros_rss")" "<" 5 MB

echo
echo "targets ($(nproc) processors${CPU:+, pinned to processor $CPU}):"
missed=0
for line in "${results[@]}"; do
  echo "  $line"
  [[ $line == *MISSED* ]] && missed=1
done
if ((failed)); then
  echo "a report or a tally differs"
  exit 1
fi
if ((missed)); then echo "some targets missed"; else echo "all targets met"; fi
