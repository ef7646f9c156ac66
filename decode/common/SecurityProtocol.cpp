#include "common/SecurityProtocol.h"

#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr int32_t kMinimumCdbLength = 10;
constexpr uint8_t kProtocolInformation = 0x00;
constexpr uint8_t kTapeDataEncryption = 0x20;
constexpr uint8_t kTransientStorage = 0xEE;

constexpr ValueName kSecurityProtocolNames[] = {
    {0x00, "Security Protocol Information"},
    {0x01, "Defined by the TCG"},
    {0x02, "Defined by the TCG"},
    {0x03, "Defined by the TCG"},
    {0x04, "Defined by the TCG"},
    {0x05, "Defined by the TCG"},
    {0x06, "Optical Security Subsystem Class"},
    {0x07, "CbCS"},
    {0x20, "Tape Data Encryption"},
    {0x21, "Data Encryption Configuration"},
    {0x40, "SA Creation Capabilities"},
    {0x41, "IKEv2-SCSI"},
    {0xEA, "NVM Express"},
    {0xEB, "SCSA"},
    {0xEC, "JEDEC Universal Flash Storage"},
    {0xED, "SD Card TrustedFlash Security"},
    {0xEE, "Authentication in Host Attachments of Transient Storage Devices"},
    {0xEF, "ATA Device Server Password Security"},
    kValueNameEnd,
};
constexpr uint8_t kFirstVendorProtocol = 0xF0;

// A value's name in parentheses after its hex text, when it has one.
void AppendName(CLSFieldWnd* field, const char* name) {
    if (field != nullptr && name != nullptr && !field->m_strValue.empty())
        field->m_strValue += StringPrintf(" (%s)", name);
}

const char* SecurityProtocolName(uint32_t protocol) {
    if (const char* name = FindValueName(kSecurityProtocolNames, static_cast<int32_t>(protocol)))
        return name;
    return protocol >= kFirstVendorProtocol && protocol <= 0xFF ? "Vendor Specific" : nullptr;
}

// ---- CDBs ----

constexpr FieldTableEntry kSecurityProtocolInCdb[] = {
    {1, 7, 1, 0, "Security Protocol", Hex, nullptr},
    {2, 7, 3, 0, "Security Protocol Specific", Hex, nullptr},
    {4, 7, 4, 7, "INC_512", Binary, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSecurityProtocolOutCdb[] = {
    {1, 7, 1, 0, "Security Protocol", Hex, nullptr},
    {2, 7, 3, 0, "Security Protocol Specific", Hex, nullptr},
    {4, 7, 4, 7, "INC_512", Binary, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
// IEEE 1667 puts the silo and the function of the silo where other protocols carry their SPS.
constexpr FieldTableEntry kTransientStorageInCdb[] = {
    {1, 7, 1, 0, "Security Protocol", Hex, nullptr},
    {2, 7, 2, 0, "Silo Index", Hex, nullptr},
    {3, 7, 3, 0, "Function ID", Hex, nullptr},
    {4, 7, 4, 7, "INC_512", Binary, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kTransientStorageOutCdb[] = {
    {1, 7, 1, 0, "Security Protocol", Hex, nullptr},
    {2, 7, 2, 0, "Silo Index", Hex, nullptr},
    {3, 7, 3, 0, "Function ID", Hex, nullptr},
    {4, 7, 4, 7, "INC_512", Binary, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Protocol 00h: security protocol information ----

constexpr FieldTableEntry kSupportedProtocolListHeader[] = {
    {0, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kCertificateHeader[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeSupportedProtocolList(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kSupportedProtocolListHeader, 1);
    const int32_t n = context.m_nDataLength;
    if (n < 9)
        return;
    const int64_t end = ClippedEnd(context, 8 + static_cast<int64_t>(context.ReadAt(1, 6, 2)));
    int32_t highlight = Shade1;
    for (int64_t p = 8; p < end; ++p, highlight = NextShade(highlight)) {
        CLSFieldWnd* field =
            AddClippedRange(fields, context, "Supported Security Protocol", Hex, p, p, end, highlight);
        AppendName(field, SecurityProtocolName(context.ByteAt(1, p)));
    }
}

void DecodeCertificateData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kCertificateHeader, 1);
    const int64_t length = context.ReadAt(1, 2, 2);
    if (context.m_nDataLength >= 5 && length != 0)
        AddClippedRange(fields, context, "Certificate", Hex, 4, length + 3, context.m_nDataLength, Shade1);
}

// ---- Protocol 20h: tape data encryption ----

constexpr FieldTableEntry kTapePageHeader[] = {
    {0, 7, 1, 0, "Page Code", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

int64_t TapePageEnd(const CLSDatabase& context) {
    return 4 + static_cast<int64_t>(context.ReadAt(1, 2, 2));
}

constexpr ValueName kKeyFormatNames[] = {
    {0, "KEY field contains key to encrypt or decrypt data"},
    {1, "KEY field contains vendor-specific key reference"},
    {2, "KEY field contains key wrapped by device server public key"},
    {3, "KEY field contains key encrypted using ESP-SCSI"},
    kValueNameEnd,
};
constexpr ValueName kScopeNames[] = {{0, "Public"}, {1, "Local"}, {2, "All I_T Nexus"}, kValueNameEnd};
constexpr ValueName kEncryptionModeNames[] = {{0, "Disable"}, {1, "External"}, {2, "Encrypt"}, kValueNameEnd};
constexpr ValueName kDecryptionModeNames[] = {
    {0, "Disable"}, {1, "Raw"}, {2, "Decrypt"}, {3, "Mixed"}, kValueNameEnd};
constexpr ValueName kCapabilityNames[] = {
    {0, "No capability"},    {1, "Software capable"},
    {2, "Hardware capable"}, {3, "Capable with external control"},
    kValueNameEnd,
};
constexpr ValueName kPublicKeyTypeNames[] = {{0x00, "RSA 2048"}, {0x10, "ECC 521"}, kValueNameEnd};

// Set Data Encryption page; byte 10 is the KAD format that SSC-4 added.
constexpr FieldTableEntry kSetDataEncryption[] = {
    {4, 7, 4, 5, "Scope", Enumerated, kScopeNames},
    {4, 4, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Lock", Binary, nullptr},
    {5, 7, 5, 6, "CEEM", Binary, nullptr},
    {5, 5, 5, 4, "RDMC", Binary, nullptr},
    {5, 3, 5, 3, "SDK", Binary, nullptr},
    {5, 2, 5, 2, "CKOD", Binary, nullptr},
    {5, 1, 5, 1, "CKORP", Binary, nullptr},
    {5, 0, 5, 0, "CKORL", Binary, nullptr},
    {6, 7, 6, 0, "Encryption Mode", Enumerated, kEncryptionModeNames},
    {7, 7, 7, 0, "Decryption Mode", Enumerated, kDecryptionModeNames},
    {8, 7, 8, 0, "Algorithm Index", Hex, nullptr},
    {9, 7, 9, 0, "Key Format", Enumerated, kKeyFormatNames},
    {10, 7, 10, 0, "KAD Format", Hex, nullptr},
    {11, 7, 17, 0, "Reserved", Hex, nullptr},
    {18, 7, 19, 0, "Key Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDataEncryptionCapabilities[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 2, "EXTDECC", Binary, nullptr},
    {4, 1, 4, 0, "CFG_P", Binary, nullptr},
    {5, 7, 19, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Byte 5 bit 3 (KADF_C), byte 12 bits 7-4 (DKAD_C, EEMC_C) and bytes 14-15 (MSDK_COUNT) are the
// SSC-4 additions to the algorithm descriptor.
constexpr FieldTableEntry kAlgorithmDescriptor[] = {
    {0, 7, 0, 0, "Algorithm Index", Hex, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Descriptor Length", HexDecimal, nullptr},
    {4, 7, 4, 7, "AVFMV", Binary, nullptr},
    {4, 6, 4, 6, "SDK_C", Binary, nullptr},
    {4, 5, 4, 5, "MAC_C", Binary, nullptr},
    {4, 4, 4, 4, "DED_C", Binary, nullptr},
    {4, 3, 4, 2, "DECRYPT_C", Enumerated, kCapabilityNames},
    {4, 1, 4, 0, "ENCRYPT_C", Enumerated, kCapabilityNames},
    {5, 7, 5, 6, "AVFCLP", Binary, nullptr},
    {5, 5, 5, 4, "NONCE_C", Hex, nullptr},
    {5, 3, 5, 3, "KADF_C", Binary, nullptr},
    {5, 2, 5, 2, "VCELB_C", Binary, nullptr},
    {5, 1, 5, 1, "UKADF", Binary, nullptr},
    {5, 0, 5, 0, "AKADF", Binary, nullptr},
    {6, 7, 7, 0, "Maximum Unauthenticated Key-Associated Data Bytes", HexDecimal, nullptr},
    {8, 7, 9, 0, "Maximum Authenticated Key-Associated Data Bytes", HexDecimal, nullptr},
    {10, 7, 11, 0, "Key Size", HexDecimal, nullptr},
    {12, 7, 12, 6, "DKAD_C", Binary, nullptr},
    {12, 5, 12, 4, "EEMC_C", Binary, nullptr},
    {12, 3, 12, 1, "RDMC_C", Hex, nullptr},
    {12, 0, 12, 0, "EAREM", Binary, nullptr},
    {13, 7, 13, 0, "Reserved", Hex, nullptr},
    {14, 7, 15, 0, "MSDK_COUNT", HexDecimal, nullptr},
    {16, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 23, 0, "Security Algorithm Code", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kAlgorithmDescriptorLength = 24;
constexpr int32_t kAlgorithmCodeOffset = 20;

constexpr FieldTableEntry kDataEncryptionManagementCapabilities[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "LOCK_C", Binary, nullptr},
    {5, 7, 5, 3, "Reserved", Hex, nullptr},
    {5, 2, 5, 2, "CKOD_C", Binary, nullptr},
    {5, 1, 5, 1, "CKORP_C", Binary, nullptr},
    {5, 0, 5, 0, "CKORL_C", Binary, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 3, "Reserved", Hex, nullptr},
    {7, 2, 7, 2, "AITN_C", Binary, nullptr},
    {7, 1, 7, 1, "LOCAL_C", Binary, nullptr},
    {7, 0, 7, 0, "PUBLIC_C", Binary, nullptr},
    {8, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDataEncryptionStatus[] = {
    {4, 7, 4, 5, "I_T Nexus Scope", Hex, nullptr},
    {4, 4, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 0, "Logical Block Encryption Scope", Hex, nullptr},
    {5, 7, 5, 0, "Encryption Mode", Hex, nullptr},
    {6, 7, 6, 0, "Decryption Mode", Hex, nullptr},
    {7, 7, 7, 0, "Algorithm Index", Hex, nullptr},
    {8, 7, 11, 0, "Key Instance Counter", Hex, nullptr},
    {12, 7, 12, 7, "Reserved", Binary, nullptr},
    {12, 6, 12, 4, "Parameters Control", Binary, nullptr},
    {12, 3, 12, 3, "VCELB", Binary, nullptr},
    {12, 2, 12, 1, "CEEMS", Binary, nullptr},
    {12, 0, 12, 0, "RDMD", Binary, nullptr},
    {13, 7, 13, 0, "Encryption Parameters KAD Format", Hex, nullptr},
    {14, 7, 15, 0, "ASDK_Count", Hex, nullptr},
    {16, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 23, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNextBlockEncryptionStatus[] = {
    {4, 7, 11, 0, "Logical Object Number", Hex, nullptr},
    {12, 7, 12, 4, "Compression Status", Hex, nullptr},
    {12, 3, 12, 0, "Encryption Status", Hex, nullptr},
    {13, 7, 13, 0, "Algorithm Index", Hex, nullptr},
    {14, 7, 14, 2, "Reserved", Hex, nullptr},
    {14, 1, 14, 1, "EMES", Binary, nullptr},
    {14, 0, 14, 0, "RDMDS", Binary, nullptr},
    {15, 7, 15, 0, "Next Block KAD Format", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPublicKeyPage[] = {
    {4, 7, 7, 0, "Public Key Type", Enumerated, kPublicKeyTypeNames},
    {8, 7, 11, 0, "Public Key Format", Hex, nullptr},
    {12, 7, 13, 0, "Public Key Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kKeyDescriptorTypeNames[] = {
    {0, "U-KAD - Unauthenticated key-associated data"},
    {1, "A-KAD - Authenticated key-associated data"},
    {2, "Nonce value"},
    {3, "M-KAD - Metadata key-associated data"},
    kValueNameEnd,
};
constexpr ValueName kAuthenticatedNames[] = {
    {1, "Key Descriptor not covered by authentication"},
    {2, "Not attempted"},
    {3, "Key Descriptor Authenticated"},
    {4, "Key Descriptor Authentication Failed"},
    kValueNameEnd,
};
constexpr FieldTableEntry kKeyDescriptorHeader[] = {
    {0, 7, 0, 0, "Key Descriptor Type", Enumerated, kKeyDescriptorTypeNames},
    {1, 7, 1, 3, "Reserved", Hex, nullptr},
    {1, 2, 1, 0, "Authenticated", Enumerated, kAuthenticatedNames},
    {2, 7, 3, 0, "Key Descriptor Length", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kMetadataKad[] = {
    {0, 7, 31, 0, "U-KAD", Hex, nullptr},
    {32, 7, 47, 0, "Key Signature", Hex, nullptr},
    {48, 7, 51, 0, "ECR Flags", Hex, nullptr},
    {52, 7, 63, 0, "A-KAD", Hex, nullptr},
    kFieldTableEnd,
};
constexpr uint8_t kMetadataKadType = 3;
constexpr uint32_t kMetadataKadLength = 64;

struct AlgorithmCode {
    uint32_t code;
    const char* name;
};
constexpr AlgorithmCode kAlgorithmCodes[] = {
    {0x0001000C, "CBC-AES-256-HMAC-SHA-1"},
    {0x00010010, "CCM-128-AES-256"},
    {0x00010014, "GCM-128-AES-256"},
    {0x00010016, "XTS-AES-256-HMAC-SHA-512"},
    {0x8001000B, "ENCR_NULL"},
    {0x8001000C, "AES-CBC"},
    {0x80010010, "AES-CCM with a 16 byte MAC"},
    {0x80010014, "AES-GCM with a 16 byte MAC"},
    {0x80030002, "AUTH_HMAC_SHA1_96"},
    {0x8003000C, "AUTH_HMAC_SHA2_256_128"},
    {0x8003000E, "AUTH_HMAC_SHA2_512_256"},
    {0xF0030000, "AUTH_COMBINED"},
    {0x8004000E, "2048-bit MODP group (finite field D-H)"},
    {0x8004000F, "3072-bit MODP group (finite field D-H)"},
    {0x80040010, "4096-bit MODP group (finite field D-H)"},
    {0x80040013, "256-bit random ECP group"},
    {0x80040015, "521-bit random ECP group"},
    {0x00F90000, "SA_AUTH_NONE"},
    {0x00F90001, "RSA Digital Signature with SHA-1"},
    {0x00F90002, "Shared Key Message Integrity Code"},
    {0x00F90009, "ECDSA with SHA-256 on the P-256 curve"},
    {0x00F9000B, "ECDSA with SHA-512 on the P-521 curve"},
};
// The private-use ranges of the IKEv2 transform types and of the SA authentication methods.
struct AlgorithmCodeRange {
    uint32_t first;
    uint32_t last;
};
constexpr AlgorithmCodeRange kVendorAlgorithmRanges[] = {
    {0x80010400, 0x8001FFFF}, {0x80020400, 0x8002FFFF}, {0x80030400, 0x8003FFFF},
    {0x80040400, 0x8004FFFF}, {0x00F900C9, 0x00F900FF},
};
constexpr uint32_t kHighestRestrictedAlgorithmCode = 0xFFFF;

constexpr const char* kUnrecognizedValueWarning =
    "WARNING:  The returned value is not recognized.  This could be caused by a firmware bug or by\n"
    "running an older version of linkSCAN that does not recognize the value.  Please check your device\n"
    "specifications.";
constexpr const char* kRestrictedValueError =
    "ERROR:  Firmware bug detected.  The device should not be using a \"Restricted\" value.";

void DecodeTapePageHeader(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kTapePageHeader, 1);
}

// Supported page lists of the In and Out support pages name their entries after the rows below.
const char* SecurityPageName(uint8_t protocol, uint32_t specific, int32_t direction);

void DecodeSupportPageEntries(const CLSDatabase& context, CLSFieldWndArray& fields, const char* name,
                              int32_t direction) {
    DecodeTapePageHeader(context, fields);
    const int64_t m = std::min<int64_t>(TapePageEnd(context) - 4, int64_t{context.m_nDataLength} - 4);
    int32_t highlight = Shade1;
    for (int64_t p = 4; m >= 2 && p + 1 < 4 + m; p += 2, highlight = NextShade(highlight)) {
        CLSFieldWnd* field = AddClippedRange(fields, context, name, Hex, p, p + 1, 4 + m, highlight);
        AppendName(field, SecurityPageName(kTapeDataEncryption,
                                           static_cast<uint32_t>(context.ReadAt(1, p, 2)), direction));
    }
}

void DecodeTapeInSupport(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeSupportPageEntries(context, fields, "SPIN Supported Page", DataIn);
}

void DecodeTapeOutSupport(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeSupportPageEntries(context, fields, "SPOUT Supported Page", DataOut);
}

void DecodeDataEncryptionCapabilities(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kDataEncryptionCapabilities, 1, 0, Shade1);
    const int64_t length = context.ReadAt(1, 2, 2);
    if (length <= 16)
        return;
    int32_t highlight = Shade2;
    const int64_t count = (length - 16) / kAlgorithmDescriptorLength;
    for (int64_t i = 0; i < count; ++i, highlight = NextShade(highlight)) {
        const int64_t base = 20 + i * kAlgorithmDescriptorLength;
        if (!context.Holds(1, base))
            return;
        DecodeFieldTable(context, fields, kAlgorithmDescriptor, 1, static_cast<int32_t>(base), highlight);
        if (CLSFieldWnd* code = FindField(fields, static_cast<int32_t>(base + kAlgorithmCodeOffset), 7))
            SetAlgorithmCodeText(context, *code);
    }
}

void DecodeSupportedKeyFormats(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    const int64_t end = ClippedEnd(context, TapePageEnd(context));
    int32_t highlight = Shade1;
    for (int64_t p = 4; p < end; ++p, highlight = NextShade(highlight)) {
        CLSFieldWnd* field =
            AddClippedRange(fields, context, "Supported Key Formats List", Hex, p, p, end, highlight);
        AppendName(field, FindValueName(kKeyFormatNames, context.ByteAt(1, p)));
    }
}

void DecodeDataEncryptionManagementCapabilities(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kDataEncryptionManagementCapabilities, 1, 0, Shade1);
}

void DecodeDataEncryptionStatus(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kDataEncryptionStatus, 1, 0, Shade1);
    if (context.ReadAt(1, 2, 2) > 20)
        DecodeKeyDescriptors(context, fields, 24, TapePageEnd(context), Shade2);
}

void DecodeNextBlockEncryptionStatus(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kNextBlockEncryptionStatus, 1, 0, Shade1);
    if (context.ReadAt(1, 2, 2) > 12)
        DecodeKeyDescriptors(context, fields, 16, TapePageEnd(context), Shade2);
}

void DecodeRandomNumber(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    AddClippedChunks(fields, context, "Random Number", Hex, 4, 35, context.m_nDataLength, 4, Shade1);
}

void DecodePublicKey(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kPublicKeyPage, 1, 0, Shade1);
    const int64_t length = context.ReadAt(1, 12, 2);
    if (context.m_nDataLength >= 15 && length != 0)
        AddClippedChunks(fields, context, "Public Key", Hex, 14, length + 13, context.m_nDataLength, 4,
                         Shade2);
}

void DecodeSetDataEncryption(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeTapePageHeader(context, fields);
    DecodeFieldTable(context, fields, kSetDataEncryption, 1, 0, Shade1);
    const int32_t n = context.m_nDataLength;
    const int64_t keyLength = context.ReadAt(1, 18, 2);
    if (n < 20 || keyLength == 0)
        return;
    AddClippedRange(fields, context, "Key", Hex, 20, keyLength + 19, n, Shade2);
    const int64_t descriptors = 20 + keyLength;
    if (context.Holds(1, descriptors) && descriptors < TapePageEnd(context))
        DecodeKeyDescriptors(context, fields, descriptors, TapePageEnd(context), Shade1);
}

// ---- Protocol EEh: IEEE 1667 framing ----

constexpr FieldTableEntry kTransientStorageOutHeader[] = {
    {0, 7, 3, 0, "Payload Content Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kTransientStorageInHeader[] = {
    {0, 7, 3, 0, "Payload Content Length", HexDecimal, nullptr},
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Status Code", Hex, nullptr},
    kFieldTableEnd,
};
constexpr ValueName kTransientStorageStatusNames[] = {
    {0x00, "Success"},      {0x80, "Failure"},           {0xFA, "Incomplete Command Received"},
    {0xFB, "Invalid Silo"}, {0xFC, "Invalid Parameter"}, {0xFD, "SPOUT/SPIN Sequence Rejection"},
    {0xFE, "No Probe"},     {0xFF, "Reserved Function"}, kValueNameEnd,
};

// The silo's own layout depends on the silo type behind the silo index, which the command does
// not carry: its bytes stay raw.
void AddSiloData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    AddClippedChunks(fields, context, "Unrecognized Silo Data", Hex, 8, context.m_nDataLength - 1,
                     context.m_nDataLength, 4, Shade1);
}

void DecodeTransientStorageIn(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kTransientStorageInHeader, 1);
    if (context.m_nDataLength > 7)
        AppendName(FindField(fields, 7, 7),
                   FindValueName(kTransientStorageStatusNames, context.ByteAt(1, 7)));
    AddSiloData(context, fields);
}

void DecodeTransientStorageOut(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kTransientStorageOutHeader, 1);
    AddSiloData(context, fields);
}

// ---- Dispatch ----

using PageDecoder = void (*)(const CLSDatabase& context, CLSFieldWndArray& fields);

// A security protocol specific value without its own row.
constexpr uint32_t kOtherSpecific = 0xFFFFFFFF;

// One page (or one family of pages) of a security protocol in one direction. A null name marks
// the fallback of a protocol and direction; a null decoder leaves the data without fields.
struct SecurityPageRow {
    uint8_t protocol;
    uint32_t specific;
    int32_t direction;
    const char* name;
    PageDecoder decode;
};

constexpr SecurityPageRow kSecurityPages[] = {
    {kProtocolInformation, 0x0000, DataIn, "Supported Security Protocol List", DecodeSupportedProtocolList},
    {kProtocolInformation, 0x0001, DataIn, "Certificate Data", DecodeCertificateData},
    {kProtocolInformation, 0x0002, DataIn, "Security Compliance Information", nullptr},
    {kProtocolInformation, 0x0000, DataOut, "Supported Security Protocol List", nullptr},
    {kProtocolInformation, 0x0001, DataOut, "Certificate Data", nullptr},

    {kTapeDataEncryption, 0x0000, DataIn, "Tape Data Encryption In Support Page", DecodeTapeInSupport},
    {kTapeDataEncryption, 0x0001, DataIn, "Tape Data Encryption Out Support Page", DecodeTapeOutSupport},
    {kTapeDataEncryption, 0x0010, DataIn, "Data Encryption Capabilities Page",
     DecodeDataEncryptionCapabilities},
    {kTapeDataEncryption, 0x0011, DataIn, "Supported Key Formats Page", DecodeSupportedKeyFormats},
    {kTapeDataEncryption, 0x0012, DataIn, "Data Encryption Management Capabilities Page",
     DecodeDataEncryptionManagementCapabilities},
    {kTapeDataEncryption, 0x0020, DataIn, "Data Encryption Status Page", DecodeDataEncryptionStatus},
    {kTapeDataEncryption, 0x0021, DataIn, "Next Block Encryption Status Page",
     DecodeNextBlockEncryptionStatus},
    {kTapeDataEncryption, 0x0022, DataIn, "Get Encryption Management Attributes Page", DecodeTapePageHeader},
    {kTapeDataEncryption, 0x0030, DataIn, "Random Number Page", DecodeRandomNumber},
    {kTapeDataEncryption, 0x0031, DataIn, "Device Server Key Wrapping Public Key Page", DecodePublicKey},
    {kTapeDataEncryption, kOtherSpecific, DataIn, nullptr, DecodeTapePageHeader},
    {kTapeDataEncryption, 0x0010, DataOut, "Set Data Encryption Page", DecodeSetDataEncryption},
    {kTapeDataEncryption, 0x0011, DataOut, "SA Encapsulation Page", DecodeTapePageHeader},
    {kTapeDataEncryption, kOtherSpecific, DataOut, nullptr, DecodeTapePageHeader},

    {kTransientStorage, kOtherSpecific, DataIn, nullptr, DecodeTransientStorageIn},
    {kTransientStorage, kOtherSpecific, DataOut, nullptr, DecodeTransientStorageOut},
};

const SecurityPageRow* FindSecurityPage(uint8_t protocol, uint32_t specific, int32_t direction) {
    const SecurityPageRow* other = nullptr;
    for (const SecurityPageRow& row : kSecurityPages) {
        if (row.protocol != protocol || row.direction != direction)
            continue;
        if (row.specific == specific)
            return &row;
        if (row.specific == kOtherSpecific)
            other = &row;
    }
    return other;
}

const char* SecurityPageName(uint8_t protocol, uint32_t specific, int32_t direction) {
    const SecurityPageRow* row = FindSecurityPage(protocol, specific, direction);
    return row != nullptr ? row->name : nullptr;
}

void DecodeSecurityProtocol(const CLSDatabase& context, CLSFieldWndArray& fields, int isData,
                            int32_t direction) {
    if (context.m_pCdb == nullptr || context.m_nCdbLength < kMinimumCdbLength)
        return;
    const uint8_t protocol = context.m_pCdb[1];
    const auto specific = static_cast<uint32_t>(context.ReadAt(0, 2, 2));
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        const bool in = direction == DataIn;
        if (protocol == kTransientStorage) {
            DecodeFieldTable(context, fields, in ? kTransientStorageInCdb : kTransientStorageOutCdb, 0);
        } else {
            DecodeFieldTable(context, fields, in ? kSecurityProtocolInCdb : kSecurityProtocolOutCdb, 0);
            AppendName(FindField(fields, 2, 7), SecurityPageName(protocol, specific, direction));
        }
        AppendName(FindField(fields, 1, 7), SecurityProtocolName(protocol));
        return;
    }
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    const SecurityPageRow* row = FindSecurityPage(protocol, specific, direction);
    if (row != nullptr && row->decode != nullptr)
        row->decode(context, fields);
}

} // namespace

void DecodeKeyDescriptors(const CLSDatabase& context, CLSFieldWndArray& fields, int64_t start, int64_t end,
                          int32_t highlight) {
    for (int64_t s = start; s + 3 < end && context.Holds(1, s + 3); highlight = NextShade(highlight)) {
        DecodeFieldTable(context, fields, kKeyDescriptorHeader, 1, static_cast<int32_t>(s), highlight);
        const auto length = static_cast<uint32_t>(context.ReadAt(1, s + 2, 2));
        if (length != 0) {
            const bool metadata = context.ByteAt(1, s) == kMetadataKadType;
            if (metadata && length == kMetadataKadLength) {
                DecodeFieldTable(context, fields, kMetadataKad, 1, static_cast<int32_t>(s + 4), highlight,
                                 LimitFrom(end, s + 4));
            } else {
                if (metadata) {
                    if (CLSFieldWnd* field = FindField(fields, static_cast<int32_t>(s + 2), 7))
                        AttachError(*field,
                                    StringPrintf("ERROR:  Firmware bug detected.  The device should be "
                                                 "returning %u in this field.",
                                                 kMetadataKadLength));
                }
                AddClippedRange(fields, context, "Key Descriptor", Hex, s + 4, s + length + 3, end,
                                highlight);
            }
        }
        s += int64_t{length} + 4;
    }
}

void SetAlgorithmCodeText(const CLSDatabase& context, CLSFieldWnd& field) {
    const uint32_t code = GetFieldValue(field, context, 1);
    for (const AlgorithmCode& known : kAlgorithmCodes) {
        if (known.code == code) {
            field.m_strValue = StringPrintf("%08Xh (%s)", code, known.name);
            return;
        }
    }
    for (const AlgorithmCodeRange& range : kVendorAlgorithmRanges) {
        if (code >= range.first && code <= range.last) {
            field.m_strValue = StringPrintf("%08Xh (%s)", code, "Vendor Specific");
            return;
        }
    }
    if (code > kHighestRestrictedAlgorithmCode) {
        AttachWarning(field, kUnrecognizedValueWarning);
        return;
    }
    AttachError(field, kRestrictedValueError);
    field.m_strValue = StringPrintf("%08Xh (%s)", code, "Restricted");
}

void DecodeSecurityProtocolIn(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeSecurityProtocol(context, fields, isData, DataIn);
}

void DecodeSecurityProtocolOut(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeSecurityProtocol(context, fields, isData, DataOut);
}

} // namespace DatabaseEngine
