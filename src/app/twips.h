#pragma once

namespace mercanta {

// Layout sizes are kept in twips; 15 twips are one pixel at 96 dots per inch.
constexpr int twipsToPixels(int twips)
{
    return (twips >= 0 ? twips + 7 : twips - 7) / 15;
}

} // namespace mercanta
