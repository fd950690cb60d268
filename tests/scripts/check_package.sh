#!/usr/bin/env bash
# The Debian package made from a build: what it holds, a real install into a scratch root with
# dpkg, the installed renderer running, and a removal that leaves nothing behind.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$(ls "$scratch"/out/lusk-eq-rovedi_*_amd64.deb)
contents=$(dpkg-deb --contents "$deb")

expected=(
  "./usr/bin/lusk-eq-rovedi"
  "./usr/bin/lusk-eq-render"
  "./usr/bin/lusk-eq-snapshot"
  "./usr/lib/vst3/LUSK EQ Rovedi.vst3/Contents/x86_64-linux/LUSK EQ Rovedi.so"
  "./usr/lib/lv2/LUSK EQ Rovedi.lv2/manifest.ttl"
  "./usr/lib/lv2/LUSK EQ Rovedi.lv2/dsp.ttl"
  "./usr/share/lusk-eq-rovedi/presets/02_Vocal_Male_Lead.wrenpreset"
  "./usr/share/applications/lusk-eq-rovedi.desktop"
  "./usr/share/doc/lusk-eq-rovedi/copyright"
)
for path in "${expected[@]}"; do
  grep -qF " $path" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
if grep -vE ' \./(usr(/|$))?' <<<"$contents" | grep -q .; then
  echo "the package puts files outside /usr:" >&2
  grep -vE ' \./(usr(/|$))?' <<<"$contents" >&2
  exit 1
fi

root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null "$@"; }

dpkg_root --force-depends -i "$deb" >/dev/null
"$root/usr/bin/lusk-eq-render" --help >/dev/null
lv2=$(find "$root/usr/lib/lv2" -name '*.so')
[ -n "$lv2" ] && ! ldd "$lv2" | grep -q "not found" || { echo "the installed LV2 misses libraries" >&2; exit 1; }

dpkg_root -r lusk-eq-rovedi >/dev/null
left=$(find "$root/usr" -type f 2>/dev/null || true)
if [ -n "$left" ]; then
  echo "left behind after removal:" >&2
  echo "$left" >&2
  exit 1
fi
echo "package $(basename "$deb"): $(wc -l <<<"$contents") entries, installed and removed cleanly"
