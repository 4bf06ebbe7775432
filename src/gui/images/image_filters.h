// The pixel arithmetic of the image words: flips and turns, byte tables
// (negative, solarisation, brightness, gamma), grayscale, both rotations,
// edges, blur, sharpening, sepia and the translucent blend.
//
// Every routine works on Format_RGB32 pictures (each pixel the bytes blue,
// green, red and a fourth byte, kept 0xFF) and returns or changes one; the
// words convert to and from the picture's own depth. Amounts arrive already
// truncated and range-checked by the words.
#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace moruka {

using ByteTable = std::array<uint8_t, 256>;

QImage FlipVertical(const QImage& image);
QImage FlipHorizontal(const QImage& image);
// A quarter turn clockwise: (x, y) lands at (H − 1 − y, x).
QImage TurnRight(const QImage& image);

// Every colour byte through a table (the fourth byte is left alone).
void MapColourBytes(QImage& image, const ByteTable& table);
ByteTable NegativeTable();
ByteTable SolariseTable();
ByteTable BrightnessTable(int amount);  // clamp(b + amount)
ByteTable GammaTable(double amount);    // clamp(round(255 (b / 255)^(amount / 2.2)))

// (30 red + 59 green + 11 blue) / 100, halves to even, in all three bytes.
void Grayscale(QImage& image);

// Rotation by `degrees` about the centre, the picture keeping its size and
// showing the top-left part of the rotated picture; white where nothing
// of the picture lands.
QImage PlaneRotate(const QImage& image, int degrees);
// Rotation by number / 2 degrees in 1/1024 fixed point, each source pixel
// sent to its place; black where no source pixel lands.
QImage Rotate(const QImage& image, int number);

QImage Edges(const QImage& image);
// Box blur in place with radius `radius` (the neighbours above and to the
// left enter already blurred).
void Blur(QImage& image, int64_t radius);
// Sharpening in place with strength 0 to 255.
void Sharpen(QImage& image, int strength);
// Toning toward a colour value (red + green × 256 + blue × 65536).
void Sepia(QImage& image, unsigned colour);

// Blends `source` onto `dest` at (x, y), x and y ≥ 0, all four bytes of each
// pixel: (α source + (256 − α) dest) >> 8; α 0 does nothing, ≥ 256 is 255.
void BlendOnto(QImage& dest, const QImage& source, int x, int y, int alpha);

}  // namespace moruka
