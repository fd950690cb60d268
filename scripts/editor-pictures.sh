#!/usr/bin/env bash
# Draws a fixed set of editor states with lusk-eq-snapshot into a folder, or compares two such
# folders pixel for pixel. Run it before and after reworking the editor: a change that should
# not be visible must give the same pixels.
#   scripts/editor-pictures.sh draw SNAPSHOT_BINARY OUT_DIR
#   scripts/editor-pictures.sh compare BEFORE_DIR AFTER_DIR
set -euo pipefail

case "${1:-}" in
  draw)
    snapshot=$2 out=$3
    presets=$(cd "$(dirname "$0")/../resources/presets" && pwd)
    mkdir -p "$out"
    # Each line: a picture's name, then the snapshot tool's options for it.
    while read -r name options; do
      # shellcheck disable=SC2086 # the options are split on purpose
      options=${options//\$presets/$presets}
      "$snapshot" $options "$out/$name.png" >/dev/null
    done <<'STATES'
default
preset-scale1         --preset $presets/02_Vocal_Male_Lead.wrenpreset
preset-scale2         --preset $presets/02_Vocal_Male_Lead.wrenpreset --scale 2
overlay               --preset $presets/02_Vocal_Male_Lead.wrenpreset --overlay
list                  --preset $presets/04_Kick_Punch_Click.wrenpreset --list
strip                 --preset $presets/04_Kick_Punch_Click.wrenpreset --strip
strip-scale2          --preset $presets/04_Kick_Punch_Click.wrenpreset --strip --scale 2
menu                  --preset $presets/02_Vocal_Male_Lead.wrenpreset --menu 60
menu-edge             --menu 0
tutorial-0            --tutorial-step 0
tutorial-3            --tutorial-step 3
tutorial-5            --tutorial-step 5
tutorial-8            --tutorial-step 8
help                  --help-mode
quick-start           --quick-start
save-card             --preset $presets/02_Vocal_Male_Lead.wrenpreset --save-overlay
bands-set             --set band40=-6 --set bandType40=4 --set band90=9 --set bandSlope90=1 --set bandQ90=12
small                 --size 1000x600
STATES
    ;;
  compare)
    before=$2 after=$3 differ=0
    for picture in "$before"/*.png; do
      name=$(basename "$picture")
      pixels=$(compare -metric AE "$picture" "$after/$name" null: 2>&1 || true)
      if [ "$pixels" != "0" ]; then echo "$name: $pixels pixels differ"; differ=1; fi
    done
    [ "$differ" = 0 ] && echo "all $(ls "$before"/*.png | wc -l) pictures are the same"
    exit "$differ"
    ;;
  *)
    sed -n '2,7p' "$0"; exit 2 ;;
esac
