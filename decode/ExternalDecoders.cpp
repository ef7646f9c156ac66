/*
 * Bridges the decoder to plug-in libraries. A process-wide manager loads handlers once through a
 * settable loader and orders them by the name after the last slash of their path, ignoring ASCII
 * case. For each command, Prepare offers the CDB, data buffer and vendor and product IDs to the
 * handlers in turn and keeps the first that claims the command, with its name and possibly
 * shortened data length. DecodeCommand and DecodeExternalModePage then call that handler again,
 * and it reports fields back through the AddField callback, which checks each position against its
 * buffer before adding a record. Strings cross the boundary as UTF-16 and are kept internally as
 * UTF-8.
 */
#include "disklens/ExternalDecoders.h"

#include "disklens/FieldOps.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace DatabaseEngine {

namespace {

// U+FFFD, the Unicode replacement character, stands in for every byte sequence or code unit that
// cannot be converted.
constexpr char32_t kReplacement = 0xFFFD;

// Device strings are ASCII in practice; anything that is not valid UTF-8 becomes U+FFFD.
std::u16string Utf8To16(const std::string& text) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes: one to three bytes give one unit, four
    // bytes give two.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Sequence length from the lead byte: 0 extra bytes for ASCII, 1 to 3 for the 110, 1110
        // and 11110 patterns, and -1 for a stray continuation byte or a lead of F8h or above.
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        char32_t c = extra == 0   ? lead
                     : extra == 1 ? (lead & 0x1F)
                     : extra == 2 ? (lead & 0x0F)
                                  : (lead & 0x07);
        // The whole sequence must lie inside the string before any continuation byte is read.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        // Each continuation byte adds six bits: C3 A9 starts from 03h, and A9h adds 29h, so c =
        // 03h << 6 | 29h = E9h.
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // On failure only the lead byte is consumed, so decoding resumes at the next byte. Encoded
        // surrogates and values above U+10FFFF also fail.
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = kReplacement;
            extra = 0;
        }
        // Supplementary code points become a surrogate pair: U+1F600 gives D83Dh and DE00h.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its range. Its only caller passes values
// up to 10FFFFh that lie outside the surrogate range.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A library's string, up to its NUL or `limit` units; unpaired surrogates become U+FFFD.
std::string Utf16To8(const char16_t* text, size_t limit = SIZE_MAX) {
    std::string out;
    if (text == nullptr)
        return out;
    // Reading stops at the first NUL or after limit units, whichever comes first, so a reply
    // buffer without a terminator is still bounded.
    for (size_t i = 0; i < limit && text[i] != 0; ++i) {
        char32_t c = text[i];
        // A high surrogate pairs only with a low surrogate that is still inside the limit. The
        // pair is consumed as one code point.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Negative lengths become 0, so the library never sees a wrapped huge length.
uint32_t Unsigned(int32_t length) {
    return static_cast<uint32_t>(std::max(length, 0));
}

// Start before or at end, bits 7..0, and the field inside the buffer it lies in.
bool PositionsHold(const CLSDatabase& context, int isData, const DisklensFieldDescriptor& d) {
    const auto bitOk = [](int32_t bit) { return bit >= 0 && bit <= 7; };
    if (!bitOk(d.startBit) || !bitOk(d.endBit) || d.startByte < 0 || d.endByte < d.startByte)
        return false;
    // Bits run from 7 down to 0, so within one byte the start bit must not be below the end bit:
    // start 3 with end 5 is swapped.
    if (d.startByte == d.endByte && d.startBit < d.endBit)
        return false;
    // The end byte must exist in the buffer that isData selects. The earlier checks already put
    // the start at or before it.
    return context.Holds(isData, d.endByte);
}

} // namespace

// A path without a slash gives an empty name, which sorts ahead of all others.
std::string CLSPlugInHandler::SortName() const {
    const size_t slash = m_strPath.rfind('/');
    return slash == std::string::npos ? std::string() : m_strPath.substr(slash + 1);
}

// One manager per process, built on first use.
CLSPlugInHandlerMgr& CLSPlugInHandlerMgr::Get() {
    static CLSPlugInHandlerMgr manager;
    return manager;
}

void CLSPlugInHandlerMgr::SetLoader(PlugInLoader loader) {
    m_pfnLoader = std::move(loader);
}

// The flag is set before the loader runs, so the loader is tried at most once, even when none is
// set or it returns nothing. Later calls only report the cached count.
int32_t CLSPlugInHandlerMgr::LoadAll() {
    if (!m_bLoaded) {
        m_bLoaded = true;
        if (m_pfnLoader)
            m_arrHandlers = m_pfnLoader();
        Sort(m_arrHandlers);
    }
    return static_cast<int32_t>(m_arrHandlers.size());
}

// Replaces the list whatever LoadAll did, without touching the stored loader. An empty loader
// leaves the list empty.
int32_t CLSPlugInHandlerMgr::LoadAfresh(const PlugInLoader& loader) {
    m_arrHandlers.clear();
    m_bLoaded = true;
    if (loader)
        m_arrHandlers = loader();
    Sort(m_arrHandlers);
    return static_cast<int32_t>(m_arrHandlers.size());
}

void CLSPlugInHandlerMgr::Sort(CLSPlugInHandlerList& handlers) {
    const auto lower = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    };
    // The stable sort keeps the loader's order among handlers whose names compare equal. Only A to
    // Z are folded to lower case.
    std::stable_sort(handlers.begin(), handlers.end(), [&](const auto& a, const auto& b) {
        const std::string left = a->SortName();
        const std::string right = b->SortName();
        return std::lexicographical_compare(
            left.begin(), left.end(), right.begin(), right.end(), [&](char x, char y) {
                return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
            });
    });
}

// result is reset before every call so no value from an earlier call survives. m_pHandler must
// already be set.
int32_t CLSPluginTypeDLL::Call(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                               uint32_t& result) const {
    result = DISKLENS_RESULT_UNSET;
    return m_pHandler->m_pfnCdbIoControl(code, in, inSize, out, outSize, &result);
}

// The UTF-16 copies live in members, so the pointers placed in the request stay valid until the
// next FillRequest. Negative lengths go out as 0.
void CLSPluginTypeDLL::FillRequest(DisklensRequestBlock& request) {
    m_strVendor16 = Utf8To16(m_strVendorId);
    m_strProduct16 = Utf8To16(m_strProductId);
    request = {};
    request.size = sizeof(DisklensRequestBlock);
    request.vendorId = m_strVendor16.c_str();
    request.productId = m_strProduct16.c_str();
    request.cdb = m_pCdb;
    request.cdbLength = Unsigned(m_nCdbLength);
    request.data = m_pData;
    request.dataLength = Unsigned(m_nDataLength);
}

// Must run before Identify and the decode calls: it records the buffers, clears what the last
// command identified and picks the handler those calls use.
int32_t CLSPluginTypeDLL::Prepare(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data,
                                  int32_t dataLength, const uint8_t* sense, int32_t senseLength,
                                  uint32_t systemError) {
    m_pCdb = cdb;
    m_nCdbLength = cdbLength;
    m_pData = data;
    m_nDataLength = dataLength;
    m_pSense = sense;
    m_nSenseLength = senseLength;
    m_nSystemError = systemError;
    m_strCommandName.clear();
    m_nDataDirection = DirectionNotGiven;
    m_nExpectedLength = -1;
    m_pHandler = nullptr;
    m_nClaim = ClaimNone;

    DisklensRequestBlock request;
    // Handlers are asked in list order and the first valid claim wins. Each one gets a freshly
    // filled request and a zeroed reply.
    for (const auto& handler : m_arrHandlers) {
        FillRequest(request);
        DisklensIdentifyReply reply = {};
        m_pHandler = handler.get();
        uint32_t result = 0;
        const int32_t answer =
            Call(DISKLENS_CODE_IDENTIFY, &request, sizeof request, &reply, sizeof reply, result);
        // A claim counts only when the call returned non-zero and both the written size and the
        // reply's own size cover the fixed part of the reply.
        if (answer != 0 && result >= DISKLENS_IDENTIFY_REPLY_SIZE &&
            reply.size >= DISKLENS_IDENTIFY_REPLY_SIZE) {
            m_nClaim = reply.claim & 0xFFFF;
            m_strCommandName = Utf16To8(reply.commandName, DISKLENS_COMMAND_NAME_UNITS);
            // The handler can only shorten the data length. With 64 bytes present, a reported 40
            // cuts it to 40, while a reported 100 leaves 64.
            if (reply.validDataLength < Unsigned(m_nDataLength))
                m_nDataLength = static_cast<int32_t>(reply.validDataLength);
            return m_nDataLength;
        }
        // Cleared so a handler that declined is not left selected when no later one claims.
        m_pHandler = nullptr;
    }
    return m_nDataLength;
}

// The claim occupies the upper 16 bits; it was masked to 16 bits in Prepare, so the shift cannot
// lose bits.
uint32_t CLSPluginTypeDLL::Identify(std::string& name) {
    name = m_strCommandName;
    return m_nClaim << 16;
}

// m_pFields is set only for the duration of the call, so AddField drops callbacks made outside it.
// A command decode passes isData as the selector and so picks the buffer that positions are
// checked against; a page decode always checks against the data buffer. Command decodes succeed on
// result 0, and other codes also need a non-zero answer.
bool CLSPluginTypeDLL::CallDecode(CLSFieldWndArray& fields, int32_t code, uint32_t selector) {
    DisklensDecodeBlock block = {};
    block.headerSize = offsetof(DisklensDecodeBlock, request);
    block.size = sizeof(DisklensDecodeBlock);
    block.requestOffset = offsetof(DisklensDecodeBlock, request);
    block.selector = selector;
    block.context = this;
    block.addField = &CLSPluginTypeDLL::AddField;
    FillRequest(block.request);
    m_pFields = &fields;
    m_nCurrentIsData = code == DISKLENS_CODE_DECODE ? static_cast<int>(selector) : 1;
    uint32_t result = 0;
    const int32_t answer = Call(code, &block, sizeof block, nullptr, 0, result);
    m_pFields = nullptr;
    return code == DISKLENS_CODE_DECODE ? result == 0 : result == 0 && answer != 0;
}

// Returns one past the highest end byte in the whole list, including fields already in it before
// the call. Returns 0 when no handler claimed the command.
int32_t CLSPluginTypeDLL::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    if (m_pHandler == nullptr)
        return 0;
    // A failed call keeps what the library added before it failed.
    CallDecode(fields, DISKLENS_CODE_DECODE, static_cast<uint32_t>(isData));
    return CoveredLength(fields);
}

bool CLSPluginTypeDLL::DecodeExternalModePage(CLSFieldWndArray& fields, int32_t pageOffset,
                                              int32_t highlight) {
    if (m_pHandler == nullptr || pageOffset < 0)
        return false;
    // The page's fields go to a list of their own, so a failed call leaves nothing behind for the
    // built-in decoder to overlap.
    CLSFieldWndArray page;
    // The highlight is in effect only while the library adds fields and is cleared afterwards.
    m_nPageHighlight = highlight;
    const bool decoded = CallDecode(page, DISKLENS_CODE_DECODE_PAGE, static_cast<uint32_t>(pageOffset));
    m_nPageHighlight = 0;
    if (decoded) {
        for (int32_t i = 0; i < page.GetCount(); ++i)
            fields.Add(std::move(page[i]));
    }
    return decoded;
}

// Called by the library with the context it was given. The handler itself serves as the
// CLSDatabase for the position check.
void CLSPluginTypeDLL::AddField(void* context, const DisklensFieldDescriptor* descriptor) {
    auto* self = static_cast<CLSPluginTypeDLL*>(context);
    if (self == nullptr || self->m_pFields == nullptr || descriptor == nullptr)
        return;
    // A field that lies outside its buffer or has its ends swapped would paint over other fields.
    if (!PositionsHold(*self, self->m_nCurrentIsData, *descriptor))
        return;
    CLSFieldWnd& field = self->m_pFields->AddNew();
    field.m_strName = Utf16To8(descriptor->name);
    field.m_strValue = Utf16To8(descriptor->value);
    field.m_strMessage = Utf16To8(descriptor->message);
    field.m_nStartByte = descriptor->startByte;
    field.m_nStartBit = descriptor->startBit;
    field.m_nEndByte = descriptor->endByte;
    field.m_nEndBit = descriptor->endBit;
    // The record keeps these in a few bits: a number the interface does not define reads as
    // plain hex without a fill, as it always did, instead of wrapping to another meaning.
    field.m_nFormat =
        descriptor->format >= Binary && descriptor->format <= HexAscii ? descriptor->format : Hex;
    field.m_nHighlight =
        descriptor->highlight >= None && descriptor->highlight <= Warning ? descriptor->highlight : None;
    // During a page decode the page highlight replaces whatever highlight the library chose,
    // except Error or Warning.
    if (self->m_nPageHighlight != 0 && descriptor->highlight != Error && descriptor->highlight != Warning)
        field.m_nHighlight = self->m_nPageHighlight;
    field.m_bExternal = true;
}

} // namespace DatabaseEngine
