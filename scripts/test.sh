#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizer preset and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset debug -DKESTROVA_WARNINGS_AS_ERRORS=ON
cmake --build --preset debug
ctest --preset debug
