// Version descriptors (T10) and IEEE company identifiers (OUI).
#pragma once

#include <cstdint>

namespace DatabaseEngine {

// Name of a version descriptor code, nullptr when the table does not list it.
const char* FindVersionDescriptor(uint32_t code);

// Name of the organisation behind a 24-bit IEEE company identifier, nullptr when unknown.
const char* FindCompanyName(uint32_t oui);

} // namespace DatabaseEngine
