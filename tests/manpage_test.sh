#!/usr/bin/env bash
# Lints a manual page: groff with every warning on, else mandoc's linter.
# Any warning fails; exit 77 (skipped) when neither tool is installed.
set -euo pipefail
page="$1"
if command -v groff >/dev/null; then
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
elif command -v mandoc >/dev/null; then
  warnings=$(mandoc -T lint -W warning "$page" 2>&1 || true)
else
  echo "neither groff nor mandoc is installed" >&2
  exit 77
fi
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings" >&2
  exit 1
fi
# The sections a sysop looks for.
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || { echo "no $section section" >&2; exit 1; }
done
# The terminal section says what the full-screen mode needs of the terminal.
terminal=$(sed -n '/^\.SS The terminal$/,/^\.S[HS] /p' "$page")
grep -q 'needs a terminal that shows UTF\\-8' <<<"$terminal" ||
  { echo "the terminal section does not say that it needs UTF-8" >&2; exit 1; }
