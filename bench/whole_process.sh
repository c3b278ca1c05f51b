#!/usr/bin/env bash
# Whole-process comparison of tessivohtml-cli with the peers installed from
# Debian (highlight, source-highlight, Pygments), on one generated corpus:
#   - one 5 MB file, every program reading a file and writing a page file;
#   - a folder of about 2,000 files: tessivohtml-cli in one call (-d, every
#     core), as plain pages and as a site (--format css: cross-references,
#     indexes, the symbols page), each peer over the same files on every
#     core through xargs -P;
#     beside them "pages-only" (bench/write_floor.cpp), which writes the same
#     pages without converting anything, as the batch saves them: the file
#     system's share of the batch.
# The programs take turns round by round, so a slow spell of the machine hits
# them all alike; each figure is the median of its rounds.
#
# Then, for the 2,000 files, the rtl and the whole Free Pascal tree, the site
# against the plain batch of the same folder: time and peak memory of each,
# and the threads a site run starts at -j 1 (with strace).
#
# Environment: ROUNDS (default 5) and BATCH_ROUNDS (default 3) set the rounds;
# PEERS (default "highlight source-highlight pygments"; empty: none) which peers run;
# BENCH_WORK a folder to keep the corpus and the outputs in;
# CLI another tessivohtml-cli to measure (an earlier build, for figures before
# a change); SITES=0 leaves the sites out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${ROUNDS:-5}
batch_rounds=${BATCH_ROUNDS:-3}
peers=${PEERS-highlight source-highlight pygments}
cores=$(nproc)

# The peers, the corpus text (Free Pascal sources) and the timing tool.
wanted=(highlight source-highlight python3-pygments fpc-source time)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  { "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; } ||
    echo "warning: could not install ${missing[*]}; what is missing is left out" >&2
fi
bash "$root/scripts/setup.sh" >/dev/null
cli="${CLI:-$root/build/cli/tessivohtml-cli}"
floor="$root/build/bench/tessivo_write_floor"

if [ -n "${BENCH_WORK:-}" ]; then
  work=$BENCH_WORK  # kept afterwards, to look into
  mkdir -p "$work"
  rm -rf "$work/tree"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# The corpus: real sources when the Free Pascal sources are installed, else
# generated text of the same mix. Sources holding "<html>" are left out, as
# tessivohtml-cli refuses them and the peers would then do more work.
python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
exts = ('.pas', '.pp', '.p', '.inc', '.dpr', '.dpk', '.lpr')
files = []
top = '/usr/share/fpcsrc'
if os.path.isdir(top):
    for folder, dirs, names in os.walk(top):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.lower().endswith(exts) and os.path.isfile(path) and not os.path.islink(path):
                files.append(path)

def acceptable(data):
    return b'<html>' not in data and b'<HTML>' not in data

def generated(size, rng):
    words = ['begin', 'end;', 'procedure', 'function', 'var', 'const', 'if', 'then', 'else', 'while', 'do',
             'Result', 'Count', 'Index', 'TList', 'inherited', 'Create', 'FValue', ':=', '+', '(', ')', ';']
    out, n = [], 0
    while n < size:
        r = rng.random()
        if r < 0.05:
            piece = '{ ' + ' '.join(rng.choice(words) for _ in range(8)) + ' }\n'
        elif r < 0.1:
            piece = "'" + 'text %d' % rng.randrange(1000) + "'"
        elif r < 0.15:
            piece = str(rng.randrange(100000))
        else:
            piece = rng.choice(words)
        piece += '\n' if rng.random() < 0.12 else ' '
        out.append(piece)
        n += len(piece)
    return ''.join(out).encode()[:size]

rng = random.Random(9)
tree = os.path.join(work, 'tree')
count = 0
if files:
    for path in files:
        if count == 2000:
            break
        data = open(path, 'rb').read()
        if not acceptable(data):
            continue
        target = os.path.join(tree, os.path.relpath(path, top))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        open(target, 'wb').write(data)
        count += 1
else:
    for i in range(2000):
        target = os.path.join(tree, 'unit%02d' % (i % 40), 'u%04d.pas' % i)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        open(target, 'wb').write(generated(rng.randrange(2000, 60000), rng))

one, size = [], 0
for path in files:
    data = open(path, 'rb').read()
    if acceptable(data):
        one.append(data)
        size += len(data)
    if size >= 5_000_000:
        break
data = b''.join(one)[:5_000_000] if one else generated(5_000_000, rng)
open(os.path.join(work, 'one.pas'), 'wb').write(data)
print('corpus: %s, one file of %d bytes, %d files of %d bytes' % (
    'Free Pascal sources' if files else 'generated text', len(data), count or 2000,
    sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(tree) for f in fs)), file=sys.stderr)
PY

one="$work/one.pas"
tree="$work/tree"
one_bytes=$(stat -c %s "$one")
tree_bytes=$(find "$tree" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
tree_files=$(find "$tree" -type f | wc -l)

have() {
  case $1 in
    tessivohtml-cli | tessivohtml-site) [ -x "$cli" ] ;;
    highlight) command -v highlight >/dev/null ;;
    source-highlight) command -v source-highlight >/dev/null ;;
    pygments) [ -x /usr/bin/pygmentize ] ;;
    pages-only) [ -x "$floor" ] ;;
  esac
}

# What a run leaves is cleared before the next, outside the time, and written
# out to the disk, so that no program's flush pays for another's files.
prepare() {
  rm -rf "$work/out-one.html" "$work/out-batch"
  mkdir -p "$work/out-batch"
  sync
}

run_one() {
  local out="$work/out-one.html"
  case $1 in
    tessivohtml-cli) "$cli" "$one" -o "$out" ;;
    highlight) highlight --syntax=pas -i "$one" -o "$out" ;;
    source-highlight) source-highlight -s pascal -i "$one" -o "$out" ;;
    pygments) /usr/bin/pygmentize -l pascal -f html -O full -o "$out" "$one" ;;
  esac
}

run_batch() {
  local out="$work/out-batch"
  case $1 in
    tessivohtml-cli) "$cli" "$tree" -d "$out" --quiet ;;
    # The site: css pages with titles, breadcrumbs, cross-references and line
    # numbers, an index per folder and the symbols page.
    tessivohtml-site) "$cli" --format css "$tree" -d "$out" --quiet ;;
    pages-only) "$floor" "$work/pages.txt" "$out" ;;
    highlight)
      find "$tree" -type f -print0 | xargs -0 -P "$cores" -n 20 highlight --syntax=pas -q -d "$out" ;;
    source-highlight)
      find "$tree" -type f -print0 | xargs -0 -P "$cores" -n 20 source-highlight -s pascal --output-dir="$out" >/dev/null 2>&1 ;;
    pygments)
      find "$tree" -type f -print0 |
        xargs -0 -P "$cores" -n 1 sh -c 'exec /usr/bin/pygmentize -l pascal -f html -O full -o "$0/${1##*/}.html" "$1"' "$out" ;;
  esac
}

# Seconds taken by one call of "$@" (bash's own clock, microseconds).
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

programs=(tessivohtml-cli)
for p in $peers; do
  if have "$p"; then programs+=("$p"); else echo "warning: $p not installed, left out" >&2; fi
done

# kind: one or batch, then the programs; prints "program median-seconds" lines.
measure() {
  local kind=$1 count=$2
  shift 2
  local programs=("$@")
  declare -A times=()
  for p in "${programs[@]}"; do prepare; "run_$kind" "$p" >/dev/null 2>&1 || true; done  # warm the caches
  for ((r = 1; r <= count; r++)); do
    for p in "${programs[@]}"; do
      prepare
      times[$p]+="$(seconds "run_$kind" "$p") "
    done
  done
  for p in "${programs[@]}"; do
    echo "$p $(tr ' ' '\n' <<<"${times[$p]}" | grep . | median)"
  done
}

report() {
  local title=$1 bytes=$2
  shift 2
  local base=""
  echo
  echo "$title"
  printf '  %-18s %10s %10s %14s\n' program seconds MB/s "x tessivohtml"
  while read -r p s; do
    [ -n "$base" ] || base=$s
    awk -v p="$p" -v s="$s" -v b="$bytes" -v base="$base" \
      'BEGIN {printf "  %-18s %10.4f %10.2f %14.1f\n", p, s, b / s / 1e6, s / base}'
  done
}

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores available, $(uname -sr)"
echo "corpus: one file of $one_bytes bytes; $tree_files files of $tree_bytes bytes in a folder tree"
measure one "$rounds" "${programs[@]}" | report "One file, file to file (median of $rounds rounds)" "$one_bytes"
# The pages the batch writes, for pages-only: their sizes and their paths.
batch_programs=(tessivohtml-cli tessivohtml-site "${programs[@]:1}")
if have pages-only; then
  prepare
  "$cli" "$tree" -d "$work/out-batch" --quiet
  find "$work/out-batch" -type f -printf '%s %P\n' >"$work/pages.txt"
  batch_programs+=(pages-only)
fi
measure batch "$batch_rounds" "${batch_programs[@]}" |
  report "Folder of $tree_files files, every core (median of $batch_rounds rounds)" "$tree_bytes"

# Peak memory of the CLI against its bounds.
largest=$(find "$tree" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
page_of_largest=$("$cli" "$largest" | wc -c)
prepare
rss_one=$(/usr/bin/time -f %M "$cli" "$one" -o "$work/out-one.html" 2>&1 >/dev/null | tail -1)
page_of_one=$(stat -c %s "$work/out-one.html")
for _ in 1 2 3 4 5 6 7 8; do cat "$one"; done >"$work/forty.pas"
rss_forty=$(/usr/bin/time -f %M "$cli" "$work/forty.pas" -o "$work/out-one.html" 2>&1 >/dev/null | tail -1)
page_of_forty=$(stat -c %s "$work/out-one.html")
forty_bytes=$(stat -c %s "$work/forty.pas")
rm -f "$work/forty.pas"
prepare
rss_batch=$(/usr/bin/time -f %M "$cli" "$tree" -d "$work/out-batch" --quiet 2>&1 >/dev/null | tail -1)
echo
echo "Peak resident memory of tessivohtml-cli"
awk -v rss="$rss_one" -v i="$one_bytes" -v o="$page_of_one" \
  'BEGIN {printf "  one file:  %.1f MB (input + output = %.1f MB)\n", rss / 1024, (i + o) / 1048576}'
awk -v rss="$rss_forty" -v i="$forty_bytes" -v o="$page_of_forty" \
  'BEGIN {printf "  40 MB:     %.1f MB (input + output = %.1f MB)\n", rss / 1024, (i + o) / 1048576}'
awk -v rss="$rss_batch" -v w="$cores" -v l="$(stat -c %s "$largest")" -v o="$page_of_largest" \
  'BEGIN {printf "  folder:    %.1f MB (bound: %d workers x %.1f MB + 32 MB = %.1f MB)\n", rss / 1024, w, (l + o) / 1048576, w * (l + o) / 1048576 + 32}'

[ "${SITES:-1}" != 0 ] || exit 0
fpcsrc=/usr/share/fpcsrc/3.2.2
[ -d "$fpcsrc" ] || fpcsrc=$(find /usr/share/fpcsrc -mindepth 1 -maxdepth 1 -type d | sort | tail -1)

# Seconds (bash's clock: time's own is in hundredths) and peak resident
# kilobytes of one call of "$@".
time_and_peak() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v m="$(tail -1 "$work/time.txt")" 'BEGIN {printf "%.6f %s\n", b - a, m}'
}

# Median seconds and median peak of a tree's plain batch and its site.
measure_site() {
  local name=$1 tree=$2 bytes
  bytes=$(find "$tree" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
  local batch_t=() batch_m=() site_t=() site_m=()
  prepare
  "$cli" --format css "$tree" -d "$work/out-batch" --quiet >/dev/null 2>&1 || true  # warm the caches
  for ((r = 1; r <= batch_rounds; r++)); do
    prepare
    read -r t m < <(time_and_peak "$cli" "$tree" -d "$work/out-batch" --quiet)
    batch_t+=("$t") batch_m+=("$m")
    prepare
    read -r t m < <(time_and_peak "$cli" --format css "$tree" -d "$work/out-batch" --quiet)
    site_t+=("$t") site_m+=("$m")
  done
  local bt bm st sm
  bt=$(printf '%s\n' "${batch_t[@]}" | median)
  bm=$(printf '%s\n' "${batch_m[@]}" | median)
  st=$(printf '%s\n' "${site_t[@]}" | median)
  sm=$(printf '%s\n' "${site_m[@]}" | median)
  awk -v n="$name" -v b="$bytes" -v bt="$bt" -v bm="$bm" -v st="$st" -v sm="$sm" \
    'BEGIN {printf "  %-12s %8.1f MB %9.3f s %9.1f MB %9.3f s %9.1f MB %8.1fx\n", n, b / 1048576, bt, bm / 1024, st, sm / 1024, st / bt}'
}

echo
echo "Site against the plain batch, every core (median of $batch_rounds rounds; time and peak resident memory)"
printf '  %-12s %11s %11s %12s %11s %12s %9s\n' tree sources batch "batch peak" site "site peak" "site/batch"
measure_site "2,000 files" "$tree"
measure_site rtl "$fpcsrc/rtl"
measure_site "whole tree" "$fpcsrc"

if command -v strace >/dev/null; then
  prepare
  threads=$(strace -f -qq -e trace=clone,clone3 -o "$work/clones.txt" \
    "$cli" --format css "$fpcsrc/rtl" -d "$work/out-batch" -j 1 --quiet >/dev/null 2>&1 || true
    grep -cE 'clone3?\(' "$work/clones.txt")
  echo
  echo "Threads a site run of the rtl starts at -j 1: $threads"
fi
prepare
