#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the source tree, has lintian check it, unpacks it
# into a folder and runs the install test against the unpacked tree. Nothing is installed on this
# machine. Exits 77 (skipped) where Debian's packaging tools are missing.
# Usage: deb_package.sh <source tree> <work folder> <tst_install program>
set -euo pipefail

source_tree=$(cd "$1" && pwd)
work=$2
install_test=$3

for tool in dpkg-buildpackage dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian's devscripts, debhelper and lintian)"
    exit 77
  fi
done

# What the checkout holds, as a checkout would: tracked files and new ones not ignored, none of the
# build folders. The copy stays at the same place from run to run, so that ccache, which sees that
# place in the compiler's options, finds its earlier work.
rm -rf "$work"
copy=$work/corvana
mkdir -p "$copy"
if git -C "$source_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_tree" &&
   git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
     tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  (cd "$source_tree" && tar --exclude-vcs --exclude='./build*' -cf - .) | tar -xf - -C "$copy"
fi

# The tests the package could run have just run in this suite from the same sources, so the package
# builds the program alone unless told otherwise.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-"nocheck parallel=$(nproc)"}
if command -v ccache >/dev/null; then
  # debhelper gives the build a HOME of its own; the cache stays where it is.
  CCACHE_DIR=$(ccache -k cache_dir)
  export CCACHE_DIR
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$copy/CMakeLists.txt")
deb=$work/corvana_${version}_$(dpkg --print-architecture).deb

echo "== dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
if ! (cd "$copy" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  echo "FAIL: the package did not build; the whole log is $work/build.log"
  exit 1
fi
if grep -E ': warning: ' "$work/build.log"; then
  echo "FAIL: the package build gave compiler warnings ($work/build.log)"
  exit 1
fi
if [ ! -f "$deb" ]; then
  ls "$work"
  echo "FAIL: no $deb, named from CMakeLists.txt's version"
  exit 1
fi

echo "== lintian"
lintian --fail-on error,warning --display-info "$work"/corvana_"${version}"_*.changes
echo "== dpkg-deb --info and --contents"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
echo "== the install test against the unpacked package"
CORVANA_INSTALLED_TREE=$unpacked/usr "$install_test"
