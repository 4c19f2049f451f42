#!/bin/sh
# Installs the Debian packages the build, the program and the tests need,
# but only those that are missing, so a second run costs a second.
set -e
PKGS="g++ cmake make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libx11-dev libpng-dev console-setup-linux freedoom xvfb xdotool x11-utils x11-apps zdbsp glbsp dsda-doom hyperfine groff-base"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi
