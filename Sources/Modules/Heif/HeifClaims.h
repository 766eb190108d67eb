#pragma once

#include <QByteArrayView>

#include <optional>
#include <utility>

namespace tovi::HeifClaims {

// What a HEIF file makes libheif allocate, read from its boxes before anything is decoded:
// a file of a kilobyte may claim gigabytes in places its stated size does not show.

// The output size the primary image claims when it is a grid of tiles (libheif allocates a
// grid by its descriptor); nothing when the primary image is no grid or the boxes do not
// read.
std::optional<std::pair<quint64, quint64>> gridSize(QByteArrayView file);

// The pixels of the coded pictures the HEVC decoder allocates for every HEVC item of the
// file (tiles, alpha, thumbnails), each at the size its sequence parameter set claims, in
// the item's configuration or in its data; the largest one and their sum.
struct CodedPixels {
  quint64 largest = 0;
  quint64 total = 0;
};
CodedPixels codedPixels(QByteArrayView file);

}  // namespace tovi::HeifClaims
