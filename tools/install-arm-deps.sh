#!/usr/bin/env bash
# Installs what the 32-bit ARM build and its emulated tests need on a fresh Debian machine:
# the cross compiler, qemu-arm, and the GoogleTest source built with the cross compiler.
# Quiet when all is there.
set -euo pipefail
need=()
command -v arm-linux-gnueabihf-g++ >/dev/null || need+=(g++-arm-linux-gnueabihf)
command -v qemu-arm >/dev/null || need+=(qemu-user)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
