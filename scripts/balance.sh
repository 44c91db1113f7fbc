#!/usr/bin/env bash
# Installs what the balance report's pictures need (Debian's python3-matplotlib), builds, and runs
# `mergelanes balance` with the arguments given (e.g. --seeds 1-6 --hours 10 --out /tmp/balance).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends python3-matplotlib
fi
cmake --preset release >/dev/null && cmake --build --preset release
exec build/release/mergelanes balance "$@"
