#!/bin/sh
# Draws every picture once and lays them out on contact sheets for a look.
# usage: tools/artgen/preview.sh BUILD_DIR   (svgrender must be built there)
set -e
build=$(cd "$1" && pwd)
art=$(cd "$(dirname "$0")/../../src/image/art" && pwd)
out="$build/preview"
rm -rf "$out" && mkdir -p "$out/png"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
cd "$art"
find . -name '*.svg' | sort | while read -r f; do
    name=$(echo "${f#./}" | tr / _ | sed 's/\.svg$/.png/')
    "$build/tools/svgrender/svgrender" "$f" "$out/png/$name"
done
cd "$out/png"
sheet() { # sheet NAME BACKGROUND TILE GEOMETRY FILES...
    name=$1 bg=$2 tile=$3 geometry=$4; shift 4
    montage -label '%t' -font DejaVu-Sans -pointsize 9 -background "$bg" -geometry "$geometry" \
        -tile "$tile" "$@" "$out/$name.png"
}
sheet nav '#ffffff' 6x +6+6 main_menu_*_*.png
sheet home '#e31e28' 4x +6+6 main_RealTimeConf.png main_OffLineConf.png main_VoiceFast.png main_ConfPlan.png
sheet frame '#e31e28' 6x 90x90+6+6 title_logo.png system_title.png public_btn_wnd_*.png
sheet small '#f4f4f4' 10x 90x90+6+6 main_menu_more_ico.png main_home_ico.png public_btn_backhome_*.png \
    public_button_*.png play_*.png checkbox_*.png radio_*.png array_down.png *-line_*.png \
    public_icon_nodata.png public_btn_chanage_file.png public_ico_green_arrow.png menu_*.png \
    info.png question.png warn.png error.png success.png
sheet wide '#f4f4f4' 4x +6+6 imageswitch_*.png progress_*.png
sheet dark '#1e212a' 8x 90x90+6+6 public_btn_subtitle_*.png msg_logo.png
sheet picker '#ffffff' 9x 64x64+6+6 datetime_*.png
echo "$out"
