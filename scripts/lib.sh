# Shared by the scripts that build and run the program: sourced, not run.

# True where this host can run 32-bit Wine. Some kernels refuse 32-bit ELF
# binaries outright; there only the 64-bit loader works, and it runs 64-bit
# programs only. scripts/wine picks its loader by this too.
qv_wine32_runs() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Prints the architecture to run under Wine here: the shipped 32-bit build
# where this host can run 32-bit Wine, else the 64-bit one, which behaves the
# same.
qv_pick_arch() {
  if qv_wine32_runs; then echo i686; else echo x86_64; fi
}

# Prints the Wine prefix architecture (win32|win64) for the build $1
# (i686|x86_64).
qv_winearch() {
  case $1 in
    i686) echo win32 ;;
    x86_64) echo win64 ;;
    *) echo "qv_winearch: no such build: $1" >&2; return 2 ;;
  esac
}

# The DLLs that Windows itself ships, as an extended regular expression on a
# lower-cased name: the only ones our executables may import.
QV_SYSTEM_DLLS='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|advapi32|msvcrt|ole32|oleaut32|shlwapi|uxtheme|version|psapi|ws2_32|ntdll)\.dll$'

# Prints the DLLs that the executable $1 imports, one a line, as written in it.
qv_dll_imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# The project's own folder, wherever the script that sources this one lies.
qv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Configures the Release cross build for $2 (i686|x86_64) in $1/$2.
qv_configure() {
  cmake -S "$qv_root" -B "$1/$2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qv_root/cmake/mingw-$2.cmake" >/dev/null
}

# Configures the build $1/$2 as qv_configure does, unless it already is: the
# build itself configures again when a CMake file changed. Configuring
# anew would rewrite the files through which ctest lists the tests of each
# test program, and then ctest lists them again by running every program
# under Wine (qv_registered_tests), some 40 s a build.
qv_configure_if_new() {
  local cache=$1/$2/CMakeCache.txt
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" 2>/dev/null &&
    grep -qx "CMAKE_TOOLCHAIN_FILE:UNINITIALIZED=$qv_root/cmake/mingw-$2.cmake" "$cache" ||
    qv_configure "$1" "$2"
}

# Configures the clang build of the fuzz targets in $1.
qv_configure_fuzz() {
  cmake -S "$qv_root" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
}

# Prints the project's version, which the top CMakeLists.txt's project() holds
# and hands to the configured build in $1.
qv_project_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  [ -n "$version" ] || { echo "no project version in $1/CMakeCache.txt" >&2; return 1; }
  echo "$version"
}

# Prints the time that stands for these sources, in seconds since 1970: the
# caller's SOURCE_DATE_EPOCH, else the time of the last commit, else the
# earliest time a zip entry can carry. Whatever stamps the release files
# takes it, so that the same sources give the same bytes.
qv_source_date_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif ! git -C "$qv_root" log -1 --format=%ct 2>/dev/null; then
    echo 315532800  # 1980-01-01 00:00 UTC
  fi
}

# Prints how many compile jobs a build runs: QV_JOBS, else one per processor.
qv_jobs() {
  echo "${QV_JOBS:-$(nproc)}"
}

# Builds quorvial.exe for $2 (i686|x86_64) into $1/$2, with qv_jobs jobs.
qv_build_product() {
  qv_configure "$1" "$2"
  cmake --build "$1/$2" --target quorvial -j "$(qv_jobs)"
}

# Prints the tests that ctest knows of in the Windows build $1 (BUILD/ARCH),
# as its JSON lists them (--show-only=json-v1). Listing them runs each test
# program once where its list of tests is not cached yet (ctest's discovery
# before a test), which needs Wine: in the prefix $2, made if need be and
# left to the caller to remove.
qv_registered_tests() {
  (
    qv_wine_env "$(qv_winearch "$(basename "$1")")" "$2"
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    ctest --test-dir "$1" --show-only=json-v1 </dev/null 2>/dev/null
  )
}

# Prints the counts of the test kit's closing line ("N passed, M failed, K
# skipped", run-tests.exe's last) in the output file $1 as "N M K", or
# nothing when it has none.
qv_kit_counts() {
  tr -d '\r' <"$1" | sed -nE 's/^([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped$/\1 \2 \3/p' |
    tail -n 1
}

# Prints the path of qv-wm-state (scripts/wm-state.cpp), which keeps the
# window state of a display that runs no window manager, so that Wine does
# not wait 2 s for one at every hide of a window. It is built on first use
# into the build folder, or taken from QV_WM_STATE (the emulated guest, which
# has no compiler, gets the host's). Prints nothing, with a warning, where it
# cannot be had: the windows then work as before, only more slowly.
qv_wm_state_helper() {
  local out=${QV_WM_STATE:-${QV_BUILD_DIR:-$qv_root/build}/tools/qv-wm-state}
  local source=$qv_root/scripts/wm-state.cpp
  if command -v c++ >/dev/null 2>&1 && { [ ! -x "$out" ] || [ "$source" -nt "$out" ]; }; then
    mkdir -p "$(dirname "$out")"
    # Both Windows stages start at once: one builds while the other waits.
    (
      flock 9
      if [ ! -x "$out" ] || [ "$source" -nt "$out" ]; then
        c++ -std=c++17 -O2 -Wall -Wextra -Werror -o "$out.new" "$source" -lX11 && mv "$out.new" "$out"
      fi
    ) 9>"$out.lock" >&2
  fi
  if [ -x "$out" ]; then
    echo "$out"
  else
    echo "qv_wm_state_helper: no $out; windows hide with Wine's 2 s wait" >&2
  fi
}

# Starts a virtual X display of its own and prints its number and the PID
# of its server, on one line: the caller exports DISPLAY=:NUMBER and ends the
# server with qv_stop_wine. The display's window states are kept
# (qv_wm_state_helper), by a program that ends with the display.
qv_start_xvfb() {
  local fifo display helper
  helper=$(qv_wm_state_helper)
  fifo=$(mktemp -u /tmp/quorvial-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 </dev/null &
  local pid=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  [ -z "$helper" ] || "$helper" ":$display" >/dev/null 2>&1 </dev/null &
  echo "$display $pid"
}

# Exports a quiet Wine environment for the prefix $2 of architecture $1
# (win32|win64), without the Mono and Gecko install prompts.
qv_wine_env() {
  export WINEARCH=$1 WINEPREFIX=$2
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Prints a settings file as Quorvial reads it, with CR LF line ends: the
# watched program $1, its companion $2 and the check interval $3 in seconds.
# The keys are those of watch/settings.h; the text goes out as given, and the
# caller converts it to the code page it is meant for.
qv_settings() {
  printf '[Process]\r\nProcess1=%s\r\nProcess2=%s\r\nTestInterval=%s\r\n' "$1" "$2" "$3"
}

# A Russian locale (code page 1251, as on the Windows the window was laid out
# for), made in $1/locale (or in QV_LOCALE_DIR: the emulated guest's image
# holds one) without touching the system. Prints the
# environment that gives it to Wine, which reads the locale per process, one
# assignment a line: pass them with env, as a running shell cannot switch to
# a locale it had no LOCPATH for when it started.
qv_russian_locale() {
  local dir=${QV_LOCALE_DIR:-$1/locale}
  mkdir -p "$dir"
  # The test command's stages start at once and share it: one makes it while
  # the other waits, instead of reading it half made.
  (
    flock 9
    [ -d "$dir/ru_RU.UTF-8" ] || localedef -i ru_RU -f UTF-8 "$dir/ru_RU.UTF-8" >&2
  ) 9>"$dir/.lock"
  printf '%s\n' "LOCPATH=$dir" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
}

# Makes the Wine prefix $1 ready for a run, as an operator's Windows is to
# the window, with the environment given after it (the locale of
# qv_russian_locale):
# - it is made by the first start, when it is new;
# - it gets Wine's own fonts: "MS Sans Serif" with its Cyrillic bitmap sizes,
#   Tahoma for captions, Marlett for the caption buttons. Debian's Wine 8
#   looks for them in Z:\usr\share\wine\../fonts (WINEDEBUG=+file shows
#   it), not in /usr/share/wine/fonts where fonts-wine installs them, finds
#   none, and draws everything with a Linux font that is wider than the
#   window was laid out for. Wine also loads every font in the prefix's
#   Fonts folder, so links there mend it. The wineserver of the first start
#   is ended once links were added, so that no process of the prefix (the
#   notification area's among them) keeps the old fonts;
# - a crash ends the process at once, instead of waiting for a click on a
#   dialog until the test's time limit.
# A prefix that this same preparation already made ready, with the same
# environment and the same fonts to link, is left as it is: the emulated
# guest's image holds one, and every Wine start there costs seconds. The
# caller's WINEPREFIX is left as it was.
qv_prepare_prefix() {
  local -x WINEPREFIX=$1
  shift
  local source=/usr/share/wine/fonts target=$WINEPREFIX/drive_c/windows/Fonts font added=0
  local stamp=$WINEPREFIX/.quorvial-prepared made
  made=$({
    declare -f qv_prepare_prefix qv_quiet_wine
    printf '%s\n' "$@"
    ls -A "$source" 2>/dev/null
  } | sha256sum | cut -d' ' -f1)
  [ "$(cat "$stamp" 2>/dev/null)" = "$made" ] && return 0
  rm -f "$stamp"
  qv_quiet_wine "$@" cmd /c exit || true
  if [ -d "$source" ] && [ -d "$target" ]; then
    for font in "$source"/*; do
      [ -e "$target/${font##*/}" ] && continue
      ln -s "$font" "$target/"
      added=1
    done
  fi
  if [ "$added" = 1 ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  qv_quiet_wine "$@" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
    echo "$made" >"$stamp"
  return 0
}

# The number of tests that run side by side, each with a display and a prefix
# of its own: QV_TEST_WORKERS, else QV_WORKERS_PER_CPU (default 2) for each
# processor of this machine. Most Wine tests spend their time waiting for a
# check, a window or a helper, not computing, so a two-core machine carries
# more tests than it has cores.
qv_test_workers() {
  echo "${QV_TEST_WORKERS:-$(($(nproc) * ${QV_WORKERS_PER_CPU:-2}))}"
}

# Inside a test that ctest's resource allocation handed a slot of
# scripts/with-wine.sh (CTEST_RESOURCE_GROUP_0_WINE, "id:N,slots:1"), exports
# that slot's DISPLAY and WINEPREFIX, so that the test sees only its own
# windows, tray icons and processes. The slot is taken once: whatever the
# test starts through scripts/wine keeps the prefix the test chose. Outside
# such a run, the caller's environment stays as it is.
qv_take_wine_slot() {
  local group=${CTEST_RESOURCE_GROUP_0_WINE:-} id
  [ -n "$group" ] && [ -n "${QV_WINE_SLOTS:-}" ] || return 0
  id=${group#id:}
  id=${id%%,*}
  [ -f "$QV_WINE_SLOTS/$id/env" ] ||
    { echo "qv_take_wine_slot: no Wine slot $id in $QV_WINE_SLOTS" >&2; return 1; }
  . "$QV_WINE_SLOTS/$id/env"
  unset CTEST_RESOURCE_GROUP_0_WINE
}

# Runs a Windows program through scripts/wine with the environment
# assignments that come before it, its output discarded.
qv_quiet_wine() {
  local assignments=()
  while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
    assignments+=("$1")
    shift
  done
  env "${assignments[@]}" "$qv_root/scripts/wine" "$@" </dev/null >/dev/null 2>&1
}

# Ends the prefix's wineserver and the Xvfb whose PID is $1, if one is given.
qv_stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${1:-}" ] && kill "$1" >/dev/null 2>&1 || true
}
