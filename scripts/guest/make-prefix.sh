# Runs once in the guest, when its image is built: the 32-bit Wine prefix
# that every test run starts from, since making one there takes a minute or
# more. The crash dialog is off, or a crashing test would wait for a click
# until its time limit.
set -eux
export WINEARCH=win32 WINEPREFIX=/root/prefix-win32
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine --version
wineboot -i
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
wineserver -w
test -f "$WINEPREFIX/system.reg"
