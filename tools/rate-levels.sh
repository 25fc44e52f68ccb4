#!/usr/bin/env bash
# Rates every shipped level for a person's hand: plays each level's reference
# solution and a seeded spread of hand-like variants of it (warehouse
# --rate-level N), prints every variant's outcome and path score, and ends
# with the suggested star-threshold table, one row per level in level order.
#   tools/rate-levels.sh [--write] [BUILD_DIR]    (default build/release, built already)
# --write puts the suggested table into content/assets/LevelRatings.asset.json.
# RATING_SEED picks the spread (default: the tool's own), RATING_JOBS how many
# levels play at once (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
write=0
if [[ "${1:-}" == "--write" ]]; then
  write=1
  shift
fi
build="${1:-build/release}"
app="$build/app/warehouse"
jobs="${RATING_JOBS:-4}"
[[ -x "$app" ]] || { echo "rate-levels: no $app; build the game first" >&2; exit 2; }
case "$jobs" in '' | *[!0-9]* | 0) echo "rate-levels: RATING_JOBS must be a number from 1" >&2; exit 2 ;; esac
seed=()
if [[ -n "${RATING_SEED:-}" ]]; then seed=(--seed "$RATING_SEED"); fi

levels=()
for ((n = 1; ; ++n)); do
  [[ -f "content/levels/ZerkLevel$n.solution.json" ]] || break
  levels+=("$n")
done
[[ ${#levels[@]} -gt 0 ]] || { echo "rate-levels: no level solutions in content/levels" >&2; exit 2; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
printf '%s\n' "${levels[@]}" |
  xargs -P "$jobs" -I{} bash -c '"$1" --headless --rate-level "$2" "${@:3}" > "$0/level$2.txt"' "$out" "$app" {} "${seed[@]}" ||
  { echo "rate-levels: a level could not be rated (see above)" >&2; exit 2; }

rows=()
for n in "${levels[@]}"; do
  grep '^variant: ' "$out/level$n.txt"
  row="$(grep '^row: ' "$out/level$n.txt")" || { echo "rate-levels: level $n gave no row" >&2; exit 2; }
  echo "$row"
  good="$(sed -n 's/.*"_goodScore": \([0-9.]*\).*/\1/p' <<< "$row")"
  bad="$(sed -n 's/.*"_badScore": \([0-9.]*\).*/\1/p' <<< "$row")"
  rows+=("  {\"_goodScore\": $good, \"_badScore\": $bad}")
done

table="$(printf '{"type": "LevelRatingData", "fields": {"_levels": [\n'; (IFS=$'\n'; echo "${rows[*]}") | sed '$!s/$/,/'; printf ']}}\n')"
echo "suggested table:"
echo "$table"
if [[ $write == 1 ]]; then
  echo "$table" > content/assets/LevelRatings.asset.json
  echo "written to content/assets/LevelRatings.asset.json"
fi
