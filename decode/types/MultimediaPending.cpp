// Decoders of the multimedia commands whose CDBs and data are laid out elsewhere; until then they
// add no fields, so the command is named but shows nothing.
#include "types/MultimediaCommands.h"

namespace DatabaseEngine {

void DecodeReadDiscStructure(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeSendDiscStructure(CLSDatabase&, CLSFieldWndArray&, int) {}

} // namespace DatabaseEngine
