# The answer tally in awk, for comparison with tally_bench: the same column
# tests, the same counting, the same text kept per answer.
BEGIN { RS = "\r\n"; letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ" }
{
  if (substr($0, 1, 1) == "-") { respondents++; next }
  q = substr($0, 6, 3) + 0
  if (q <= 0) { q = substr($0, 6, 2) + 0; if (q == 0) next }
  c11 = substr($0, 11, 1); c12 = substr($0, 12, 1)
  c13 = substr($0, 13, 1); c14 = substr($0, 14, 1)
  if (c12 == "[" && c14 == "]") { a = index(letters, c13); t = substr($0, 12) }
  else if (c11 == "[" && c14 == "]") { a = substr($0, 12, 2) + 0; t = substr($0, 11) }
  else if (c11 == "[" && c13 == "]") {
    if (c12 == "Y") a = 1; else if (c12 == "N") a = 2; else next
    t = substr($0, 11)
  }
  else if (length($0) == 11 && c11 == "Y") { a = 1; t = "Yes" }
  else if (length($0) == 11 && c11 == "N") { a = 2; t = "No" }
  else next
  if (a < 1 || a > 26 || q > 99) next
  count[q, a]++; text[q, a] = t; answers++
}
END { printf "respondents %d\nanswers %d\n", respondents, answers }
