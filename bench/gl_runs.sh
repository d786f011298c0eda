# Shared by the benchmark scripts (source it after setting `rounds`; `screen` (Xvfb's "WxHxD")
# and `workdir` (default: the current folder) are read by `run`).
#   run PROGRAM PATTERN ARGS...  one run of PROGRAM under a display of its own (Mesa's software
#                                renderer); prints its line that matches PATTERN
#   paired LABEL FIELD ONE OTHER [GOAL]
#                                `rounds` rounds of the two shell functions ONE and OTHER (each
#                                prints one figure line); the order alternates from round to
#                                round, so a change of the machine's load falls on both sides.
#                                Prints every round's lines, then LABEL with the median of the
#                                per-round ratios FIELD(ONE) / FIELD(OTHER), their spread (lowest,
#                                quartiles, highest) and GOAL; sets `ratio` to the median
#   series LABEL FIELD ONE [GOAL]
#                                `rounds` runs of the shell function ONE: every line, then LABEL
#                                with the median of FIELD and its spread; sets `value`
#   field NAME LINE, calc EXPRESSION, spread VALUES...
#   game_folder                  a game folder with the client's data from the build tree
#                                `build`, removed on exit; sets `game`
#   build_native TARGET...       configures the native preset in `build` when it has no tree
#                                yet, then builds the targets there
# A display that another program took at the same moment fails the start: such a run is tried
# again.
run() {
  local program=$1 pattern=$2 line
  shift 2
  for _ in 1 2 3; do
    line=$(cd "${workdir:-.}" && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 $screen" \
      "$program" "$@" 2>/dev/null | grep -E "$pattern" || true)
    if [ -n "$line" ]; then
      echo "$line"
      return
    fi
  done
  echo "$(basename "$program") $* gave no figures" >&2
  exit 1
}
field() { sed -E "s/.*[ ]$1=([0-9.]+).*/\\1/" <<<"$2"; }
calc() { awk "BEGIN { printf \"%.3f\", ($1) }"; }
# Lowest, lower quartile, median, upper quartile, highest of the values (nearest rank).
spread() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { n = NR
          printf "%.3f %.3f %.3f %.3f %.3f\n", v[1], v[int((n + 3) / 4)], v[int((n + 1) / 2)],
                 v[n - int((n - 1) / 4)], v[n] }'
}
paired() {
  local label=$1 name=$2 one=$3 other=$4 goal=${5:-} a b i
  local -a ratios=()
  for i in $(seq "$rounds"); do
    if [ $((i % 2)) -eq 1 ]; then
      a=$($one); b=$($other)
    else
      b=$($other); a=$($one)
    fi
    echo "round $i: $a"
    echo "round $i: $b"
    ratios+=("$(calc "$(field "$name" "$a") / $(field "$name" "$b")")")
  done
  read -r low q1 mid q3 high <<<"$(spread "${ratios[@]}")"
  ratio=$mid
  echo "$label: median $mid (quartiles $q1 .. $q3, range $low .. $high, $rounds rounds)${goal:+; goal: $goal}"
}
series() {
  local label=$1 name=$2 one=$3 goal=${4:-} line i
  local -a values=()
  for i in $(seq "$rounds"); do
    line=$($one)
    echo "round $i: $line"
    values+=("$(field "$name" "$line")")
  done
  read -r low q1 mid q3 high <<<"$(spread "${values[@]}")"
  value=$mid
  echo "$label: median $mid (quartiles $q1 .. $q3, range $low .. $high, $rounds rounds)${goal:+; goal: $goal}"
}

game_folder() {
  game=$(mktemp -d)
  trap 'rm -rf "$game"' EXIT
  mkdir -p "$game/data"
  cp -R "$build/client/data/." "$game/data/"
}

build_native() {
  [ -f "$build/CMakeCache.txt" ] || cmake --preset native -B "$build" >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}
