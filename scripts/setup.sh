#!/usr/bin/env bash
# Installs every system package Pictavo needs to build, run and test, and the
# handwriting font. Idempotent: when everything is present it prints nothing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache git
  # Qt 6
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-image-formats-plugins
  qcoro-qt6-dev libgl-dev
  # X11
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-keysyms1-dev
  libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-composite0-dev libxcb-xinput-dev
  libxcb-xkb-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-damage0-dev libxkbcommon-dev
  # media and data
  libsqlite3-dev libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev
  libavutil-dev libswresample-dev libtesseract-dev tesseract-ocr tesseract-ocr-eng libzxing-dev
  libphonenumber-dev libheif-dev libcairo2-dev libdeflate-dev libplist-dev libpulse-dev
  # the readers' fuzzers (libFuzzer comes with clang's runtime)
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils openbox trayer xterm
  xcompmgr xdotool xclip ffmpeg poppler-utils pulseaudio pulseaudio-utils imagemagick python3 dbus-daemon pngcheck
  # the install test validates the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # fonts and font fetch
  fonts-inter fonts-dejavu-core fontconfig
)

# One query for the whole list: a query per package takes seconds on a busy machine.
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: missing packages (run as root): ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || { echo "setup: apt-get update failed" >&2; exit 1; }
  if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/pictavo-apt.log 2>&1; then
    tail -n 30 /tmp/pictavo-apt.log >&2
    echo "setup: apt-get could not install: ${missing[*]}" >&2
    exit 1
  fi
fi

# Handwriting font (OFL), from the npm registry, into the application's resources.
# A fixed release, so that every machine lays text out with the same glyphs.
caveat_version=0.4.2
here=$(cd "$(dirname "$0")/.." && pwd)
fontdir="$here/Resources/Fonts"
# npm file name -> installed name (the face's PostScript name), and the font's licence.
declare -A fontfiles=(
  [Caveat_400Regular.ttf]=Caveat-Regular.ttf
  [Caveat_600SemiBold.ttf]=Caveat-SemiBold.ttf
  [Caveat_700Bold.ttf]=Caveat-Bold.ttf
  [LICENSE_FONT]=Caveat-OFL.txt
)
missing_fonts=0
for name in "${fontfiles[@]}"; do
  [[ -f "$fontdir/$name" ]] || missing_fonts=1
done
if ((missing_fonts)); then
  # npm comes with Node.js; Debian's own npm package conflicts with a newer Node.js.
  if ! command -v npm >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null || { echo "setup: apt-get update failed" >&2; exit 1; }
    apt-get install -y -qq --no-install-recommends npm >/tmp/pictavo-apt.log 2>&1 ||
      { tail -n 30 /tmp/pictavo-apt.log >&2; echo "setup: apt-get could not install npm" >&2; exit 1; }
  fi
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  if ! (cd "$tmp" && npm pack --silent "@expo-google-fonts/caveat@$caveat_version" >/dev/null 2>&1); then
    echo "setup: could not fetch the handwriting font from the npm registry" >&2
    exit 1
  fi
  tar -xzf "$tmp"/*.tgz -C "$tmp"
  mkdir -p "$fontdir"
  for source in "${!fontfiles[@]}"; do
    f=$(find "$tmp/package" -name "$source" -type f | head -n 1)
    if [[ -z "$f" ]]; then
      echo "setup: the handwriting font package has no $source" >&2
      exit 1
    fi
    cp "$f" "$fontdir/${fontfiles[$source]}.part"
    mv "$fontdir/${fontfiles[$source]}.part" "$fontdir/${fontfiles[$source]}"
  done
fi
