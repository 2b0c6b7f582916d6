#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and renders the demo phrase
# through the default preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_BUILD_DIR:-$root/build}"

bash "$root/tools/build.sh"

artefacts="$build/TarnlightCindral_artefacts/Release"
if [ -x "$build/tools/cindral-render" ]; then
  "$build/tools/cindral-render" --demo "$build/cindral-demo.wav" --quiet
  echo "Demo render:      $build/cindral-demo.wav"
fi
echo "VST3 bundle:      $artefacts/VST3/Tarnlight Cindral.vst3"
echo "LV2 bundle:       $artefacts/LV2/Tarnlight Cindral.lv2"
echo "Standalone app:   $artefacts/Standalone/Tarnlight Cindral"
