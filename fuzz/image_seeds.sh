#!/usr/bin/env bash
# Seeds for fuzz_image: small BMP files at several depths and headers (RLE8,
# bit fields, core header) and icons with a BMP and a PNG entry, made by
# ImageMagick when it is installed (nothing otherwise).
set -eu
out=$1
command -v convert >/dev/null || exit 0
mkdir -p "$out"
src="$out/seed-pattern.png"
convert -size 9x7 gradient:red-blue -fill green -draw "point 4,3" "$src"
convert "$src" -alpha off -type Palette -colors 12 -compress RLE BMP3:"$out/seed-rle8.bmp"
convert "$src" -alpha off -colors 16 -compress None BMP3:"$out/seed-4.bmp"
convert "$src" -alpha off -monochrome BMP2:"$out/seed-core1.bmp"
convert "$src" -alpha off -define bmp:subtype=RGB565 BMP:"$out/seed-565.bmp"
convert "$src" -type TrueColorAlpha BMP:"$out/seed-32.bmp"
convert "$src" -define icon:auto-resize=16 "$out/seed-16.ico"
convert -size 256x256 xc:red -fill blue -draw "rectangle 10,10 20,20" "$out/seed-png.ico"
rm -f "$src"
