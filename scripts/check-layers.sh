#!/usr/bin/env bash
# Checks the layer picture of the sources: each folder of src/ includes the project's headers of
# the folders below it only, so no arrow runs back up and no cycle can form.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [platform]="platform"
  [reporting]="reporting platform"
  [engine]="engine reporting platform"
  [compression]="compression engine reporting platform"
  [automation]="automation engine reporting platform"
  [settings]="settings automation engine reporting platform"
  [connections]="connections settings automation engine reporting platform"
  [program]="program connections settings automation compression engine reporting platform"
  [console]="console program connections settings automation compression engine reporting platform"
  [ui]="ui program connections settings automation compression engine reporting platform"
  [app]="app console program connections settings automation compression engine reporting platform"
  [install]="install"
)
status=0
for folder in src/*/; do
  layer=$(basename "$folder")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "src/$layer/ is no known layer: add it to $0" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    used=$(sed -E 's/.*#\s*include\s*"([a-z_]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$layer]} " != *" $used "* ]]; then
      echo "$file:$line: $layer includes $used: $text" >&2
      status=1
    fi
  done < <(grep -rnE '#\s*include\s*"[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
