#!/usr/bin/env bash
# Installs the peer engines the speed benchmarks compare against (Debian's stockfish, glaurung and
# toga2) for `make bench-peers`; quiet when all is there. Not needed by the build or the tests.
set -euo pipefail
need=()
for engine in stockfish glaurung toga2; do
  [ -x "/usr/games/$engine" ] || command -v "$engine" >/dev/null || need+=("$engine")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
