// The card faces and the back as SVG text. A face is drawn in an 84 × 129 box
// over the card's white body: corner indices, pips for the six, ten and ace,
// and for the court cards a frame whose inside stays transparent so the court
// figure of the sprite sheet shows through. Suit signs are paths, so a face
// does not depend on the fonts of the machine; only the index letters are text.
#include "card_svg.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace assetgen {

namespace {

// Each sign in a unit box (0..1 both ways), y down.
const char* suitPath(char suit) {
  switch (suit) {
    case 'd':
      return "M0.5,0 L0.92,0.5 L0.5,1 L0.08,0.5 Z";
    case 'h':
      return "M0.5,0.98 C0.14,0.66 0,0.48 0,0.3 C0,0.12 0.14,0.01 0.28,0.01 C0.39,0.01 0.47,0.08 0.5,0.18 "
             "C0.53,0.08 0.61,0.01 0.72,0.01 C0.86,0.01 1,0.12 1,0.3 C1,0.48 0.86,0.66 0.5,0.98 Z";
    case 's':
      return "M0.5,0 C0.88,0.33 1,0.48 1,0.62 C1,0.79 0.87,0.88 0.73,0.88 C0.64,0.88 0.57,0.84 0.53,0.77 "
             "C0.54,0.88 0.59,0.95 0.68,1 L0.32,1 C0.41,0.95 0.46,0.88 0.47,0.77 C0.43,0.84 0.36,0.88 0.27,0.88 "
             "C0.13,0.88 0,0.79 0,0.62 C0,0.48 0.12,0.33 0.5,0 Z";
    default:  // clubs: three leaves and a stem
      return "M0.5,0.02 A0.21,0.21 0 1 1 0.4999,0.02 Z "
             "M0.26,0.36 A0.21,0.21 0 1 1 0.2599,0.36 Z "
             "M0.74,0.36 A0.21,0.21 0 1 1 0.7399,0.36 Z "
             "M0.5,0.4 C0.52,0.72 0.58,0.9 0.7,1 L0.3,1 C0.42,0.9 0.48,0.72 0.5,0.4 Z";
  }
}

bool isRed(char suit) { return suit == 'd' || suit == 'h'; }

std::string format(const char* pattern, double a, double b, double c) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
  return buffer;
}

// A sign of the given size centred at (cx, cy); upside down when flipped.
std::string pip(char suit, double cx, double cy, double size, bool flipped = false) {
  std::string transform = format("translate(%.2f,%.2f) scale(%.2f)", cx - size / 2, cy - size / 2, size);
  if (flipped) transform += " rotate(180 0.5 0.5)";
  return "<path transform=\"" + transform + "\" d=\"" + suitPath(suit) + "\"/>\n";
}

// The rank letter and a small sign in the top-left corner, and the same
// turned half a circle about the centre of the face.
std::string corners(const std::string& letter, char suit) {
  const bool wide = letter == "10";
  const double fontSize = wide ? 11.5 : 14.0;
  std::string one;
  one += "<text x=\"7\" y=\"14.5\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" "
         "font-size=\"" +
         format("%.1f", fontSize, 0, 0) + "\"" + (wide ? " letter-spacing=\"-1\"" : "") + ">" + letter + "</text>\n";
  one += pip(suit, 7, 22.5, 9.5);
  return "<g>\n" + one + "</g>\n<g transform=\"rotate(180 42 64.5)\">\n" + one + "</g>\n";
}

std::string rankLetter(int number, bool english) {
  switch (number) {
    case 6:
      return "6";
    case 10:
      return "10";
    case 11:
      return english ? "J" : "\xD0\x92";  // В
    case 12:
      return english ? "Q" : "\xD0\x94";  // Д
    case 13:
      return english ? "K" : "\xD0\x9A";  // К
    default:
      return english ? "A" : "\xD0\xA2";  // Т
  }
}

std::string pips(int number, char suit) {
  std::string out;
  if (number == 14) {
    out += pip(suit, 42, 64.5, 40);
    return out;
  }
  const double left = 29, right = 55;
  if (number == 6) {
    for (double y : {30.0, 64.5, 99.0}) {
      out += pip(suit, left, y, 17, y > 64.5);
      out += pip(suit, right, y, 17, y > 64.5);
    }
    return out;
  }
  // Ten: four rows of two and two in the middle column.
  const double rows[] = {24, 51, 78, 105};
  for (double y : rows) {
    out += pip(suit, left, y, 15, y > 64.5);
    out += pip(suit, right, y, 15, y > 64.5);
  }
  out += pip(suit, 42, 37.5, 15);
  out += pip(suit, 42, 91.5, 15, true);
  return out;
}

}  // namespace

std::string faceSvg(int number, char suit, bool english) {
  const char* ink = isRed(suit) ? "#C2222B" : "#1B1D17";
  std::string body;
  body += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"84\" height=\"129\" viewBox=\"0 0 84 129\">\n";
  body += std::string("<g fill=\"") + ink + "\">\n";
  body += corners(rankLetter(number, english), suit);
  const bool court = number >= 11 && number <= 13;
  if (court) {
    // The frame of the picture; its inside is left open for the figure.
    body += std::string("</g>\n<rect x=\"14\" y=\"3\" width=\"56\" height=\"123\" rx=\"3\" fill=\"none\" stroke=\"") +
            ink + "\" stroke-width=\"0.8\" stroke-opacity=\"0.55\"/>\n";
    body += "<line x1=\"14\" y1=\"64.5\" x2=\"70\" y2=\"64.5\" stroke=\"#8A6A3A\" stroke-width=\"0.6\" "
            "stroke-opacity=\"0.6\"/>\n";
    body += std::string("<g fill=\"") + ink + "\">\n";
    body += pip(suit, 20, 10, 7);
    body += pip(suit, 64, 119, 7, true);
  } else {
    body += pips(number, suit);
  }
  body += "</g>\n</svg>\n";
  return body;
}

namespace {

// Cuts the segment to the back's inner field (x 7..83, y 7..128); false when
// nothing of it lies inside (Liang-Barsky).
bool clipToField(double& x0, double& y0, double& x1, double& y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - 7, 83 - x0, y0 - 7, 128 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 >= t1) return false;
  x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
  return true;
}

}  // namespace

std::string backSvg() {
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" height=\"135\" viewBox=\"0 0 90 135\">\n";
  out += "<defs>\n<radialGradient id=\"glow\" cx=\"0.5\" cy=\"0.5\" r=\"0.6\">"
         "<stop offset=\"0\" stop-color=\"#8E2A24\"/><stop offset=\"1\" stop-color=\"#5A1613\"/></radialGradient>\n";
  out += "</defs>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"90\" height=\"135\" rx=\"7.5\" fill=\"#F4EFE0\"/>\n";
  out += "<rect x=\"6\" y=\"6\" width=\"78\" height=\"123\" rx=\"4\" fill=\"url(#glow)\"/>\n";
  // A diagonal lattice, cut to the inner field by hand (the SVG profile Qt
  // renders has no clip paths).
  out += "<g stroke=\"#D8B36A\" stroke-width=\"0.6\" stroke-opacity=\"0.55\" fill=\"none\">\n";
  for (int k = -20; k <= 33; ++k) {
    for (int dir : {1, -1}) {
      double x0 = k * 7.0 + (dir < 0 ? 4 : 0), y0 = 0, x1 = x0 + dir * 135.0, y1 = 135;
      if (clipToField(x0, y0, x1, y1)) {
        char line[128];
        std::snprintf(line, sizeof line, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x0, y0, x1, y1);
        out += line;
      }
    }
  }
  out += "</g>\n";
  out += "<rect x=\"9\" y=\"9\" width=\"72\" height=\"117\" rx=\"3\" fill=\"none\" stroke=\"#E8CF94\" "
         "stroke-width=\"1\"/>\n";
  // The medallion: a ring with the four signs around a star.
  out += "<ellipse cx=\"45\" cy=\"67.5\" rx=\"20\" ry=\"24\" fill=\"#5A1613\" stroke=\"#E8CF94\" stroke-width=\"1.4\"/>\n";
  out += "<ellipse cx=\"45\" cy=\"67.5\" rx=\"15.5\" ry=\"19.5\" fill=\"none\" stroke=\"#D8B36A\" "
         "stroke-width=\"0.6\"/>\n";
  out += "<g fill=\"#E8CF94\">\n";
  out += pip('s', 45, 55, 7);
  out += pip('h', 45, 80, 7, true);
  out += pip('c', 34.5, 67.5, 7);
  out += pip('d', 55.5, 67.5, 7);
  out += "<path d=\"M45,61 L47,66 L52,67.5 L47,69 L45,74 L43,69 L38,67.5 L43,66 Z\"/>\n";
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace assetgen
