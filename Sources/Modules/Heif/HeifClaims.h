#pragma once

#include <QByteArrayView>

namespace tovi::HeifClaims {

// What a HEIF file makes libheif allocate, read from its boxes before anything is decoded:
// a file of a kilobyte may claim gigabytes in places its stated size does not show.

// Whether the boxes that say what the items are and where they lie read as the standard
// has them: one "meta" box with its primary item, item list and locations, at most one
// data box, location fields of the standard sizes, every item inside the file, no
// overlay, every derived image made of coded images alone. Readers differ on anything
// else, and libheif may then allocate by fields read differently, or assert; libheif's
// overlays overrun its buffers.
bool readable(QByteArrayView file);

// The output pixels of every grid of tiles in the file (the primary image's, its alpha's,
// any other): libheif allocates a grid's canvas by its descriptor, which may differ from
// the size the file states elsewhere; summed.
quint64 canvasPixels(QByteArrayView file);

// The pixels of the coded pictures the HEVC decoder makes for every HEVC item of the file
// (tiles, alpha, thumbnails), each at the size its sequence parameter set claims, in the
// item's configuration or in its data, and as often as derived images are made of it;
// summed.
quint64 codedPixels(QByteArrayView file);

}  // namespace tovi::HeifClaims
