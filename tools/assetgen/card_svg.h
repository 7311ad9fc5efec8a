// SVG text of the card faces and the back (see card_svg.cpp).
#pragma once

#include <string>

namespace assetgen {

// The face of a card with the rank number (6, 10, 11..14) and suit letter
// (d, h, s, c); english picks the J/Q/K/A indices over the Russian ones.
std::string faceSvg(int number, char suit, bool english);
std::string backSvg();

}  // namespace assetgen
