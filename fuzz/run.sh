#!/usr/bin/env bash
# `make fuzz`: runs every libFuzzer program of a fuzz build for a set time, FUZZ_JOBS of them at once.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [JOBS] [TARGET...]
# The committed corpus seeds a working corpus under BUILD_DIR/fuzz-work; findings land in
# BUILD_DIR/fuzz-work/<target>/findings and are listed at the end (copy them to fuzz/crashes/<target>/).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="${2:-180}"
jobs="${3:-1}"
shift 3 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen move xboard uci simple_book pgn polyglot tablebase)

run_one() {
  local name="$1" program="$build/fuzz/fuzz_$1"
  [ -x "$program" ] || { echo "== $name: not built, skipped"; return 0; }
  local work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/findings"
  local dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  local seeds=("$here/corpus/$name")
  [ -d "$here/crashes/$name" ] && seeds+=("$here/crashes/$name")
  "$program" "$work/corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=3072 -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    >"$work/log.txt" 2>&1
  local status=$?
  local runs
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$')
  echo "== $name: exit $status, ${runs:-?} runs in ${seconds}s, $(ls "$work/findings" | wc -l) findings"
  return $status
}

status=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
ls "$build"/fuzz-work/*/findings/* 2>/dev/null | sed 's/^/finding: /'
exit $status
