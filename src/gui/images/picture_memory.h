// Where the pictures the runtime keeps get their memory.
//
// Every picture a word makes or keeps (decoded files, filter results, blank
// pictures, drawing surfaces) is allocated or adopted here, so that:
// - a picture that cannot be allocated is an error ("メモリが足りません"),
//   never a null picture that a routine then writes into;
// - no picture is past kMaxImagePixels (the decoders' cap), drawing surfaces
//   included;
// - all live pictures together stay within the run's budget (2 GiB, or
//   MORUKA_PICTURE_BUDGET bytes, with an optional K, M or G suffix), so many
//   small files that decode to huge pictures cannot exhaust the machine.
// The budget counts the bytes of the pictures made here until their last
// copy is gone.
#pragma once
#include <QImage>
#include <QSize>
#include <cstdint>

namespace moruka {

// A new picture of the size and a format without a palette (contents not
// set). Throws
// std::bad_alloc, which the word reports as "メモリが足りません", when the size is
// past the cap, the budget would be exceeded or the memory is not there.
QImage NewPicture(QSize size, QImage::Format format);
// The same without throwing: a null picture when it cannot be had.
QImage TryNewPicture(QSize size, QImage::Format format);
// A picture Qt made (a conversion, a copy, a mirror), counted against the
// budget and owned by nobody else, so routines may write into it. A null
// picture, or one that cannot be made unshared, throws std::bad_alloc.
QImage KeptPicture(QImage made);

// The size of a drawing surface for a wanted size: the same when it fits the
// cap, else cut to fit (each side at least 1).
QSize CappedSurface(QSize wanted);

// The budget in bytes and the bytes of the live pictures counted in it.
uint64_t PictureBudget();
uint64_t PictureBytesInUse();

}  // namespace moruka
