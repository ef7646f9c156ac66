// Where users send CDBs that DiskLens does not decode yet.
#pragma once

namespace DatabaseEngine {

inline constexpr const char* kSupportContact = "support@disklens.org";

} // namespace DatabaseEngine
