#!/usr/bin/env bash
# Installs Debian's polyglot, which the Polyglot book test uses to make a real .bin; quiet when it
# is there. Not needed to build: when it cannot be installed (no network) the build goes on and
# that test skips.
if [ -x /usr/games/polyglot ] || command -v polyglot >/dev/null; then exit 0; fi
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if ! { $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq \
    --no-install-recommends polyglot; } >/dev/null 2>&1; then
  echo "install-book-test-deps: could not install polyglot; the Polyglot book test will skip" >&2
fi
exit 0
