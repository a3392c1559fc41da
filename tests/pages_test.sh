#!/usr/bin/env bash
# The outputs in the clients they are made for: the web page checked by
# tidy and opened in headless Chromium, the ANSI report and the chart drawn
# by ansilove. The program runs on four questionnaires made here: the
# bundled example, a hostile one (markup, script URLs and ANSI bombs in its
# texts), a large one (99 questions of 26 answers) and one whose callers
# may give several answers to a question (answers before the first
# separator, an answer given twice).
#
#   tests/pages_test.sh PROGRAM SOURCE_DIR OUT_DIR PART...
#
# PART is html (tidy: no error and no warning), browser (Chromium: the DOM
# it parsed, the widths, screenshots) or ansi (ansilove: as many rows as
# lines). OUT_DIR keeps every case, its outputs and the pictures:
# example-page-1280.png, example-page-375.png, example-report.png,
# example-chart.png, large-report.png, large-chart.png. A part whose tool
# is missing is skipped with a note; when every part is skipped, the exit
# status is 77. CHROMIUM may name the browser; else chromium on PATH.
set -euo pipefail
# The program runs here, or under the emulator that VOXTALLY_EMULATOR names
# for a build for another machine.
read -r -a emulator <<<"${VOXTALLY_EMULATOR:-}"
program=$(realpath "$1")
source_dir=$(realpath "$2")
out=$3
shift 3
mkdir -p "$out"
out=$(realpath "$out")
failures=0
ran=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Lines with CR LF ends, as the board writes them.
crlf() { printf '%s\r\n' "$@"; }

# The case directory $1 with its answer file and list on standard input
# (made by the caller) and the example's settings; the program writes all
# four outputs there.
run_case() {
  local dir=$out/$1
  cp "$source_dir/examples/VOXTALLY.CFG" "$dir/"
  (cd "$dir" && "${emulator[@]}" "$program" A=SURVEY Q=SURVEY +=SURVEY --chart=SURVEY --csv=SURVEY \
    --html=SURVEY </dev/null >run.log 2>&1) || fail "$1: the program failed (see $dir/run.log)"
}

make_cases() {
  rm -rf "$out/example" "$out/hostile" "$out/large" "$out/multi"
  mkdir -p "$out/example" "$out/hostile" "$out/large" "$out/multi"
  cp "$source_dir/examples/SURVEY.ANS" "$source_dir/examples/SURVEY.LST" "$out/example/"
  run_case example

  # Callers' texts that would take over a page that took them as markup.
  local e=$'\e' q r
  hostile_questions=(
    '<script>window.owned=1</script>'
    '"><img src=x onerror=window.owned=2>'
    '</style><style>body{display:none}</style>'
    '<a href="javascript:window.owned=4">javascript:window.owned=4</a>'
    "$e[2J$e[0;68;\"<b>\";13p$e]2;owned"$'\a'"$e[8mhidden $e[5mblink<$e[1mimg src=x onerror=window.owned=5>"
    '</title></table></section><iframe src="javascript:parent.owned=6"></iframe>'
    "'single' & \"double\" &amp; <!-- not a comment"
    $'Caf\x82 \xdb\xb0 \x01 tab\there'
    "$e[2J$e]2;x"$'\a'"$e[0;68;\"dir\";13p"
  )
  hostile_answers=(
    "[A] - <script>window.owned='a'</script>"
    "[B] - \"><img src=x onerror=window.owned='b'>"
    '[C] - </style></td></tr></table><b>bold</b>'
    "[D] - javascript:window.owned='d'"
    "[E] - $e[5;31mblink$e]0;title"$'\a'"<$e[1mimg src=x onerror=window.owned=5>$e[0m"
  )
  # What a browser shows of them: cleaned, in UTF-8, as text.
  shown_questions=(
    '<script>window.owned=1</script>'
    '"><img src=x onerror=window.owned=2>'
    '</style><style>body{display:none}</style>'
    '<a href="javascript:window.owned=4">javascript:window.owned=4</a>'
    'hidden blink<img src=x onerror=window.owned=5>'
    '</title></table></section><iframe src="javascript:parent.owned=6"></iframe>'
    "'single' & \"double\" &amp; <!-- not a comment"
    'Café █░ ☺ tab here'
    'Question 9'
  )
  # The answers' own keys are the label column's: the texts go without them.
  shown_answers=(
    "<script>window.owned='a'</script>"
    "\"><img src=x onerror=window.owned='b'>"
    '</style></td></tr></table><b>bold</b>'
    "javascript:window.owned='d'"
    'blink<img src=x onerror=window.owned=5>'
  )
  {
    for q in "${!hostile_questions[@]}"; do crlf "$((q + 1)). ${hostile_questions[q]}"; done
  } >"$out/hostile/SURVEY.LST"
  {
    for r in 0 1 2 3 4 5 6; do
      crlf "----------------------------------------"
      for q in "${!hostile_questions[@]}"; do
        crlf "$(printf '     %-3s   ' "$((q + 1)):")${hostile_answers[(r + q) % 5]}"
      done
    done
  } >"$out/hostile/SURVEY.ANS"
  run_case hostile

  # 99 questions, each with all 26 letter answers, in counts that differ.
  awk 'BEGIN {
    for (q = 1; q <= 99; q++)
      printf "%d. Question %d: which of the twenty-six answers fits you best?\r\n", q, q
  }' >"$out/large/SURVEY.LST"
  awk 'BEGIN {
    split("short;a little longer;of a middling length;the longest text of all", tails, ";")
    for (r = 0; r < 300; r++) {
      printf "----------------------------------------\r\n"
      for (q = 1; q <= 99; q++) {
        step = 2 * (q % 6) + 1   # odd, not 13: 26 respondents give every letter
        a = r < 260 ? (r * step + q) % 26 : (q + r % 3) % 26
        letter = sprintf("%c", 65 + a)
        printf "     %-3s   [%s] - Answer %s to question %d, %s\r\n", q ":", letter, letter, q,
               tails[(q + a) % 4 + 1]
      }
    }
  }' >"$out/large/SURVEY.ANS"
  run_case large

  # Callers who may choose several answers: more answers than respondents.
  crlf "1. Which areas do you use? (all that apply)" "2. Do you play the door games?" \
    "3. How often do you call?" >"$out/multi/SURVEY.LST"
  {
    # A caller whose separator line was lost, at the top of the file.
    crlf "     1:    [A] - Files" "     1:    [C] - Door games" "     2:   Y"
    crlf "----------------------------------------"
    crlf "     1:    [A] - Files" "     1:    [B] - Messages" "     1:    [A] - Files" "     2:   N"
    crlf "     3:   [ 2] - Weekly"
    crlf "----------------------------------------"
    crlf "     1:    [B] - Messages" "     2:   [Y]" "     3:   [ 2] - Weekly"
    crlf "----------------------------------------"
    crlf "     1:    [D] - Chat" "     1:    [C] - Door games" "     1:    [B] - Messages"
    crlf "     1:    [A] - Files" "     3:   [ 1] - Daily" "     3:   [ 2] - Weekly"
  } >"$out/multi/SURVEY.ANS"
  run_case multi
}

# The counts and percentages of a CSV file, one row a line: fields from the
# end, which no text can shift.
csv_column() { awk -F, -v from_end="$2" 'NR > 1 { print $(NF - from_end) }' "$1"; }

# The respondents who answered each question of the answer file $1, as
# "question count" lines: a block begins at each separator (the lines
# before the first one are a block too), and a block that holds a counted
# answer to a question is one respondent of it, however many it holds.
respondents_per_question() {
  awk '
    function question(line, q, n) {
      q = substr(line, 6, 3) + 0
      if (q < 1 || q > 99) return 0
      if (substr(line, 12, 1) == "[" && substr(line, 14, 1) == "]") return substr(line, 13, 1) ~ /[A-Z]/ ? q : 0
      if (substr(line, 11, 1) == "[" && substr(line, 14, 1) == "]") {
        n = substr(line, 12, 2) + 0
        return n >= 1 && n <= 26 ? q : 0
      }
      if (substr(line, 11, 1) == "[" && substr(line, 13, 1) == "]") return substr(line, 12, 1) ~ /[YN]/ ? q : 0
      return length(line) == 11 && substr(line, 11, 1) ~ /[YN]/ ? q : 0
    }
    { sub(/\r$/, "") }
    /^-/ { block++; next }
    { q = question($0); if (q && !((q, block) in seen)) { seen[q, block] = 1; n[q]++ } }
    END { for (q in n) print q, n[q] }' "$1"
}

# --- html: tidy ------------------------------------------------------------
check_html() {
  if ! command -v tidy >/dev/null; then
    echo "note: tidy is not installed: the HTML check is skipped (scripts/deps test installs it)"
    return
  fi
  ran=$((ran + 1))
  local c status before=$failures
  for c in example hostile large multi; do
    status=0
    tidy -q -e --doctype html5 "$out/$c/SURVEY.HTM" >"$out/$c/tidy.log" 2>&1 || status=$?
    if ((status != 0)); then
      fail "$c: tidy found problems (status $status)"
      cat "$out/$c/tidy.log" >&2
    fi
  done
  ((failures == before)) || return 0
  echo "html: tidy passes the four pages without errors or warnings"
}

# --- browser: Chromium -------------------------------------------------------
chromium_command() {
  if [ -n "${CHROMIUM:-}" ]; then
    command -v "$CHROMIUM"
    return
  fi
  command -v chromium || command -v chromium-browser
}

# Chromium headless with a fresh profile; the arguments follow.
browse() {
  local profile status=0
  profile=$(mktemp -d)
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    --hide-scrollbars --user-data-dir="$profile")
  # Chromium does not start as root with its sandbox on.
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  timeout 120 "$browser" "${flags[@]}" "$@" 2>>"$out/chromium.log" || status=$?
  rm -rf "$profile"
  return "$status"
}

# The test page that holds case $1's page at 375 and at 1280 px and writes
# what the browser made of it into its own DOM. The page itself has no
# script; only this harness has.
write_harness() {
  cat >"$out/harness-$1.html" <<EOF
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>harness</title></head>
<body style="margin:0">
<iframe id="narrow" src="$1/SURVEY.HTM" width="375" height="700" style="border:0;display:block"></iframe>
<iframe id="wide" src="$1/SURVEY.HTM" width="1280" height="700" style="border:0;display:block"></iframe>
<pre id="out"></pre>
<script>
function keys(o) { return Object.keys(o).sort().join(' '); }
function probe(name, lines, all) {
  var frame = document.getElementById(name), d = frame.contentDocument, root = d.documentElement;
  var tags = {}, attrs = {}, styles = {}, outside = 0;
  d.querySelectorAll('*').forEach(function (e) {
    tags[e.localName] = 1;
    for (var i = 0; i < e.attributes.length; i++) attrs[e.attributes[i].name] = 1;
    if (e.hasAttribute('style')) styles[e.getAttribute('style')] = 1;
    if (e.getBoundingClientRect().right > root.clientWidth + 0.5) outside++;
  });
  var nav = frame.contentWindow.performance.getEntriesByType('navigation')[0];
  lines.push(name + ' width ' + root.clientWidth);
  lines.push(name + ' overflow ' + (root.scrollWidth - root.clientWidth));
  lines.push(name + ' outside ' + outside);
  lines.push(name + ' height ' + root.scrollHeight);
  lines.push(name + ' load ' + Math.round(nav.duration));
  if (!all) return;
  lines.push('tags ' + keys(tags));
  lines.push('attrs ' + keys(attrs));
  lines.push('styles ' + keys(styles));
  lines.push('title ' + d.title);
  lines.push('style-elements ' + d.querySelectorAll('style').length + ' ' + d.querySelectorAll('head > style').length);
  lines.push('owned ' + (frame.contentWindow.owned === undefined ? 'no' : frame.contentWindow.owned));
  lines.push('sections ' + d.querySelectorAll('main > section').length);
  lines.push('headings ' + d.querySelectorAll('main h2').length);
  lines.push('rows ' + d.querySelectorAll('tbody tr').length);
  d.querySelectorAll('tbody td:nth-child(3)').forEach(function (e) { lines.push('count ' + e.textContent); });
  d.querySelectorAll('tbody td:nth-child(4)').forEach(function (e) { lines.push('percent ' + e.textContent); });
  d.querySelectorAll('main h2').forEach(function (e) { lines.push('h2 ' + e.textContent); });
  d.querySelectorAll('main section > p').forEach(function (e) { lines.push('total ' + e.textContent); });
  lines.push('h1 ' + d.querySelector('h1').textContent);
  d.querySelectorAll('header time').forEach(function (e) {
    lines.push('time ' + e.getAttribute('datetime') + ' ' + e.textContent);
  });
  d.querySelectorAll('main section:first-child td:nth-child(2)').forEach(function (e) {
    lines.push('answer ' + e.textContent);
  });
}
window.addEventListener('load', function () {
  var lines = [];
  try {
    probe('narrow', lines, true);
    probe('wide', lines, false);
  } catch (e) {
    lines.push('error ' + e);
  }
  document.getElementById('out').textContent = lines.join('\n');
});
</script>
</body></html>
EOF
}

# The lines of the harness's report on case $1 that begin with $2, the word
# taken off and the text as it was before the DOM dump escaped it.
probed() {
  sed -n "s/^$2 //p" "$out/$1.probe" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&nbsp;/\xc2\xa0/g; s/&quot;/"/g; s/&amp;/\&/g'
}

# The DOM checks on case $1.
check_dom() {
  local c=$1 csv=$out/$1/SURVEY.CSV
  if grep -q '^error ' "$out/$c.probe" || ! grep -q '^rows ' "$out/$c.probe"; then
    fail "$c: the harness did not report (see $out/$c.probe and $out/chromium.log)"
    return
  fi
  local allowed_tags="body div h1 h2 head header html main meta p section span style table tbody td th thead time title tr"
  local allowed_attrs="aria-labelledby charset class content datetime id lang name scope style"
  local tag attr style
  for tag in $(probed "$c" tags); do
    [[ " $allowed_tags " == *" $tag "* ]] || fail "$c: an element <$tag> that the program never writes"
  done
  for attr in $(probed "$c" attrs); do
    [[ " $allowed_attrs " == *" $attr "* ]] || fail "$c: an attribute $attr that the program never writes"
  done
  for style in $(probed "$c" styles); do
    [[ $style =~ ^width:[0-9]+\.[0-9]%$ ]] || fail "$c: a style attribute \"$style\""
  done
  [ "$(probed "$c" title)" = "Questionnaire results: SURVEY" ] || fail "$c: the title"
  [ "$(probed "$c" h1)" = "Questionnaire results: SURVEY" ] || fail "$c: the first heading"
  [ "$(probed "$c" time)" = "$(date +%Y-%m-%d) $(date +%m-%d-%Y)" ] ||
    fail "$c: the date: $(probed "$c" time)"
  [ "$(probed "$c" style-elements)" = "1 1" ] || fail "$c: style elements (all, in the head): $(probed "$c" style-elements)"
  [ "$(probed "$c" owned)" = no ] || fail "$c: a script of the input ran (window.owned $(probed "$c" owned))"
  local questions rows
  questions=$(awk -F, 'NR > 1 { print $1 }' "$csv" | sort -u | wc -l)
  rows=$(($(wc -l <"$csv") - 1))
  [ "$(probed "$c" sections)" = "$questions" ] || fail "$c: $(probed "$c" sections) sections, $questions questions"
  [ "$(probed "$c" headings)" = "$questions" ] || fail "$c: $(probed "$c" headings) headings, $questions questions"
  [ "$(probed "$c" rows)" = "$rows" ] || fail "$c: $(probed "$c" rows) answer rows, $rows in the CSV"
  [ "$(probed "$c" count)" = "$(csv_column "$csv" 3 | tr -d '\r')" ] || fail "$c: the counts differ from the CSV's"
  [ "$(probed "$c" percent)" = "$(csv_column "$csv" 2 | sed 's/$/%/')" ] || fail "$c: the percentages differ from the CSV's"
  # Each question's total, once per question: the CSV's answer lines, and
  # the respondents who gave them where they are fewer.
  local totals who=$out/$c/respondents.txt
  respondents_per_question "$out/$c/SURVEY.ANS" >"$who"
  totals=$(awk -F, -v who_file="$who" '
    FILENAME == who_file { split($0, f, " "); who[f[1]] = f[2]; next }
    FNR > 1 && $1 != last {
      last = $1; n = $(NF - 1); r = who[$1]
      print n (n == 1 ? " answer" : " answers") (r == n ? "" : " from " r (r == 1 ? " respondent" : " respondents"))
    }' "$who" "$csv")
  [ "$(probed "$c" total)" = "$totals" ] ||
    fail "$c: the questions' totals differ from the CSV's answers and the respondents in the answer file: $(probed "$c" total | tr '\n' '|')"
  local width
  for width in narrow wide; do
    [ "$(probed "$c" "$width overflow")" = 0 ] || fail "$c: $(probed "$c" "$width overflow") px of sideways scrolling at $(probed "$c" "$width width") px"
    [ "$(probed "$c" "$width outside")" = 0 ] || fail "$c: $(probed "$c" "$width outside") elements reach past the right edge at $(probed "$c" "$width width") px"
  done
  [ "$(probed "$c" "narrow width")" = 375 ] || fail "$c: the narrow frame is $(probed "$c" "narrow width") px wide"
}

# The hostile texts are shown, as text, in the headings and the first table.
check_hostile_texts() {
  local i shown
  mapfile -t shown < <(probed hostile h2)
  for i in "${!shown_questions[@]}"; do
    [ "${shown[i]:-}" = "${shown_questions[i]}" ] ||
      fail "hostile: heading $((i + 1)) shows \"${shown[i]:-}\" instead of \"${shown_questions[i]}\""
  done
  mapfile -t shown < <(probed hostile answer)
  [ "${#shown[@]}" = "${#shown_answers[@]}" ] || fail "hostile: ${#shown[@]} answers in the first table"
  for i in "${!shown_answers[@]}"; do
    [ "${shown[i]:-}" = "${shown_answers[i]}" ] ||
      fail "hostile: answer $((i + 1)) shows \"${shown[i]:-}\" instead of \"${shown_answers[i]}\""
  done
}

check_browser() {
  if ! browser=$(chromium_command); then
    echo "note: Chromium is not installed: the browser test is skipped (scripts/deps test installs it)"
    return
  fi
  : >"$out/chromium.log"
  if ! browse --dump-dom 'data:text/html,<p>started</p>' | grep -q started; then
    echo "note: $browser does not start here: the browser test is skipped (see $out/chromium.log)"
    return
  fi
  ran=$((ran + 1))
  local c start end before=$failures
  for c in example hostile large multi; do
    write_harness "$c"
    start=$(date +%s%N)
    browse --allow-file-access-from-files --window-size=1400,1500 --dump-dom \
      "file://$out/harness-$c.html" >"$out/$c.dom" || fail "$c: Chromium failed"
    end=$(date +%s%N)
    # The harness's report: the lines of its <pre>.
    sed -n '/<pre id="out">/,/<\/pre>/p' "$out/$c.dom" |
      sed 's/^<pre id="out">//; s/<\/pre>.*$//' >"$out/$c.probe"
    echo "$(((end - start) / 1000000))" >"$out/$c.ms"
    check_dom "$c"
  done
  check_hostile_texts
  # Screenshots of the example, each of the page's whole height.
  local width height
  for width in 1280 375; do
    if [ "$width" = 375 ]; then height=$(probed example "narrow height"); else height=$(probed example "wide height"); fi
    browse --window-size="$width,$height" --screenshot="$out/example-page-$width.png" \
      "file://$out/example/SURVEY.HTM" >/dev/null || fail "example: no screenshot at $width px"
    [ -s "$out/example-page-$width.png" ] || fail "example: no screenshot at $width px"
  done
  ((failures == before)) || return 0
  echo "browser: the example, hostile, large and multiple-answer pages as Chromium parsed them hold what the CSV holds and nothing of their texts as markup; no sideways scrolling at 375 or 1280 px"
  echo "large page: $(wc -c <"$out/large/SURVEY.HTM") bytes, $(probed large rows) answer rows;" \
    "Chromium took $(cat "$out/large.ms") ms for the run (start, both widths, dump), the page loaded in" \
    "$(probed large "narrow load") ms at 375 px and $(probed large "wide load") ms at 1280 px" \
    "(the example's run: $(cat "$out/example.ms") ms)" | tee "$out/large-page.txt"
}

# --- ansi: ansilove ----------------------------------------------------------
# The height of PNG file $1 in pixels, from its header.
png_height() { od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

check_ansi() {
  if ! command -v ansilove >/dev/null; then
    echo "note: ansilove is not installed: the ANSI pictures are skipped (scripts/deps test installs it)"
    return
  fi
  ran=$((ran + 1))
  local c kind file png lines rows before=$failures
  for c in example large; do
    for kind in report chart; do
      file=$out/$c/SURVEY.SCR
      [ "$kind" = chart ] && file=$out/$c/SURVEY.BUL
      png=$out/$c-$kind.png
      ansilove -q -t ans -c 80 -o "$png" "$file" >/dev/null || fail "$c: ansilove failed on $file"
      lines=$(tr -cd '\n' <"$file" | wc -c)
      # 16 pixels to a row in ansilove's code page 437 font; a line that
      # reached column 80 would wrap into a row of its own.
      rows=$(($(png_height "$png") / 16))
      [ "$rows" = "$lines" ] || fail "$c: the $kind has $lines lines and draws $rows rows at 80 columns"
    done
  done
  ((failures == before)) || return 0
  echo "ansi: the example's and the large case's report and chart draw one row per line at 80 columns"
}

make_cases
for part in "$@"; do
  case "$part" in
    html) check_html ;;
    browser) check_browser ;;
    ansi) check_ansi ;;
    *)
      echo "pages_test.sh: unknown part '$part' (html, browser or ansi)" >&2
      exit 2
      ;;
  esac
done
if ((failures)); then
  echo "$failures check(s) failed; the files are in $out" >&2
  exit 1
fi
((ran)) || exit 77
