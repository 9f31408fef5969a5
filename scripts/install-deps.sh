#!/usr/bin/env bash
# Installs the Debian packages the build, the editor and the tests need.
# Only what is missing is installed; on a machine that has everything this
# does nothing and touches no network.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libqcustomplot-dev
  librtmidi-dev libjack-jackd2-dev
  jackd2
  libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
fi

echo "Installing: ${missing[*]}"
# jackd2 asks whether to raise real-time limits; answer it before installing.
echo 'jackd2 jackd/tweak_rt_limits boolean false' | $SUDO debconf-set-selections
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# librtmidi-dev and libjack-jackd2-dev must come in one call: alone, the RtMidi
# package pulls the other JACK library, which crashes RtMidi without a server.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
