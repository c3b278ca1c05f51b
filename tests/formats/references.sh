#!/usr/bin/env bash
# Converts reference/sample.pas in the classic reading and reference/modern.pas
# in the modern one, in every format with a few schemes, and compares each page
# byte for byte with the reference file of the same name.
#
#   references.sh CLI               compare (exit 1 on a difference)
#   references.sh CLI --regenerate  rewrite the reference files from CLI
#
# Regenerate only after checking the new output (check_formats.py, a browser).
set -euo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mode=${2:-compare}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ref="$here/reference"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name|options (the classic reading's pages are those made before there were two)
classic_cases=(
  "classic.builtin.html|--scheme builtin"
  "classic.ocean.html|--scheme ocean"
  "classic-fragment.twilight.html|--scheme twilight --fragment"
  "inline.builtin.html|--scheme builtin --format inline"
  "inline.twilight.html|--scheme twilight --format inline"
  "inline-lines.ocean.html|--scheme ocean --format inline --line-numbers --highlight-lines 3,16-18"
  "css.builtin.html|--scheme builtin --format css"
  "css.ocean.html|--scheme ocean --format css"
  "css-fragment.classic.html|--scheme classic --format css --fragment"
  "inline-fragment-lines.twilight.html|--scheme twilight --format inline --fragment --line-numbers --highlight-lines 3"
  "css-fragment-lines-dark.ocean.html|--scheme ocean --format css --fragment --line-numbers --dark-scheme twilight"
  "css-lines-dark.builtin.html|--scheme builtin --format css --line-numbers --highlight-lines 9 --dark-scheme twilight --stylesheet listing.css"
  "tokens.txt|--format tokens"
)
cases=()
for entry in "${classic_cases[@]}"; do
  cases+=("${entry%%|*}|${entry#*|} --reading classic|sample.pas")
  cases+=("modern-${entry%%|*}|${entry#*|} --reading modern|modern.pas")
done

failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  read -r -a options <<<"${rest%|*}"
  (cd "$work" && "$cli" "${options[@]}" "$ref/${rest##*|}" -o "$name")
  outputs=("$name")
  [[ " ${options[*]} " == *" --stylesheet listing.css "* ]] && { mv "$work/listing.css" "$work/${name%.html}.css"; outputs+=("${name%.html}.css"); }
  for out in "${outputs[@]}"; do
    if [ "$mode" = --regenerate ]; then
      cp "$work/$out" "$ref/$out"
    elif ! cmp -s "$work/$out" "$ref/$out"; then
      echo "differs from reference/$out:" >&2
      diff <(tr '>' '\n' <"$ref/$out") <(tr '>' '\n' <"$work/$out") | head -20 >&2 || true
      failed=1
    fi
  done
done
[ "$mode" = --regenerate ] && echo "reference files rewritten in $ref"
exit $failed
