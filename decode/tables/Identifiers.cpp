#include "tables/Identifiers.h"

#include "tables/IdentifierTables.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// First record whose key equals `key` in a table sorted by key; nullptr when there is none.
// lower_bound gives the first of a run of equal keys, which is the registry's first listing.
template <typename Entry, typename Key>
const Entry* FindFirst(std::span<const Entry> table, Key Entry::*member, uint32_t key) {
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [member](const Entry& entry, uint32_t k) { return entry.*member < k; });
    return it != table.end() && (*it).*member == key ? &*it : nullptr;
}

} // namespace

const char* FindVersionDescriptor(uint32_t code) {
    const VersionDescriptorEntry* entry =
        FindFirst(VersionDescriptorTable(), &VersionDescriptorEntry::code, code);
    return entry != nullptr ? entry->name : nullptr;
}

const char* FindCompanyName(uint32_t oui) {
    const CompanyIdEntry* entry = FindFirst(CompanyIdTable(), &CompanyIdEntry::oui, oui);
    return entry != nullptr ? CompanyIdName(*entry) : nullptr;
}

} // namespace DatabaseEngine
