# Shared by scripts/run, scripts/test and scripts/bench: installing what the
# build needs, building, and a private X display with a Wine prefix.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ONDREL_BUILD_DIR:-$ROOT/build}

PACKAGES=(cmake make g++ googletest g++-mingw-w64-i686 binutils-mingw-w64-i686
          wine wine32:i386 fonts-wine xvfb xdotool imagemagick x11-utils
          clang libclang-rt-14-dev zip nlohmann-json3-dev
          wasi-libc lld libc6-dev-arm64-cross libclang-rt-14-dev-wasm32 binaryen nodejs chromium python3
          ffmpeg mkvtoolnix libavformat-dev libavcodec-dev libavutil-dev pkg-config)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# The command line builds with these alone, FFmpeg's libraries for --source.
CLI_PACKAGES=(cmake make g++ pkg-config libavformat-dev libavcodec-dev libavutil-dev)
# The web page: its module for WASI, and the browser that shows it headless.
WEB_PACKAGES=(cmake make clang lld wasi-libc libclang-rt-14-dev-wasm32 binaryen chromium python3)

# Installs the missing packages (all of PACKAGES, or those named); quick when
# all are there.
ensure_packages() {
    local missing=() p wanted=("$@") installed arch
    arch=$(dpkg --print-architecture)
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    # One query for all: the installed ones by name, with the architecture
    # where dpkg adds it.
    installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' "${wanted[@]}" 2>/dev/null |
                  awk '$1 == "ii" { printf "%s ", $2 }' || true)"
    for p in "${wanted[@]}"; do
        [[ $installed == *" $p "* || $installed == *" $p:$arch "* ]] ||
            missing+=("$p")
    done
    [ ${#missing[@]} = 0 ] && return 0
    echo "Installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ondrel-cli as it ships, which scripts/cli runs: a release build with the
# libm functions it calls linked in, which the sanitizers' build does not do.
build_release_cli() {
    cmake -S "$ROOT" -B "$BUILD/cli" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD/cli" -j"$(nproc)" --target ondrel-cli >/dev/null
}

# build_native / build_win32 [build type [target...]]: every target, or those
# named; build_web [build type].
# The native tree runs under the sanitizers, and tests the Windows tree's
# ondrel-cli.exe under Wine too.
build_native() {
    cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_BUILD_TYPE="${1:-RelWithDebInfo}" \
        -DONDREL_BUILD_TESTS=ON -DONDREL_WERROR=ON \
        -DONDREL_SANITIZE=ON -DONDREL_WIN32_CLI="$BUILD/win32/ondrel-cli.exe" \
        -DONDREL_WASI_CLI="$BUILD/wasm/ondrel-cli" \
        -DONDREL_WEB_SITE="$BUILD/web" >/dev/null
    cmake --build "$BUILD/native" -j"$(nproc)"
}

# npm, which installs the web page's demuxing library as its lock file pins
# it: it comes with some builds of nodejs, else in Debian's package.
ensure_npm() {
    command -v npm >/dev/null || ensure_packages npm
}

# The web page's site in $BUILD/web: the page, its script and stylesheet, the
# module built for WASI, and the demuxing library.
build_web() {
    ensure_npm
    cmake -S "$ROOT" -B "$BUILD/wasm" -DCMAKE_BUILD_TYPE="${1:-MinSizeRel}" -DONDREL_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/wasi.cmake" -DONDREL_WEB_SITE="$BUILD/web" >/dev/null
    cmake --build "$BUILD/wasm" -j"$(nproc)"
}

build_win32() {
    local targets=("${@:2}")
    cmake -S "$ROOT" -B "$BUILD/win32" -DCMAKE_BUILD_TYPE="${1:-RelWithDebInfo}" \
        -DONDREL_BUILD_TESTS=ON -DONDREL_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
    cmake --build "$BUILD/win32" -j"$(nproc)" ${targets[@]+--target "${targets[@]}"}
}

# The programs scripts/bench runs, which no test runs: scripts/test builds
# them too, so that a change cannot leave them unbuildable.
BENCH_WIN32_TARGETS=(ondrel ondrel-cli bench_dialog bare_dialog bench_launch ondrel_traced startup_calls)
BENCH_NATIVE_TARGETS=(ondrel-cli bare_print bench_run)
build_bench_programs() {
    cmake --build "$BUILD/win32" -j"$(nproc)" --target "${BENCH_WIN32_TARGETS[@]}" &&
        cmake --build "$BUILD/native" -j"$(nproc)" --target "${BENCH_NATIVE_TARGETS[@]}"
}

build_fuzz() {
    cmake -S "$ROOT" -B "$BUILD/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DONDREL_FUZZ=ON -DONDREL_WERROR=ON >/dev/null
    cmake --build "$BUILD/fuzz" -j"$(nproc)"
}

# Each source of the core compiles alone for WebAssembly and for 64-bit ARM:
# no assembly, no rounding modes, nothing of one platform.
check_core_portability() {
    local source target
    for source in "$ROOT"/core/*.cpp "$ROOT"/core/*/*.cpp; do
        for target in "--target=wasm32-wasi" \
                      "--target=aarch64-linux-gnu -isystem /usr/aarch64-linux-gnu/include"; do
            # shellcheck disable=SC2086
            clang++ $target -std=c++17 -fno-exceptions -ffp-contract=off -Wall -Wextra -Werror \
                -I"$ROOT" -c "$source" -o /dev/null ||
                { echo "core does not compile with $target: $source" >&2; return 1; }
        done
    done
}

XVFB_PID=
# Starts Xvfb on a free display number and exports DISPLAY.
start_xvfb() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 20))
    while [ ! -s "$fd_file" ]; do
        kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
        [ $SECONDS -lt $deadline ] || { echo "Xvfb gave no display" >&2; return 1; }
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}

# new_wine_prefix <dir> [desktop]: a fresh win32 prefix in the build tree.
# With "desktop", Wine's virtual desktop, which draws captions, closes windows
# without delay and keeps the keyboard focus where the program puts it.
new_wine_prefix() {
    wine_environment "$1"
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    install_wine_fonts
    # A crash ends the program at once, as a failed test, instead of waiting
    # in Wine's debugger until the test times out.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
    if [ "${2:-}" = desktop ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    fi
    wineserver -k
    wineserver -w
    start_wine_server
    prefix_recipe >"$WINEPREFIX/$PREFIX_COMPLETE"
}

wine_environment() {
    export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# use_wine_prefix <dir> [desktop]: the prefix an earlier run completed by
# today's recipe, with its server started, or else a new one: a run need not
# wait for wineboot -i.
PREFIX_COMPLETE=.ondrel-prefix-complete
prefix_recipe() { declare -f new_wine_prefix install_wine_fonts | sha256sum; }
use_wine_prefix() {
    if [ "$(cat "$1/$PREFIX_COMPLETE" 2>/dev/null)" != "$(prefix_recipe)" ]; then
        new_wine_prefix "$@"
        return
    fi
    wine_environment "$1"
    install_wine_fonts
    start_wine_server
}

# Wine does not load the fonts of its own font package from where the package
# puts them; in the prefix's Fonts folder it does. Without them the dialog
# draws in a substitute for Tahoma and the caption buttons lack Marlett.
WINE_FONTS=/usr/share/wine/fonts
install_wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp -n "$WINE_FONTS"/*.ttf "$WINE_FONTS"/*.fon "$fonts"/
}

start_wine_server() {
    # A persistent server keeps Wine's own processes (services, the desktop)
    # alive from here on, so no test starts them and they hold no test output.
    wineserver -p
    wineboot >/dev/null 2>&1
}

stop_wine_and_xvfb() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
    return 0
}
