#!/usr/bin/env bash
# A site built again after a one-line change in one unit of the Free Pascal
# rtl, against a full build of the same tree: the time of each (median of
# ROUNDS, default 3), the files the rebuild rewrote, and diff -r of the
# rebuilt site against a fresh build. Also the time of a rebuild of a tree
# that did not change.
#
# Environment: CLI another tessivohtml-cli; BENCH_WORK a folder to keep the
# trees and sites in; UNIT the unit changed (default objpas/math.pp).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli="${CLI:-$root/build/cli/tessivohtml-cli}"
rounds=${ROUNDS:-3}
unit=${UNIT:-objpas/math.pp}
rtl=/usr/share/fpcsrc/3.2.2/rtl
[ -d "$rtl" ] || { echo "needs the Free Pascal sources (Debian: fpc-source)" >&2; exit 1; }

if [ -n "${BENCH_WORK:-}" ]; then
  work=$BENCH_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
rm -rf "$work/rtl" "$work/site" "$work/fresh"
cp -r "$rtl" "$work/rtl"

seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
build() { "$cli" --format css "$work/rtl" -d "$work/$1" --quiet; }
# Each file of the site with its modification time and inode: a file
# written again (through a temporary) has another inode.
snapshot() { (cd "$work/site" && find . -type f -printf '%P %T@ %i\n' | sort); }

full=$(for ((r = 0; r < rounds; r++)); do rm -rf "$work/site"; sync; seconds build site; done | median)
unchanged=$(for ((r = 0; r < rounds; r++)); do sync; seconds build site; done | median)

# One line added inside the unit's implementation: every line after it moves.
line=$(grep -n -m1 -i '^implementation' "$work/rtl/$unit" | cut -d: -f1)
changed=()
for ((r = 0; r < rounds; r++)); do
  sed -i "$((line + 1))i { a line added, round $r }" "$work/rtl/$unit"
  sync
  changed+=("$(seconds build site)")
done
rebuild=$(printf '%s\n' "${changed[@]}" | median)
# The files of the last round alone.
sed -i "$((line + 1))i { a line added, last }" "$work/rtl/$unit"
before=$(snapshot)
build site >/dev/null 2>&1 || true
after=$(snapshot)
total=$(wc -l <<<"$after")
rewritten=$(comm -13 <(echo "$before") <(echo "$after") | wc -l)
rm -rf "$work/fresh"
build fresh >/dev/null 2>&1 || true
if diff -r "$work/site" "$work/fresh" >"$work/diff.txt"; then same="none"; else same="$(wc -l <"$work/diff.txt") lines"; fi

echo "rtl site ($total files), $unit changed by one line (median of $rounds rounds)"
awk -v f="$full" -v u="$unchanged" -v c="$rebuild" -v t="$total" -v w="$rewritten" 'BEGIN {
  printf "  full build            %8.3f s\n", f
  printf "  rebuild, no change    %8.3f s  (%.2f of the full build)\n", u, u / f
  printf "  rebuild, one line     %8.3f s  (%.2f of the full build)\n", c, c / f
  printf "  files rewritten       %d of %d (%.1f%% untouched)\n", w, t, 100 * (t - w) / t
}'
echo "  diff -r against a fresh build: $same"
echo "  rewritten:"
comm -13 <(echo "$before") <(echo "$after") | cut -d' ' -f1 | sed 's/^/    /'
