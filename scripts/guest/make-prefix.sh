# Runs once in the guest, when its image is built: the 32-bit Wine prefix
# that every test run starts from, since making one there takes minutes.
# What each run adds to it (fonts, code page, no crash dialog) is
# scripts/with-wine.sh's, as on the host. wineboot's own exit code says
# little, so the prefix is judged by a program run in it. qv_wine_env comes
# from scripts/lib.sh, put before this file by build-image.sh.
set -eux
qv_wine_env win32 /root/prefix-win32
/usr/lib/wine/wine --version
Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:7
wineboot -i || echo "wineboot: exit code $?"
wine cmd /c exit 0
wineserver -w
kill "$xvfb"
test -f "$WINEPREFIX/system.reg"
