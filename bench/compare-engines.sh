#!/usr/bin/env bash
# The cycle analysis and every statistics result from a data file and from the same data on a
# PostgreSQL server, timed side by side (best of three runs of quorin-cli), outputs compared byte
# for byte. Starts a throwaway server (tests/support/test-server.sh) unless SERVER names a database.
#
#   bench/compare-engines.sh build/bin/quorin-cli /tmp/s1m.mdb
#
# where /tmp/s1m.mdb was made by: quorin-cli sample --db /tmp/s1m.mdb --equipment 500 --types 200
#   --records 1000000 --from 2015-01-01 --to 2024-12-31 --seed 7
set -euo pipefail
cli=${1:?quorin-cli}
file=${2:?data file}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
state="$work/server.state"
cleanup() {
  if [ -f "$state" ]; then bash "$here/../tests/support/test-server.sh" stop "$state"; fi
  rm -rf -- "$work"
}
trap cleanup EXIT
server=${SERVER:-}
if [ -z "$server" ]; then
  # A buffer cache that holds the analyses' index, as the file has the system's page cache.
  QUORIN_TEST_SERVER_BUFFERS=${QUORIN_TEST_SERVER_BUFFERS:-1GB} bash "$here/../tests/support/test-server.sh" start "$state" >/dev/null
  server=$(sed -n 's/^url=//p' "$state")
  start=$(date +%s.%N)
  "$cli" copy --from "$file" --to "$server" >/dev/null
  echo "copy to the server: $(echo "$(date +%s.%N) - $start" | bc) s"
fi

best_of_three() { # prints the best wall time in ms; the output of the last run goes to $out
  local best=
  for _ in 1 2 3; do
    local t0 t1 ms
    t0=$(date +%s%N)
    "$@" >"$out"
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

span=(--from 2015-01-01 --to 2024-12-31)
first_equipment=$("$cli" stats equipment "${span[@]}" --db "$file" | sed -n '2p' | cut -d, -f2)
actions=(
  "cycle ${span[*]}"
  "stats records ${span[*]}"
  "stats totals ${span[*]}"
  "stats totals ${span[*]} --shift 夜班"
  "stats types ${span[*]}"
  "stats types --from 2024-01-01 --to 2024-12-31"
  "stats equipment ${span[*]}"
  "stats equipment ${span[*]} --order hours"
  "stats history ${span[*]} --equipment $first_equipment"
  "stats annual --year 2024"
  "stats pareto ${span[*]}"
)
printf '%-62s %10s %12s %7s %s\n' action "SQLite ms" "PostgreSQL ms" ratio "same bytes"
for action in "${actions[@]}"; do
  read -r -a words <<<"$action"
  out="$work/file.out"; a=$(best_of_three "$cli" "${words[@]}" --db "$file")
  out="$work/server.out"; b=$(best_of_three "$cli" "${words[@]}" --db "$server")
  same=no; cmp -s "$work/file.out" "$work/server.out" && same=yes
  ratio=$(echo "scale=2; $b / ($a + 0.001)" | bc)
  printf '%-62s %10s %12s %7s %s\n' "$action" "$a" "$b" "$ratio" "$same ($(wc -c <"$work/file.out") bytes)"
done
