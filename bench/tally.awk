# The answer tally and its ASCII report in awk, for comparison with the
# program, written as fast as a sysop could make it: the same column rules,
# worked out once per distinct line beginning (a line's class depends on its
# first 15 columns alone) and remembered, so that per line it costs one
# substring, one lookup, one count and the line kept as its cell's last; no
# regular expression per line. Records end at a single CR, which awks split
# on far faster than on "\r\n"; the LF of a CR LF then begins the next
# record, and is one more byte of its beginning, skipped where columns are
# read. Numbers are taken the simple way (awk's own reading of "12:" and
# " 3"), which is enough for ordinary answer files.
#
#   awk -v list=SURVEY.LST -v name=SURVEY.ANS -v date=MM-DD-YYYY -v out=REPORT.TXT \
#       -f bench/tally.awk SURVEY.ANS
BEGIN {
  RS = "\r\n"  # the question list, a small file
  letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
  while ((getline line < list) > 0) {
    if (substr(line, 2, 1) == "." || substr(line, 3, 1) == ".") {
      q = substr(line, 1, 2) + 0
      col = q < 10 ? 4 : 5
    } else {
      q = substr(line, 1, 3) + 0
      col = 6
    }
    if (q >= 1 && q <= 99 && q == int(q)) question[q] = substr(line, col)
  }
  RS = "\r"
}

# The class of a record: "r" a respondent, "s" skipped, else "Q A FROM" (FROM
# 0: the text is "Yes" or "No"; else where in the record the text begins).
function classOf(s,   q, a, c11, c12, c13, c14, from, lf) {
  lf = substr(s, 1, 1) == "\n"
  if (lf) s = substr(s, 2)
  if (substr(s, 1, 1) == "-") return "r"
  q = substr(s, 6, 3) + 0
  if (q <= 0) q = substr(s, 6, 2) + 0
  if (q == 0 || q > 99 || q != int(q)) return "s"
  c11 = substr(s, 11, 1); c12 = substr(s, 12, 1)
  c13 = substr(s, 13, 1); c14 = substr(s, 14, 1)
  if (c12 == "[" && c14 == "]") { a = index(letters, c13); from = 12 }
  else if (c11 == "[" && c14 == "]") { a = substr(s, 12, 2) + 0; from = 11 }
  else if (c11 == "[" && c13 == "]") {
    if (c12 == "Y") a = 1; else if (c12 == "N") a = 2; else return "s"
    from = 11
  }
  else if (length(s) == 11 && c11 == "Y") { a = 1; from = 0 }
  else if (length(s) == 11 && c11 == "N") { a = 2; from = 0 }
  else return "s"
  if (a < 1 || a > 26 || a != int(a)) return "s"
  return q " " a " " (from ? from + lf : 0)
}

{
  k = substr($0, 1, 16)
  f = known[k]
  if (f == "") f = known[k] = classOf($0)
  if (f == "s") next
  if (f == "r") { respondents++; next }
  n[f]++; last[f] = $0; when[f] = NR
}

# "    ## ": two places, or "%" and the whole number when it does not fit.
function countField(c) { return c <= 99 ? sprintf("    %2d ", c) : "    %" c " " }

END {
  for (f in n) {
    split(f, p, " ")
    cell = p[1] * 27 + p[2]
    count[cell] += n[f]
    if (when[f] > latest[cell]) {
      latest[cell] = when[f]
      text[cell] = p[3] == 0 ? (p[2] == 1 ? "Yes" : "No") : substr(last[f], p[3])
    }
  }
  printf "File: %s   Answered by:  %d    As of: %s\r\n", name, respondents, date > out
  printf "                Courtesy of Voxtally by Brightwell Software\r\n\r\n" > out
  for (q = 1; q <= 99; q++) {
    sum = 0
    for (a = 1; a <= 26; a++) sum += count[q * 27 + a]
    if (sum == 0) continue
    printf "%s\r\n", question[q] > out
    for (a = 1; a <= 26; a++) {
      c = count[q * 27 + a]
      if (c == 0) continue
      printf "%s%5.1f%% %s\r\n", countField(c), int(c * 1000 / sum) / 10, text[q * 27 + a] > out
    }
  }
}
