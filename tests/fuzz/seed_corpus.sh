#!/usr/bin/env bash
# Rebuilds the checked-in corpus (tests/fuzz/corpus/<target>/) from a normal
# build's fixture outputs and the seed maker, keeping small files only:
#   tests/fuzz/seed_corpus.sh [BUILD_DIR]      (default: build)
# Run it after the fixture generators change; commit what it writes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
fx=$build/fixtures
out=$here/corpus
max=8192   # bytes: a seed larger than this is left to the fixtures folder

cmake --build "$build" --target mivet_fuzz_seeds mivet_fixtures >/dev/null
rm -rf "$out"
mkdir -p "$out"

# copy TARGET FILE...: each file that is small enough, under its own name.
copy() {
  local target=$1; shift
  mkdir -p "$out/$target"
  for f in "$@"; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le $max ] && cp "$f" "$out/$target/$(basename "$f")"
  done
  return 0
}
# prefixed TARGET BYTE FILE...: the file behind one selector byte.
prefixed() {
  local target=$1 byte=$2; shift 2
  mkdir -p "$out/$target"
  for f in "$@"; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le $max ] &&
      { printf "\\x$(printf %02x "$byte")"; cat "$f"; } > "$out/$target/$(basename "$f")"
  done
  return 0
}

"$build/tests/mivet_fuzz_seeds" "$out" "$fx"

copy json "$fx/masterdb/user_cards.json"
copy quest_map "$fx"/quest/fuzz/*.bin
copy ini "$fx"/layouts/*.ini "$fx"/resources/ini/*.ini
copy layout "$fx"/layouts/*.ini
copy ssd $(ls -S -r "$fx"/ssd/*.ssd | head -6)
tl=$fx/timelines/assets
prefixed timeline 0 "$tl"/tl_scene.ssa "$tl"/tl_noscale.ssa "$tl"/tl_badtext.ssa
prefixed timeline 1 "$tl"/tl_scene.sst "$tl"/tl_bigentries.sst
prefixed timeline 2 "$tl"/tl_scene.ssm "$tl"/tl_shortvalues.ssm
copy owned_cards "$fx/masterdb/user_cards.json"
copy story_script "$fx"/scripts/resources/script/*.sc
copy plist "$fx/images/spark.plist"
copy fnt "$fx/images/font.fnt"
copy image "$fx"/images/*.png "$fx"/images/*.jpg
# Texts the reply readers see: a player record, URLs and names from pages.
mkdir -p "$out/player_record" "$out/text_helpers"
printf '%s' '{"id":101,"name":"月光","level":12,"exp":340,"min_exp":300,"max_exp":400,"ap":5,"max_ap":20,"stamina":3,"max_stamina":9,"money":1500,"dpoint":7,"fairy_count":30,"max_fairy_count":100,"fellow_count":2,"max_fellow":10,"max_line_cost":45,"skb_gauge":50,"news_count":1,"free_gacha_count":0,"code":"ab12"}' > "$out/player_record/user.json"
printf '%s' 'http://127.0.0.1:8080/shops?battle_continue=1&id=%E6%9C%88%0D%0A+x' > "$out/text_helpers/url.txt"
printf '%s' '月光精靈 ｱｲ\n' > "$out/text_helpers/utf8.txt"
# The resource server's two lists and the saved check record (the lists are
# answered from the world description, so no fixture file holds them).
mkdir -p "$out/resource_check"
stamps='{"version":3,"card":[{"name":"card_1001.png","time":1700000000},{"name":"card_2.png","time":1}],"bg":[{"name":"bg_main.jpg","time":1}],"script":[{"name":"tutorial_01.sc","time":"1"}],"":[{"name":"tutorial/guide.png","time":9}]}'
downloads='{"snd":[{"name":"bgm_title.ogg"},{"name":"se_tap.ogg"}],"voice":[{"name":"voice_1001_01.ogg"}]}'
printf '%s' "$stamps" > "$out/json/timestamp.json"
printf '%s' "$downloads" > "$out/json/download.json"
printf '\x00%s' "$stamps" > "$out/resource_check/timestamp.json"
printf '\x01%s' '{"check":[1800000000.000000,1800000000.000000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4294967295],"version":3.000000}' > "$out/resource_check/record.json"
printf '\x02%s' "$downloads" > "$out/resource_check/download.json"
ls "$out" | while read -r t; do echo "$t: $(ls "$out/$t" | wc -l) files, $(du -sk "$out/$t" | cut -f1) KB"; done
