#pragma once

#include "transactions/trxline.h"

#include <QList>
#include <QString>

namespace mercanta {

// "Line 2 (product 100)": how messages name a line (index from 0).
QString lineTitle(int index, int code);

// Why the lines cannot be stored as they are, naming the first line at
// fault; empty when they can. The grid never lets such values in, but files
// written by other tools may hold them: a negative quantity would post
// stock the wrong way, a discount beyond 0 to 100 % a negative or growing
// amount.
QString lineValuesProblem(const QList<TrxLine> &lines);

} // namespace mercanta
