#!/usr/bin/env bash
# Builds everything and renders the built-in bass phrase through the plug-in's
# processor into halvorin-demo.wav (arguments are passed on to halvorin-render).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release > /dev/null
cmake --build --preset release -j "${HALVORIN_JOBS:-$(nproc)}"
./build/release/tools/render/halvorin-render "$@"
