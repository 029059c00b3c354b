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
    # the application's JACK device (headers; libjack itself is opened at run time)
    libjack-jackd2-dev
)
# the application's tests run a JACK server of their own (jackd's dummy back end);
# without its recommendations, which would bring a Qt control panel along
no_recommends=(jackd2)

is_missing() { ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do is_missing "$p" && missing+=("$p"); done
missing_bare=()
for p in "${no_recommends[@]}"; do is_missing "$p" && missing_bare+=("$p"); done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ]; then
    echo "install-deps: all $(( ${#packages[@]} + ${#no_recommends[@]} )) packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]} ${missing_bare[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to allow real-time priority: no, the tests' server runs without it
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -q
[ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y -q "${missing[@]}"
[ ${#missing_bare[@]} -eq 0 ] || $SUDO apt-get install -y -q --no-install-recommends "${missing_bare[@]}"
