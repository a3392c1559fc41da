#!/usr/bin/env bash
# Installs the build tree BUILD into a temporary prefix and runs what was
# installed: the program in an empty directory with no input, a whole run
# on the example questionnaire, the manual page through the linter, and the
# pictures the installed README shows, beside it.
set -euo pipefail
# The program runs here, or under the emulator that VOXTALLY_EMULATOR names
# for a build for another machine.
read -r -a emulator <<<"${VOXTALLY_EMULATOR:-}"
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d /tmp/voxtally-install-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/voxtally"
page="$prefix/share/man/man1/voxtally.1.gz"
[ -x "$program" ] || { echo "no $program" >&2; exit 1; }
[ -f "$page" ] || { echo "no $page" >&2; exit 1; }
# Every picture the README links to, beside it.
docs="$prefix/share/doc/voxtally"
# (Read whole first: grep -q leaving a pipe early would fail the pipeline.)
readme=$(zcat "$docs/README.md.gz")
for picture in $(sed -n 's/^!\[[^]]*\](\(doc\/[^)]*\.png\))$/\1/p' <<<"$readme"); do
  cmp -s "$docs/$picture" "$here/../$picture" || { echo "no $docs/$picture" >&2; exit 1; }
done
grep -q '^!\[.*\](doc/example-chart\.png)$' <<<"$readme" ||
  { echo "the installed README shows no picture" >&2; exit 1; }
zcat "$page" >"$tmp/voxtally.1"
bash "$here/manpage_test.sh" "$tmp/voxtally.1"

# No VOXTALLY.CFG and no input: the banner, the setup menu, and the end of
# input at its prompt.
mkdir "$tmp/empty"
status=0
(cd "$tmp/empty" && env -u TERM "${emulator[@]}" "$program" </dev/null >"$tmp/out" 2>&1) || status=$?
grep -q "VOXTALLY v. 2.0" "$tmp/out" || { cat "$tmp/out" >&2; echo "no banner" >&2; exit 1; }
[ "$status" -eq 1 ] || { echo "exit status $status, want 1" >&2; exit 1; }

# The example questionnaire gives its ASCII report.
mkdir "$tmp/run"
cp "$here/../examples/SURVEY.ANS" "$here/../examples/SURVEY.LST" "$here/../examples/VOXTALLY.CFG" "$tmp/run/"
status=0
(cd "$tmp/run" && "${emulator[@]}" "$program" A=SURVEY Q=SURVEY -=SURVEY </dev/null >"$tmp/out" 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/out" >&2; echo "exit status $status, want 0" >&2; exit 1; }
head -c 17 "$tmp/run/SURVEY.TXT" | grep -q "^File: SURVEY.ANS " ||
  { echo "SURVEY.TXT is not the report" >&2; exit 1; }
