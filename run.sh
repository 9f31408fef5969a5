#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Without a
# display it runs under a virtual X server (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs" --target zor-editor

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/editor/zor-editor "$@"
else
  echo "No display: starting the editor under xvfb-run."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/editor/zor-editor "$@"
fi
