#!/usr/bin/env bash
# Checks that the layers point one way: ToviKit <- Platform <- application, and that one
# composition root wires the application and alone (with the settings window) holds the
# whole settings, while its features include one another without a circle. Prints each
# offence; fails when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

offences() {
  local what="$1" found="$2"
  if [[ -n "$found" ]]; then
    echo "$what:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
}

offences "App/Platform includes the application" \
  "$(grep -rnE '#include\s+"Tovi/' App/Platform)"
offences "Sources includes the platform or X11 headers" \
  "$(grep -rnE '#include\s+[<"](X11/|xcb/|Platform/|Tovi/)' Sources)"
offences "Services wired outside the composition root (App/Tovi/Application.cpp)" \
  "$(grep -rnE 'Services::standard|Services standard\(' App Sources | grep -v '^App/Tovi/Application\.cpp:')"
offences "A process-wide instance reached outside the composition root (App/Tovi/Application.cpp)" \
  "$(grep -rnE '\bshared\(\)' App Sources | grep -v '^App/Tovi/Application\.cpp:')"
# The whole settings object belongs to the composition root, which hands each feature the
# settings it uses, and to the settings window, which shows them all.
offences "Preferences named outside the composition root, App/Tovi/Settings and the class itself" \
  "$(grep -rnw 'Preferences' App Sources |
    grep -vE '^App/Tovi/([^/]+\.(h|cpp)|Settings/.*|Common/Preferences\.(h|cpp)):[0-9]+:')"

# The features are the folders under App/Tovi; the files beside them are the composition
# root, which no feature includes. Three folders are the base the features build on, each on
# the ones before it alone: Icons (the drawn icons and glyphs) includes no feature, Common
# (what every feature shares) includes Icons, Widgets (the widget kit the windows share)
# includes Icons and Common. Capture builds on the base alone (the features that take
# captures further build on it, never the other way); the other features may include one
# another as long as no circle forms, so a feature including one that already includes it
# (directly or through others) fails.
features=$(find App/Tovi -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
# The #include lines in feature `$1` of the features named by the pattern `$2`.
includes() { grep -rnE "#include\s+\"Tovi/($2)/" "App/Tovi/$1"; }
others() { echo "$features" | grep -vxE "$1" | paste -sd'|'; }

offences "A feature includes the composition root (a file at the top of App/Tovi)" \
  "$(grep -rnE '#include\s+"Tovi/[^/"]+"' App/Tovi/*/)"
base=""
for folder in Icons Common Widgets; do
  offences "App/Tovi/$folder includes a feature other than the base below it (${base:-none})" \
    "$(includes "$folder" "$(others "$folder${base:+|$base}")")"
  base+="${base:+|}$folder"
done
offences "App/Tovi/Capture includes a feature other than the base ($base)" \
  "$(includes Capture "$(others "Capture|$base")")"

# "from to" for every feature that includes another.
edges=$(for from in $features; do
  includes "$from" "$(others "$from")" | sed -E "s|.*\"Tovi/([A-Za-z]+)/.*|$from \1|" | sort -u
done)
# Whether feature $1 includes feature $2, directly or through others.
reaches() {
  local seen=" $1 " frontier=" $1 " next from to
  while [[ -n "${frontier// /}" ]]; do
    next=" "
    while read -r from to; do
      [[ "$frontier" == *" $from "* ]] || continue
      [[ "$to" == "$2" ]] && return 0
      [[ "$seen" == *" $to "* ]] || { seen+="$to "; next+="$to "; }
    done <<<"$edges"
    frontier="$next"
  done
  return 1
}
offences "Features include one another in a circle" \
  "$(while read -r from to; do
    if [[ -n "$from" ]] && reaches "$to" "$from"; then
      echo "$from -> $to ($(includes "$from" "$to" | head -1 | cut -d: -f1,2))"
    fi
  done <<<"$edges")"
exit $status
