#!/usr/bin/env bash
# tests/package_test.sh BUILD [ARCH]
# Builds the Debian package of the build tree BUILD with cpack, checks what
# it holds, unpacks it into a temporary root with dpkg -x and runs the
# program there on the example questionnaire it carries. Lints it with
# lintian when that is installed: an error fails, warnings are listed.
# Exit 77 (skipped) on a machine without dpkg.
set -euo pipefail
# The program runs here, or under the emulator that VOXTALLY_EMULATOR names
# for a build for another machine.
read -r -a emulator <<<"${VOXTALLY_EMULATOR:-}"
build="$1"
# The package's architecture: ARCH for a build for another machine, else
# this machine's.
want_arch="${2:-$(dpkg --print-architecture 2>/dev/null || true)}"
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb: not a Debian machine" >&2; exit 77; }
tmp="$(mktemp -d /tmp/voxtally-package-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$tmp"/out/voxtally_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no voxtally_<version>_<arch>.deb in $tmp/out"
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "voxtally_${version}_${arch}.deb" ] || fail "named $(basename "$deb")"
[ "$arch" = "$want_arch" ] || fail "architecture $arch, not $want_arch"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libc6* ]] || fail "no computed dependencies: Depends: $depends"
echo "voxtally_${version}_${arch}.deb: $(stat -c %s "$deb") bytes; Depends: $depends"

# The files, owned by root, with Debian's modes.
dpkg-deb -c "$deb" >"$tmp/contents"
for want in "-rwxr-xr-x root/root .* ./usr/bin/voxtally$" \
  "-rw-r--r-- root/root .* ./usr/share/man/man1/voxtally.1.gz$" \
  "-rw-r--r-- root/root .* ./usr/share/doc/voxtally/copyright$" \
  "-rw-r--r-- root/root .* ./usr/share/doc/voxtally/changelog.gz$" \
  "-rw-r--r-- root/root .* ./usr/share/doc/voxtally/README.md.gz$" \
  "-rw-r--r-- root/root .* ./usr/share/doc/voxtally/doc/example-chart.png$" \
  "-rw-r--r-- root/root .* ./usr/share/doc/voxtally/examples/SURVEY.ANS$"; do
  grep -q -- "$want" "$tmp/contents" || { cat "$tmp/contents" >&2; fail "no $want"; }
done
if grep -v -- ' ./usr/' "$tmp/contents" | grep -q .; then fail "files outside /usr"; fi

dpkg -x "$deb" "$tmp/root"
program="$tmp/root/usr/bin/voxtally"
docs="$tmp/root/usr/share/doc/voxtally"
gzip -t "$tmp/root/usr/share/man/man1/voxtally.1.gz" "$docs/README.md.gz" "$docs/changelog.gz"
zcat "$tmp/root/usr/share/man/man1/voxtally.1.gz" >"$tmp/voxtally.1"
if command -v groff >/dev/null || command -v mandoc >/dev/null; then
  bash "$(dirname "$0")/manpage_test.sh" "$tmp/voxtally.1"
fi

"${emulator[@]}" "$program" --version | head -n 1 | grep -qx "voxtally $version" || fail "--version: not $version"

# The bundled example, from a directory of its own, as a cron job runs it.
mkdir "$tmp/run"
cp "$docs"/examples/* "$tmp/run/"
status=0
(cd "$tmp/run" && env -u TERM "${emulator[@]}" "$program" A=SURVEY Q=SURVEY -=SURVEY </dev/null \
  >"$tmp/out.txt" 2>"$tmp/err.txt") || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/out.txt" "$tmp/err.txt" >&2; fail "exit status $status"; }
[ ! -s "$tmp/err.txt" ] || { cat "$tmp/err.txt" >&2; fail "standard error not empty"; }
report="$tmp/run/SURVEY.TXT"
head -n 1 "$report" | grep -q "^File: SURVEY.ANS   Answered by:  23    As of: " ||
  fail "report header: $(head -n 1 "$report")"
grep -q $'^    19  82.6% Yes\r$' "$report" || { cat "$report" >&2; fail "report lines"; }
[ "$(grep -c $'\r$' "$report")" -eq "$(wc -l <"$report")" ] || fail "report without CR LF"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$tmp/lintian.txt" 2>&1 || {
    cat "$tmp/lintian.txt" >&2
    fail "lintian found errors"
  }
  grep -E '^[WE]: ' "$tmp/lintian.txt" || echo "lintian: no errors, no warnings"
else
  echo "lintian is not installed: not linted"
fi
