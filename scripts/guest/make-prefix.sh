# Runs once in the guest, when its image is built: the 32-bit Wine prefix
# that every test run starts from, made ready as scripts/with-wine.sh makes
# one ready (fonts, code page, no crash dialog), and the Russian locale the
# runs use, since each costs a minute there under a busy machine's load.
# scripts/with-wine.sh then finds both ready (QV_WINEPREFIX and
# QV_LOCALE_DIR, which in-guest.sh sets) and leaves them as they are.
# wineboot's own exit code says little, so the prefix is judged by the
# preparation's stamp, which it writes only once a program ran in the prefix.
# build-image.sh puts scripts/lib.sh and scripts/wine beside this file, in
# /share/scripts.
set -eux
. /share/scripts/lib.sh
qv_wine_env win32 /root/prefix-win32
/usr/lib/wine/wine --version
mapfile -t russian < <(QV_LOCALE_DIR=/root/locale qv_russian_locale /root)
read -r display xvfb < <(qv_start_xvfb)
export DISPLAY=:$display
wineboot -i || echo "wineboot: exit code $?"
qv_prepare_prefix "$WINEPREFIX" "${russian[@]}"
wineserver -w
kill "$xvfb"
test -f "$WINEPREFIX/system.reg"
test -s "$WINEPREFIX/.quorvial-prepared"
