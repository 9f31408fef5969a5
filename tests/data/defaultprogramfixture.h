#pragma once

#include <QByteArray>

// The 511 bytes of a program holding the built-in defaults, written out by
// hand from the record's table of defaults (not built by the code it tests).
QByteArray handWrittenDefaultProgram();
