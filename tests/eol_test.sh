#!/usr/bin/env bash
# Fails when git could convert the line ends of a data file: every file that
# holds a CR LF, and every file of the data folders, must be marked -text in
# .gitattributes. Skipped (77) outside a git checkout.
set -euo pipefail
cd "$1"
if ! command -v git >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: not a git checkout"
  exit 77
fi
bad=0
# Each line: index eol, work-tree eol, attributes, then a tab and the path.
while IFS=$'\t' read -r info path; do
  read -r index tree attr <<<"$info"
  data=0
  case "$path" in
    examples/* | fuzz/corpus/* | fuzz/regressions/* | tests/fixtures/*) data=1 ;;
  esac
  [[ "$index $tree" == *crlf* ]] && data=1
  if ((data)) && [ "$attr" != "attr/-text" ]; then
    echo "$path: not marked -text in .gitattributes ($index $tree $attr)"
    bad=1
  fi
done < <(git ls-files --eol)
exit "$bad"
