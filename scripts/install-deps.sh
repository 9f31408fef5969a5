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

# Another package manager (a background update, a second set-up started
# beside this one) holds the package system's locks while it works. Each step
# below waits for them, up to this many seconds in all, and says so; only a
# lock that does not come free in that time ends the script.
lock_wait=${PACKAGE_LOCK_WAIT:-600}
deadline=$((SECONDS + lock_wait))
lock_files=(
  /var/lib/dpkg/lock-frontend
  /var/lib/dpkg/lock
  /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock
  /var/cache/debconf/config.dat
)

# Prints "<file> (process <pid> <name>)" for the first lock file someone
# holds a lock on; prints nothing when all are free.
held_lock() {
  local file inode line pid name
  for file in "${lock_files[@]}"; do
    inode=$(stat -c %i "$file" 2>/dev/null) || continue
    # /proc/locks: "1: POSIX ADVISORY WRITE <pid> <major>:<minor>:<inode> ..."
    line=$(awk -v inode="$inode" '{ n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' /proc/locks)
    if [ -n "$line" ]; then
      pid=$line
      name=$(cat "/proc/$pid/comm" 2>/dev/null || echo unknown)
      echo "$file (process $pid $name)"
      return 0
    fi
  done
  return 0
}

give_up() {
  echo "Another package manager still holds its lock: $1." >&2
  echo "Waited ${lock_wait} seconds. Let it finish (or end it), then start this again." >&2
  exit 1
}

wait_for_package_manager() {
  local held announced=
  while held=$(held_lock) && [ -n "$held" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      give_up "$held"
    fi
    if [ -z "$announced" ]; then
      echo "Waiting for another package manager to finish: it holds $held (up to $((deadline - SECONDS)) more seconds) ..."
      announced=1
    fi
    sleep 2
  done
}

# What is left of the wait, for apt-get's own: the lock can be taken by
# someone else between the look above and apt-get's own try.
remaining() {
  local left=$((deadline - SECONDS))
  echo $((left > 0 ? left : 0))
}

# Runs one step once the locks are free. A step that fails while someone
# holds a lock (taken between the look and the step) waits and runs again;
# any other failure ends the script.
run_step() {
  local held
  while :; do
    wait_for_package_manager
    if "$@"; then
      return 0
    fi
    held=$(held_lock)
    if [ -z "$held" ]; then
      echo "Installing the packages failed ($*)." >&2
      exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      give_up "$held"
    fi
  done
}

apt_get() {
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$(remaining)" "$@"
}

# jackd2 asks whether to raise real-time limits; answered before installing.
preseed_jackd() {
  echo 'jackd2 jackd/tweak_rt_limits boolean false' | $SUDO debconf-set-selections
}

echo "Installing: ${missing[*]}"
run_step preseed_jackd
run_step apt_get update -qq
# librtmidi-dev and libjack-jackd2-dev must come in one call: alone, the RtMidi
# package pulls the other JACK library, which crashes RtMidi without a server.
run_step apt_get install -y -qq --no-install-recommends "${missing[@]}"
