#!/usr/bin/env bash
# The README's listings of the example's outputs are what the program
# writes: the ASCII report SURVEY.TXT and the chart SURVEY.BUL as a UTF-8
# terminal shows it (code page 437 read as such, colour sequences dropped).
# The date of the run stands for the README's.
set -euo pipefail
readme="$1"
program=$(realpath "$2")
examples="$(dirname "$readme")/examples"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$examples/SURVEY.ANS" "$examples/SURVEY.LST" "$examples/VOXTALLY.CFG" "$tmp/"
read -ra emulator <<<"${VOXTALLY_EMULATOR:-}"
(cd "$tmp" && "${emulator[@]}" "$program" A=SURVEY Q=SURVEY -=SURVEY --chart=SURVEY \
  </dev/null >/dev/null)

# The first fenced block after the first line that matches $1.
listing() {
  awk -v marker="$1" '
    !found && index($0, marker) { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
  ' "$readme"
}
# A listing with the date of every "As of:" made one.
undated() { sed 's/As of: [0-9][0-9]-[0-9][0-9]-[0-9]\{4\}/As of: DATE/'; }

status=0
check() {
  local what="$1" marker="$2" written="$3"
  if ! diff -u <(listing "$marker" | undated) <(undated <"$written") >"$tmp/diff"; then
    echo "README: the listing of $what is not what the program writes:" >&2
    cat "$tmp/diff" >&2
    status=1
  fi
}
tr -d '\r' <"$tmp/SURVEY.TXT" >"$tmp/report"
iconv -f CP437 -t UTF-8 "$tmp/SURVEY.BUL" | tr -d '\r' | sed 's/\x1b\[[0-9;]*m//g' >"$tmp/chart"
check "the report SURVEY.TXT" 'writes `SURVEY.TXT`' "$tmp/report"
check "the chart SURVEY.BUL" '`SURVEY.BUL` as a caller' "$tmp/chart"
exit "$status"
