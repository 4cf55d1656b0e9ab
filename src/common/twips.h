#pragma once

namespace mercanta {

// Layout sizes are kept in twips; 15 twips are one pixel at 96 dots per inch.
constexpr double TwipsPerPixel = 15.0;

// Rounded to the nearest pixel, halves away from zero.
constexpr int twipsToPixels(double twips)
{
    const double pixels = twips / TwipsPerPixel;
    return int(pixels >= 0 ? pixels + 0.5 : pixels - 0.5);
}

// Unrounded, for distances a layout takes in fractions (tab stops).
constexpr double twipsToPixelDistance(double twips)
{
    return twips / TwipsPerPixel;
}

constexpr double pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace mercanta
