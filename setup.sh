#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds Corvana, then starts it (run) or runs
# the whole test suite (test). Usage: ./setup.sh run | ./setup.sh test
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
build_dir=${BUILD_DIR:-build}

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
          libfontconfig-dev fonts-ipafont-gothic qt6-translations-l10n libhunspell-dev hunspell-en-us hunspell-en-gb
          libmythes-dev edict mythes-en-us libmecab-dev mecab-ipadic-utf8 zlib1g-dev dict-freedict-eng-jpn wordnet-base)
# The proportional font of the PDF for sending.
packages+=(fonts-liberation2)
if [ "$mode" = test ]; then
  packages+=(python3 xvfb xauth poppler-utils cups cups-client cups-bsd printer-driver-cups-pdf desktop-file-utils appstream
            openbox xdotool x11-utils dbus at-spi2-core python3-pyatspi libxcb1-dev
            devscripts debhelper lintian)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # Another program that holds the package manager (an update running in the background) is
  # waited for, up to ten minutes, instead of failing at once.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# The program alone for run; the tests and the benchmarks as well for test, where a compiler
# warning fails the build.
everything=OFF
[ "$mode" = test ] && everything=ON
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBUILD_TESTING=$everything -DCORVANA_BENCHMARKS=$everything -DCMAKE_COMPILE_WARNING_AS_ERROR=$everything
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
  run)
    exec "$build_dir/bin/corvana"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    # The print service test starts a CUPS scheduler of its own (tests/setup_cups.sh) and stops it
    # again; it skips itself, saying why, where that scheduler cannot run.
    ctest --test-dir "$build_dir" --output-on-failure
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
