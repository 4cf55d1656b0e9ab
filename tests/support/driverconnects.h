#pragma once

namespace mercanta::test {

// How many connections this process has asked the ODBC driver manager for.
// Counted by standing in for the driver manager's connect call, so the
// program itself keeps no counter for tests.
int driverConnects();

} // namespace mercanta::test
