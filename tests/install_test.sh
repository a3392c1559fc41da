#!/usr/bin/env bash
# Installs the build tree BUILD into a temporary prefix and runs what was
# installed: the program in an empty directory with no input, a whole run
# on the example questionnaire, and the manual page through the linter.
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
