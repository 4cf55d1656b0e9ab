#pragma once

#include "explorer/rtfreader.h"

#include <QString>

class QTextDocument;

namespace mercanta {

// Turns RTF (the subset RtfReader knows) into the content of a text
// document: one block per paragraph, each run in its own character format.
class RtfDocument
{
public:
    static void fill(QTextDocument *document, const QString &rtf);
    static void fill(QTextDocument *document, const RtfText &text);
};

} // namespace mercanta
