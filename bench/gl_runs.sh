# Shared by the GL benchmark scripts (source it after setting `program`, `screen` (Xvfb's
# "WxHxD"), `pattern` (the program's figure lines) and `rounds`; `workdir` defaults to the
# current folder).
#   run ARGS...   one run of the program under a display of its own; its figure line
#   best ARGS...  the line with the smallest ms_per_frame of `rounds` runs
#   field NAME LINE, calc EXPRESSION
# All runs go one after the other. A display that another program took at the same moment fails
# the start: such a run is tried again.
run() {
  local line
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
best() {
  local line best_line= best_ms=
  for _ in $(seq "$rounds"); do
    line=$(run "$@")
    ms=$(sed -E 's/.*ms_per_frame=([0-9.]+).*/\1/' <<<"$line")
    if [ -z "$best_ms" ] || awk "BEGIN { exit !($ms < $best_ms) }"; then
      best_ms=$ms
      best_line=$line
    fi
  done
  echo "$best_line"
}
field() { sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"; }
calc() { awk "BEGIN { printf \"%.2f\", ($1) }"; }
