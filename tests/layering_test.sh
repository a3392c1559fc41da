#!/usr/bin/env bash
# Fails when a library includes a header of a library above it. The order,
# lowest first; a folder may include its own headers and those of lower ranks.
set -euo pipefail
src="$1/src"
declare -A rank=([base]=0 [host]=1 [files]=2 [console]=2 [tally]=3 [settings]=3 [report]=4 [menus]=4
  [driver]=5)
# Lower folders that a folder still may not include: the tally, the settings
# and the outputs show nothing on the screen, so that they link no console.
declare -A never=([tally]=console [settings]=console [report]=console)
bad=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${rank[$folder]+x}" ]; then
    echo "src/$folder: a folder with no rank in tests/layering_test.sh"
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    used=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$hit")
    [ "$used" = "$folder" ] && continue
    if [ -z "${rank[$used]+x}" ] || ((rank[$used] >= rank[$folder])) ||
      [[ " ${never[$folder]-} " == *" $used "* ]]; then
      echo "${file#"$1"/}: includes $used/ from $folder/"
      bad=1
    fi
  done < <(grep -HE '^#include "[a-z_]+/' "$dir"*.h "$dir"*.cc 2>/dev/null | grep -v '_test\.cc:' || true)
done
# The host's own headers (POSIX, Windows, the C library's .h forms) only in
# src/host/, the one room that calls the host; tests may use them to set a
# scene. The C++ standard library is everywhere, and so are the compiler's
# headers of processor instructions (immintrin.h, arm_neon.h).
while IFS= read -r hit; do
  echo "${hit#"$1"/}: a host header outside src/host/"
  bad=1
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*\.h|csignal)>' \
  "$src"/*/*.h "$src"/*/*.cc 2>/dev/null | grep -v '_test\.cc:' | grep -v "^$src/host/" |
  grep -vE '<(immintrin|x86intrin|emmintrin|arm_neon)\.h>' || true)
# The host layer's interface is the same on every host: no host header in
# it. Only a host's own files (*_posix.*, *_windows.*) include them.
while IFS= read -r hit; do
  echo "${hit#"$1"/}: a host header in the host layer's interface"
  bad=1
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*\.h|csignal)>' \
  "$src"/host/*.h 2>/dev/null | grep -vE '_(posix|windows)\.h:' || true)
exit "$bad"
