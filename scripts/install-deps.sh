#!/usr/bin/env bash
# Installs the Debian packages Tollkeep needs that are not installed yet.
# A second run finds everything present and does nothing.
set -euo pipefail

packages=(
  # build and test
  cmake ninja-build pkg-config g++ libgtest-dev libgmock-dev libbenchmark-dev clang-format
  # the linker the builds use when present (CMakeLists.txt falls back to the default one)
  lld
  # the ThreadSanitizer and fuzz presets compile with clang; its sanitizer and fuzzer runtimes
  clang libclang-rt-dev
  # the benchmark smoke run reads the benchmarks' JSON report
  jq
  # engine layer
  nlohmann-json3-dev libsqlite3-dev
  # networking (cpp-httplib: the tests' loopback server only)
  libcurl4-openssl-dev libstb-dev libcpp-httplib-dev
  # physics
  libbullet-dev
  # interface: font rasteriser and the shipped font
  fonts-dejavu-core
  # window, GPU and devices: SDL2, GL through libepoxy, Mesa's EGL/GLES and software drivers
  # (the offscreen driver draws with them when there is no display); stb_image_write
  libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  # the asset generators under tools/ (sprites and sounds; standard library only)
  python3
  # the balance chart of the autoplayer's report (tools/plot_balance.py)
  python3-matplotlib
  # an X server for tests that want one
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: not root and no password-less sudo; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
