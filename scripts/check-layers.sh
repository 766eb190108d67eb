#!/usr/bin/env bash
# Checks that the layers point one way: ToviKit <- Platform <- application, and that one
# composition root wires the application. Prints each offence; fails when there is one.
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
offences "App/Tovi/Common includes a feature or the delegate" \
  "$(grep -rnE '#include\s+"Tovi/(Capture|Editor|History|MenuBar|Pin|QuickAccess|Recording|Scrolling|Settings|Onboarding|Demo)/|#include\s+"Tovi/(AppDelegate|Application)\.h"' App/Tovi/Common)"
offences "Services wired outside the composition root (App/Tovi/Application.cpp)" \
  "$(grep -rnE 'Services::standard|Services standard\(' App Sources | grep -v '^App/Tovi/Application\.cpp:')"
exit $status
