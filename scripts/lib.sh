# Shared by the scripts that build and run the program: sourced, not run.

# Sets arch and winearch: the shipped 32-bit build where this host can run
# 32-bit Wine, else the 64-bit one, which behaves the same.
qv_pick_arch() {
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    arch=i686 winearch=win32
  else
    arch=x86_64 winearch=win64
  fi
}

# The DLLs that Windows itself ships, as an extended regular expression on a
# lower-cased name: the only ones our executables may import.
QV_SYSTEM_DLLS='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|advapi32|msvcrt|ole32|oleaut32|shlwapi|uxtheme|version|psapi|ws2_32|ntdll)\.dll$'

# Configures the Release cross build for $2 (i686|x86_64) in $1/$2.
qv_configure() {
  cmake -S "$root" -B "$1/$2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$2.cmake" >/dev/null
}

# Builds quorvial.exe for $arch into $1/$arch.
qv_build_product() {
  qv_configure "$1" "$arch"
  cmake --build "$1/$arch" --target quorvial -j "$(nproc)"
}

# Starts a virtual X display of its own and exports DISPLAY; its PID goes
# into xvfb_pid for the caller to end.
qv_start_xvfb() {
  local fifo display
  fifo=$(mktemp -u /tmp/quorvial-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$display"
}

# Exports a quiet Wine environment for the prefix $2 of architecture $1
# (win32|win64), without the Mono and Gecko install prompts.
qv_wine_env() {
  export WINEARCH=$1 WINEPREFIX=$2
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Ends the prefix's wineserver and the Xvfb in xvfb_pid, if one was started.
qv_stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}
