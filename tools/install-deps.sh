#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libsymspg-dev
  gemmi-dev tao-pegtl-dev libstb-dev libcli11-dev nlohmann-json3-dev zlib1g-dev
  python3-dev python3-venv python3-pip pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-pytest
  python3-setuptools python3-gemmi valgrind
  emscripten nodejs chromium chromium-driver python3-selenium firefox-esr)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
