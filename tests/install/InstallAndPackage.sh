#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, loads the installed VST3 and LV2
# through the host tests, runs the installed renderer, then builds the Debian
# package and checks that it holds the same files and declares a package for
# every shared library the installed binaries name.
#   InstallAndPackage.sh BUILD_DIR HOST_TEST_BINARY
set -euo pipefail
build=$1
hosttests=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"

vst3="$root/usr/lib/vst3/Tarnlight Cindral.vst3"
lv2="$root/usr/lib/lv2/Tarnlight Cindral.lv2"
for file in "$vst3/Contents/x86_64-linux/Tarnlight Cindral.so" "$lv2/libTarnlight Cindral.so" \
  "$lv2/manifest.ttl" "$lv2/dsp.ttl" "$root/usr/bin/cindral-render" "$root/usr/bin/tarnlight-cindral"; do
  [ -f "$file" ] || fail "not installed: ${file#"$root"}"
done
[ -x "$root/usr/bin/cindral-render" ] && [ -x "$root/usr/bin/tarnlight-cindral" ] || fail "programs not executable"

"$root/usr/bin/cindral-render" --list-irs | grep -q "Glass Cathedral" || fail "the installed renderer does not run"

loading="Vst3Module.*:Vst3Host.ReportsItsIdentity:Vst3Host.ExposesTheParametersInHostOrder"
loading+=":Vst3Host.ProcessesFiniteAudioAtSeveralBlockSizes:Lv2*"
CINDRAL_HOST_VST3_BUNDLE="$vst3" CINDRAL_HOST_LV2_FOLDER="$(dirname "$lv2")" "$hosttests" --gtest_filter="$loading"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package") >"$work/cpack.log" ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
echo "Package $(basename "$deb"):"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"

# The package holds exactly the files of the DESTDIR install.
(cd "$root" && find . -type f | sort) >"$work/installed.txt"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/' | sed -E 's/^([^ ]+ +){5}//' | sort >"$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" || fail "the package and the install differ"

depends=$(dpkg-deb --field "$deb" Depends | tr -d ' ')
declared() { [[ ",$depends," == *",$1,"* ]]; }
declared fonts-urw-base35 || fail "fonts-urw-base35 is not declared"

# Each library an installed binary names (ELF NEEDED; what those pull in is
# their own packages' business) comes from a declared package.
while IFS= read -r -d '' binary; do
  loads=$(ldd "$binary" 2>/dev/null) || continue # not a dynamic ELF file
  while read -r name; do
    library=$(awk -v name="$name" '$1 == name && $2 == "=>" { print $3 }' <<<"$loads")
    [ -n "$library" ] || continue # the dynamic loader itself
    owner=$(dpkg -S "$library" 2>/dev/null || dpkg -S "/usr$library" 2>/dev/null || dpkg -S "${library#/usr}" 2>/dev/null) ||
      fail "no Debian package owns $library (needed by ${binary#"$root"})"
    package=${owner%%:*}
    declared "$package" || fail "${binary#"$root"} needs $library from $package, which the package does not declare"
  done < <(readelf -d "$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
done < <(find "$root" -type f -print0)
echo "Install and package: OK"
