#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game on
# the bundled demo content.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target kestrova
exec ./build/release/app/kestrova demo --content "$root/content" "$@"
