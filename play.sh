#!/usr/bin/env bash
# Builds and starts the game: ./play.sh for the client, ./play.sh server [options] for
# the dedicated server. Both run from build/run, where the data folders are.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/run
if [ "${1:-}" = "server" ]; then
  shift
  exec ./corvane-server "$@"
fi
exec ./corvane "$@"
