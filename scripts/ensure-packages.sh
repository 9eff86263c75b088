#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing,
# and any further packages named as arguments (bench.sh's own). Does nothing (and needs no
# network) when all are present. Run by run.sh, test.sh and bench.sh.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  libfreetype-dev libfontconfig-dev
  fonts-liberation2 fonts-croscore fonts-crosextra-carlito fonts-crosextra-caladea
  libopenal-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
