#pragma once

#include <QString>

namespace mercanta::rtf {

// A value as RTF text that reads back exactly as given: backslash and braces
// escaped, every character outside printable ASCII as \uN? (the '?' is the
// fallback that readers without Unicode show), tabs and line breaks as
// \tab and \line. Other control characters are left out.
QString escaped(const QString &value);

} // namespace mercanta::rtf
