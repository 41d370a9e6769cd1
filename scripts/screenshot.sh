#!/usr/bin/env bash
# Takes the README's pictures of Quorvial as it runs under Wine on a virtual
# display, launched with sample settings: the notification-area icon with its
# tool tip, and the window, brought back from there by a real double click.
#   scripts/screenshot.sh [WINDOW.png [TRAY.png]]
#   (default: docs/window.png and docs/tray.png)
#
# What makes the window look as an operator on Windows sees it:
# - The title bar. The virtual display has no window manager, and Wine leaves
#   the frame of a managed window to the window manager, so it would have
#   none. With "Managed" off for quorvial.exe, Wine draws the frame, the
#   caption and its buttons itself, as Windows does.
# - The font and the locale. The window was laid out for "MS Sans Serif" 8 pt
#   on a Russian Windows: each label as wide as its caption comes out in that
#   font's Cyrillic bitmap size. Wine has that font, but picks its Cyrillic
#   sizes only under code page 1251, so Wine runs with a Russian locale, and
#   only when it finds its own fonts (see qv_prepare_prefix in lib.sh). With any
#   other font the captions come out wider than designed and the interval
#   label runs under the spin edit beside it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}

# Lists the visible X windows, sorted.
visible_windows() { xdotool search --onlyvisible --name "" 2>/dev/null | sort || true; }

# "X Y WIDTH HEIGHT" of an X window.
box_of() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Cuts the boxes given as "X Y WIDTH HEIGHT" out of the screen picture $1 and
# lays them on a desktop-coloured ground, with a margin, into $2.
compose() {
  local screen=$1 out=$2 margin=8 x0=100000 y0=100000 x1=0 y1=0 x y w h box
  local -a parts=()
  shift 2
  for box in "$@"; do
    read -r x y w h <<<"$box"
    x0=$((x < x0 ? x : x0)) y0=$((y < y0 ? y : y0))
    x1=$((x + w > x1 ? x + w : x1)) y1=$((y + h > y1 ? y + h : y1))
  done
  x0=$((x0 - margin)) y0=$((y0 - margin)) x1=$((x1 + margin)) y1=$((y1 + margin))
  for box in "$@"; do
    read -r x y w h <<<"$box"
    parts+=("(" "$screen" -crop "${w}x${h}+${x}+${y}" +repage ")"
      -geometry "+$((x - x0))+$((y - y0))" -composite)
  done
  mkdir -p "$(dirname "$out")"
  convert -size "$((x1 - x0))x$((y1 - y0))" "xc:#3a6ea5" "${parts[@]}" "$out"
}

# Runs inside the Wine prefix and virtual display of with-wine.sh, which give
# it the fonts and the locale.
take_pictures() {
  local work=$1 window_out=$2 tray_out=$3
  "$root/scripts/wine" reg add 'HKCU\Software\Wine\AppDefaults\quorvial.exe\X11 Driver' \
    /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1
  "$root/scripts/wine" "$work/quorvial.exe" </dev/null >/dev/null 2>&1 &
  local tray="" tip="" window="" before X Y WIDTH HEIGHT tip_x tip_y tip_width tip_height width

  # The icon with its tool tip: the pointer rests on the icon until a new
  # window, the tip, shows.
  for _ in $(seq 200); do
    tray=$(xdotool search --onlyvisible --name "Wine System Tray" 2>/dev/null | head -n 1 || true)
    [ -n "$tray" ] && break
    sleep 0.1
  done
  [ -n "$tray" ] || { echo "no notification area showed up" >&2; exit 1; }
  sleep 3  # the launch has hidden the window by now
  before=$(visible_windows)
  read -r X Y WIDTH HEIGHT <<<"$(box_of "$tray")"
  xdotool mousemove $((X + WIDTH - 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool mousemove $((X + HEIGHT / 2)) $((Y + HEIGHT / 2))
  for _ in $(seq 50); do
    tip=$(comm -13 <(echo "$before") <(visible_windows) | head -n 1)
    [ -n "$tip" ] && break
    sleep 0.1
  done
  [ -n "$tip" ] || { echo "the icon showed no tool tip" >&2; exit 1; }
  sleep 0.5
  import -window root "$work/screen.png"
  # The notification area that Wine draws is wider than its one icon
  # needs: the picture keeps the part of it above the tip.
  read -r tip_x tip_y tip_width tip_height <<<"$(box_of "$tip")"
  width=$((tip_x + tip_width - X))
  compose "$work/screen.png" "$tray_out" "$X $Y $((width < WIDTH ? width : WIDTH)) $HEIGHT" \
    "$tip_x $tip_y $tip_width $tip_height"

  sh "$root/tests/e2e/click_tray_icon.sh"
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Тестирование" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not come back" >&2; exit 1; }
  # The pointer leaves the icon, so that its tip is gone from the picture.
  xdotool mousemove 0 0
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  mkdir -p "$(dirname "$window_out")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$window_out"
}

if [ "${1:-}" = --in-wine ]; then
  shift
  take_pictures "$@"
  exit
fi

window_out=$(realpath -m "${1:-$root/docs/window.png}")
tray_out=$(realpath -m "${2:-$root/docs/tray.png}")

"$root/scripts/setup.sh"
arch=$(qv_pick_arch)
qv_build_product "$build" "$arch"

work=$(mktemp -d /tmp/quorvial-shot.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/$arch/bin/quorvial.exe" "$work/"
qv_settings 'C:\Kiosk\KioskShell.exe' 'C:\Kiosk\CardReader.exe' 30 >"$work/quorvial.ini"

"$root/scripts/with-wine.sh" "$(qv_winearch "$arch")" "$0" --in-wine "$work" "$window_out" "$tray_out"
echo "Saved $window_out and $tray_out"
