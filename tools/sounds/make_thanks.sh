#!/usr/bin/env bash
# Speaks the customers' thank-yous with espeak-ng at build time: one WAV per variant in
# OUT_DIR (kept there for listening), packed as 8-bit mu-law by PACK_SPEECH (tools/sounds/
# pack_speech.cpp), and spoken_thanks.cpp holding the packed bytes, which the game decodes
# and fits to the clip's length when it starts; also egg-boutique-voices.bin, the same
# recordings in one file (content/audio/spoken_thanks.h, ReadSpokenPack), which the web
# build fetches after its first frame instead.
# Usage: make_thanks.sh ESPEAK_NG OUT_DIR PACK_SPEECH
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 ESPEAK_NG OUT_DIR PACK_SPEECH" >&2
  exit 2
fi
espeak=$1
out=$2
pack=$3
mkdir -p "$out"

# voice|words per minute|pitch (0-99)|words. Spoken slowly and high: the game reads them
# a third faster (content/audio/sound_bank.cpp), which lifts pitch and formants into small
# cute voices and fits each in the clip's 0.8 s.
variants=(
  "en-us+f3|115|70|Thank you!"
  "en-us+f4|120|85|Thanks!"
  "en-gb+f2|130|78|Thanks a lot!"
)

source_file="$out/spoken_thanks.cpp"
tmp="$source_file.tmp"
pack_file="$out/egg-boutique-voices.bin"
printf 'egg-voices 1\n' >"$pack_file.tmp"
{
  echo "// Made by tools/sounds/make_thanks.sh with espeak-ng at build time; not edited by hand."
  echo "#include \"content/audio/spoken_thanks.h\""
  echo ""
  echo "namespace egg::content {"
  echo "namespace {"
  i=0
  table=()  # the SpokenThanks() entries, written after the byte arrays they name
  for variant in "${variants[@]}"; do
    IFS='|' read -r voice speed pitch words <<<"$variant"
    i=$((i + 1))
    wav="$out/thank$i.wav"
    "$espeak" -v "$voice" -s "$speed" -p "$pitch" -w "$wav" "$words"
    if [[ ! -s $wav ]]; then
      echo "make_thanks.sh: espeak-ng wrote nothing for \"$words\"" >&2
      exit 1
    fi
    packed="$out/thank$i.mulaw.wav"
    "$pack" "$wav" "$packed"
    printf '%d %s\n' "$(stat -c %s "$packed")" "$words" >>"$pack_file.tmp"
    cat "$packed" >>"$pack_file.tmp"
    echo "const unsigned char kThank$i[] = {"
    od -An -v -tu1 "$packed" | sed -e 's/^ *//' -e 's/ \+/,/g' -e 's/$/,/'
    echo "};"
    table+=("      {\"$words\", kThank$i, sizeof kThank$i},")
  done
  echo "}  // namespace"
  echo ""
  echo "std::vector<SpokenRecording> SpokenThanks() {"
  echo "  return {"
  printf '%s\n' "${table[@]}"
  echo "  };"
  echo "}"
  echo ""
  echo "}  // namespace egg::content"
} >"$tmp"
mv "$pack_file.tmp" "$pack_file"
mv "$tmp" "$source_file"
