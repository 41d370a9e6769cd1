#!/usr/bin/env bash
# Installs what building and testing need, skipping what is already there.
# Debian 12; apt-get runs as root (sudo is used when it is there and needed).
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev clang-format git
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32:i386
  xvfb xdotool x11-apps libx11-dev imagemagick
  googletest locales fonts-wine zip unzip jq
  qemu-system-x86 mmdebstrap e2fsprogs
)
# npm comes with Node.js from some other sources; Debian's own is a package.
command -v npm >/dev/null 2>&1 || packages+=(npm)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The validator of GitHub Actions files that checks the workflow for Windows
# runners offline (the test build.WindowsWorkflow), at one version.
validator=@action-validator/cli@0.6.0
if ! npm ls -g --depth=0 "$validator" 2>/dev/null | grep -qF "$validator"; then
  echo "Installing: $validator"
  $sudo npm install -g --no-fund --no-audit --loglevel=error "$validator"
fi
