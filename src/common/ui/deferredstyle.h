#pragma once

namespace mercanta {

// Wraps the application's style so that the overflow arrows every toolbar
// and menu bar asks for when it is made are read only when first drawn, and
// then, for Qt's own styles, straight from Qt's PNG pictures. Reading them the
// usual way makes Qt load every picture-format plug-in, which neither the
// start-up nor the main window's first paint otherwise needs. The pictures
// are the style's own. Calling it again does nothing.
void deferStyleIcons();

} // namespace mercanta
