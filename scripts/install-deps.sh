#!/usr/bin/env bash
# Installs every Debian package the project needs on a plain Debian 12 machine.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source juce-modules-source-data
    libfftw3-dev libzita-convolver-dev
    libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev libcurl4-openssl-dev
    fonts-dejavu-core
    lilv-utils liblilv-dev lv2-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth
    clang libclang-rt-14-dev
    sox sndfile-programs
    dpkg-dev file
    # the user manual: Markdown to ms, typeset to PDF by groff's PDF device; its test reads the PDF back
    pandoc groff poppler-utils
    # benchmark only: the peer LV2 plug-in the whole-plug-in benchmark runs beside ours
    guitarix-lv2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
