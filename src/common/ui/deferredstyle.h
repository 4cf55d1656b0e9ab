#pragma once

namespace mercanta {

// Wraps the application's style so that the overflow arrows every toolbar
// and menu bar asks for when it is made are read only when first drawn.
// Reading those pictures makes Qt load every picture-format plug-in, which
// the start-up does not otherwise need before the main window shows. The
// pictures themselves are the style's own. Calling it again does nothing.
void deferStyleIcons();

} // namespace mercanta
