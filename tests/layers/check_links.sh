#!/usr/bin/env bash
# Link direction of libmivet's layers: no object of a layer may need a symbol
# that only a layer above it defines. The include trees stop wrong-way
# includes; this stops a function declared in a lower header and defined
# above from being called from below. The one allowed upward reference is
# the navigation unit (SceneRoutes), declared below the kit and defined with
# the screens.
#
#   check_links.sh DIR LAYER...   (lowest first; DIR/LAYER.txt lists the layer's objects)
set -euo pipefail
dir=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

symbols() {  # kind (defined | undefined) and the object list
  local objects=()
  mapfile -t objects < "$2"
  nm -g -P "${objects[@]}" | awk -v kind="$1" '
    NF >= 2 && $1 !~ /:$/ {
      if (kind == "undefined" && $2 == "U") print $1
      if (kind == "defined" && $2 != "U" && $2 != "w" && $2 != "v") print $1
    }' | LC_ALL=C sort -u
}

layers=("$@")
for l in "${layers[@]}"; do
  symbols defined "$dir/$l.txt" > "$tmp/$l.defined"
  symbols undefined "$dir/$l.txt" > "$tmp/$l.undefined"
done

status=0
: > "$tmp/below"
for ((i = 0; i < ${#layers[@]}; ++i)); do
  l=${layers[$i]}
  LC_ALL=C sort -u "$tmp/below" "$tmp/$l.defined" -o "$tmp/below"
  : > "$tmp/above"
  for ((j = i + 1; j < ${#layers[@]}; ++j)); do cat "$tmp/${layers[$j]}.defined" >> "$tmp/above"; done
  LC_ALL=C sort -u "$tmp/above" -o "$tmp/above"
  LC_ALL=C comm -12 "$tmp/$l.undefined" "$tmp/above" | LC_ALL=C comm -23 - "$tmp/below" |
    grep -v '^_ZN11SceneRoutes' > "$tmp/wrong" || true
  if [ -s "$tmp/wrong" ]; then
    echo "layer $l needs symbols defined only above it:"
    c++filt < "$tmp/wrong" | sed 's/^/  /'
    status=1
  fi
done
[ $status -eq 0 ] && echo "every layer links only downward (${layers[*]})"
exit $status
