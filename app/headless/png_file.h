#pragma once
// A PNG of 8-bit RGB rows, for the frames of a film written as pictures: zlib's deflate at its
// fastest level, each row filtered by its left neighbour's difference (the field's long black
// runs and repeated colours then deflate well).
#include <cstdint>
#include <string>
#include <vector>

// The file's bytes for a width x height picture of rgb (3 bytes a pixel, rows top to bottom).
std::string EncodePng(const std::vector<uint8_t>& rgb, int width, int height);
