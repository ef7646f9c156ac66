#include "tables/Identifiers.h"

namespace DatabaseEngine {

const char* FindVersionDescriptor(uint32_t /*code*/) {
    return nullptr;
}

const char* FindCompanyName(uint32_t /*oui*/) {
    return nullptr;
}

} // namespace DatabaseEngine
