// Pictures out as PNG: 8-bit RGBA, straight alpha, no text chunks or times,
// so the same picture always gives the same bytes.
//
//   std::vector<uint8_t> bytes;
//   if (kite::encodePng(surface, &bytes)) ...
//   kite::writePng("screen.png", surface);   // whole file or nothing
//
// Any thread (touches nothing shared).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kite {

struct Surface;

// Straight RGBA rows from the top, w x h.
bool encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* out);
bool encodePng(const Surface& surface, std::vector<uint8_t>* out);
// Written beside the path first, then renamed over it: a reader never sees
// half a file. False (and nothing left behind) when it cannot.
bool writePng(const std::string& path, const Surface& surface);
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace kite
