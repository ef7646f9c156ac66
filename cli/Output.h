// The three forms a decode is printed in: text, the byte/bit grid, and JSON. The text and JSON
// writers are shared with the viewer.
#pragma once

#include "DecodeOutput.h"

#include <ostream>

namespace DiskLensCli {

// A row per byte, eight bit columns and the byte's value, fields as labelled cells; highlights
// as terminal colours when `color` is set.
void PrintGrid(std::ostream& out, const CommandDecode& decode, bool color);

enum class OutputForm { Text, Grid, Json };

// One of the three forms.
void Print(std::ostream& out, const CommandDecode& decode, OutputForm form, bool color);

} // namespace DiskLensCli
