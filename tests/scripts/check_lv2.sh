#!/usr/bin/env bash
# The built LV2 bundle is found by lilv under its URI, with the product's name, author and, in
# its manifest (what hosts read to list plug-ins), its version.
set -euo pipefail
bundle_dir=$1
uri=$2
export LV2_PATH=$(dirname "$bundle_dir")
echo "LV2_PATH=$LV2_PATH"
lv2ls | grep -Fx "$uri"
info=$(lv2info "$uri")
echo "$info" | grep -F "Name:              LUSK EQ Rovedi"
echo "$info" | grep -E "Author Email: +mailto:plugins@lusk.example"
echo "$info" | grep -F "Author Homepage:   https://lusk.example"
manifest=$(find "$bundle_dir" -name manifest.ttl | head -n 1)
grep -Pzo '<\Q'"$uri"'\E>\n\ta lv2:Plugin ;\n\tlv2:minorVersion [0-9]+ ;\n\tlv2:microVersion [0-9]+ ;' "$manifest" >/dev/null ||
  { echo "no version for $uri in $manifest" >&2; exit 1; }
echo "LV2 bundle OK: $uri"
