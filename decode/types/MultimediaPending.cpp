// Decoders of the multimedia commands whose CDBs and data are laid out elsewhere; until then they
// add no fields, so the command is named but shows nothing.
#include "types/MultimediaCommands.h"

namespace DatabaseEngine {

void DecodeGetConfiguration(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeReadTocPmaAtip(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeGetEventStatus(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeReadDiscInformation(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeReadTrackInformation(CLSDatabase&, CLSFieldWndArray&, int) {}
void DecodeGetPerformance(CLSDatabase&, CLSFieldWndArray&, int) {}

} // namespace DatabaseEngine
