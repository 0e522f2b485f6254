#!/usr/bin/env bash
# Installs the Debian packages Tessarin needs to build, run and test, and only
# those that are missing; quiet when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libimage-exiftool-perl libexif-dev
  fonts-dejavu-core
  # Emoji in titles and tags show as drawn glyphs, not empty boxes, so what
  # the counters count is what the user sees.
  fonts-noto-color-emoji
  # Spell checking of titles, descriptions and tags: the library, and the
  # dictionaries of the languages stock contributors mostly write in.
  libhunspell-dev hunspell-en-us hunspell-en-gb hunspell-de-de hunspell-fr
  hunspell-es hunspell-it hunspell-pt-pt hunspell-pt-br hunspell-ru
  # Property tests: random sequences of list operations against a small
  # reference model.
  librapidcheck-dev
  # The journal of unsaved edits is a SQLite database, written through Qt's
  # SQL module and its SQLite driver.
  libqt6sql6-sqlite
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
