#!/usr/bin/env bash
# Draws the program's icon, a locomotive seen from the side on a stretch of track, and writes
# compattatore.ico with the sizes Windows uses (16 to 256 pixels). Run it again after a change
# and commit the .ico beside it: the build takes the file, not ImageMagick.
# Usage: packaging/windows/icona.sh [OUTPUT.ico]   (needs ImageMagick's convert)
set -euo pipefail
uscita=${1:-$(dirname "$0")/compattatore.ico}
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT

# The picture at 256 x 256: a blue round tile; on it a red locomotive (cab with a window,
# long hood, buffer beam, three wheels) standing on a rail with sleepers.
convert -size 256x256 xc:none \
    -fill '#1f4e8c' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill '#c8d6ea' -draw 'rectangle 24,196 232,206' \
    -fill '#7a5230' -draw 'rectangle 36,206 52,222 rectangle 84,206 100,222 rectangle 132,206 148,222 rectangle 180,206 196,222' \
    -fill '#d7262e' -draw 'roundrectangle 40,72 112,168 10,10' \
    -fill '#d7262e' -draw 'roundrectangle 100,104 218,168 12,12' \
    -fill '#f4f1e8' -draw 'roundrectangle 54,86 98,120 6,6' \
    -fill '#f2c230' -draw 'rectangle 100,134 218,144' \
    -fill '#2b2b2b' -draw 'rectangle 32,158 226,172' \
    -fill '#2b2b2b' -draw 'circle 70,182 70,164 circle 130,182 130,164 circle 190,182 190,164' \
    -fill '#9a9a9a' -draw 'circle 70,182 70,174 circle 130,182 130,174 circle 190,182 190,174' \
    -fill '#f2c230' -draw 'circle 212,118 212,110' \
    -strip "$lavoro/256.png"
immagini=()
for lato in 16 24 32 48 64 256; do
    convert "$lavoro/256.png" -filter Lanczos -resize "${lato}x${lato}" -strip "PNG32:$lavoro/$lato.png"
    immagini+=("$lavoro/$lato.png")
done
convert "${immagini[@]}" "$uscita"
echo "$uscita"
