#!/usr/bin/env bash
# Redraws the application icons with ImageMagick: a microphone on a rounded violet square.
# 32x32.rgba is the raw RGBA form of the small icon, which the program embeds as its window icon.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 gradient:'#5b6cff-#8f4dff' \
  \( -size 256x256 xc:black -fill white -draw "roundrectangle 8,8 247,247 56,56" \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -fill white -stroke none -draw "roundrectangle 100,52 155,147 28,28" \
  -fill none -stroke white -strokewidth 14 -draw "stroke-linecap round arc 76,76 180,172 10,170" \
  -draw "stroke-linecap round line 128,180 128,204" png32:128x128@2x.png
convert 128x128@2x.png -resize 128x128 png32:128x128.png
convert 128x128@2x.png -resize 32x32 png32:32x32.png
convert 32x32.png -depth 8 rgba:32x32.rgba
