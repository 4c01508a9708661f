#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs as root, or through sudo otherwise. Safe to run again and again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev libqt6opengl6-dev libgl-dev libvulkan-dev
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libsqlite3-dev libssl-dev openssl
  libavahi-client-dev avahi-daemon dbus-daemon
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-image-formats-plugins qt6-translations-l10n
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-deu poppler-utils
  fonts-dejavu-core xvfb xauth xfonts-base imagemagick
  trayer python3
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  clang-14 libclang-rt-14-dev clang-format-14
  iproute2 nftables vde2
  qt6-documentation-tools
  libsystemd-dev
  dpkg-dev lintian desktop-file-utils appstream systemd mmdebstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
