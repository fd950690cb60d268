#!/usr/bin/env bash
# The built LV2 bundle is found by lilv under its URI, with the product's name and author.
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
echo "LV2 bundle OK: $uri"
