/* The interface between DiskLens and an external decoder library.
 *
 * A decoder library is a shared object in the folder "plugins" beside the program's executable
 * that exports CdbIoControl. For every command it decodes, the program asks it with code 1
 * whether it claims the command; the library that claims it then supplies fields through the
 * add-field callback during code 2 (the CDB or the data) or code 3 (one mode page) calls.
 *
 * Integers are 32 bits wide and pointers have the native width, so a 32-bit build has exactly the
 * layout of the original interface (request block 32 bytes, decode block 56, field descriptor
 * 40); the identify reply holds no pointer and is 172 bytes on every width. The size words the
 * program writes into the blocks are the native sizes and offsets. Strings are NUL-terminated
 * UTF-16. Plain C: this header compiles as C11 and as C++.
 */
#ifndef DISKLENS_CDB_IO_CONTROL_H
#define DISKLENS_CDB_IO_CONTROL_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The codes of CdbIoControl. */
enum {
    DISKLENS_CODE_IDENTIFY = 1,    /* in: request block; out: identify reply */
    DISKLENS_CODE_DECODE = 2,      /* in: decode block; out: null */
    DISKLENS_CODE_DECODE_PAGE = 3, /* in: decode block; out: null */
};

/* The claim word of the identify reply; only its low 16 bits are read. */
enum {
    DISKLENS_CLAIM_NONE = 0, /* the built-in decoders decode; a name still replaces theirs */
    DISKLENS_CLAIM_CDB = 1,
    DISKLENS_CLAIM_DATA = 2,
    DISKLENS_CLAIM_CDB_AND_DATA = 3,
    DISKLENS_CLAIM_MODE_PAGES = 4, /* code 3 for every mode page of the data */
};

/* The word at `result` holds this before every call. */
#define DISKLENS_RESULT_UNSET 0xFFFFFFFFu
/* The identify reply's minimum size, also the least result word code 1 succeeds with. */
#define DISKLENS_IDENTIFY_REPLY_SIZE 172u
#define DISKLENS_COMMAND_NAME_UNITS 80

/* The command, as the program holds it. */
typedef struct DisklensRequestBlock {
    uint32_t size;             /* sizeof(DisklensRequestBlock) */
    const char16_t* vendorId;  /* T10 vendor identification of the device */
    const char16_t* productId; /* product identification */
    uint32_t reserved;         /* 0 */
    const uint8_t* cdb;
    uint32_t cdbLength;
    const uint8_t* data; /* may be null */
    uint32_t dataLength;
} DisklensRequestBlock;

/* Code 1's answer, filled by the library. Succeeds when CdbIoControl returns non-zero, the result
 * word (unsigned) is at least 172 and `size` is at least 172. */
typedef struct DisklensIdentifyReply {
    uint32_t size;
    uint32_t claim;           /* DISKLENS_CLAIM_... in the low 16 bits */
    uint32_t validDataLength; /* the data is decoded only this far when it is shorter */
    char16_t commandName[DISKLENS_COMMAND_NAME_UNITS]; /* a NUL ends it earlier */
} DisklensIdentifyReply;

/* One field, handed to the add-field callback. Bits are numbered 7..0; the start addresses the
 * most significant bit, the end the least significant one. The strings need to live only until
 * the callback returns. */
typedef struct DisklensFieldDescriptor {
    uint32_t unused;
    int32_t startByte;
    int32_t startBit;
    int32_t endByte;
    int32_t endBit;
    const char16_t* name;
    const char16_t* value;   /* shown as given */
    const char16_t* message; /* "ERROR:  ..." and "WARNING:  ..." paragraphs, or empty */
    int32_t highlight;       /* 0 none, 1 and 2 shades, 3 error, 4 warning */
    int32_t format;          /* 1 binary .. 10 hexadecimal and ASCII */
} DisklensFieldDescriptor;

typedef void (*DisklensAddFieldFn)(void* context, const DisklensFieldDescriptor* field);

/* Codes 2 and 3. Code 2 succeeds when the result word is set to 0; code 3 when the result word is
 * set to 0 and CdbIoControl returns non-zero. A failed code 3 lets the program decode the page. */
typedef struct DisklensDecodeBlock {
    uint32_t headerSize;    /* offsetof(DisklensDecodeBlock, request) */
    uint32_t size;          /* sizeof(DisklensDecodeBlock) */
    uint32_t requestOffset; /* offsetof(DisklensDecodeBlock, request) */
    uint32_t selector;      /* code 2: 0 the CDB, 1 the data; code 3: the page's offset in the data */
    void* context;          /* passed back unchanged to addField */
    DisklensAddFieldFn addField;
    DisklensRequestBlock request;
} DisklensDecodeBlock;

/* The library's one export. The arguments are removed by the caller (cdecl). */
typedef int32_t (*DisklensCdbIoControlFn)(int32_t code, void* in, uint32_t inSize, void* out,
                                          uint32_t outSize, uint32_t* result);
int32_t CdbIoControl(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* result);

#ifdef __cplusplus
} /* extern "C" */
#define DISKLENS_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define DISKLENS_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

DISKLENS_STATIC_ASSERT(sizeof(DisklensIdentifyReply) == 172,
                       "the identify reply is 172 bytes on every width");
DISKLENS_STATIC_ASSERT(offsetof(DisklensIdentifyReply, commandName) == 12, "the name follows three words");
#if UINTPTR_MAX == 0xFFFFFFFFu
DISKLENS_STATIC_ASSERT(sizeof(DisklensRequestBlock) == 32, "32-bit request block");
DISKLENS_STATIC_ASSERT(offsetof(DisklensRequestBlock, cdb) == 16, "32-bit request block");
DISKLENS_STATIC_ASSERT(offsetof(DisklensRequestBlock, dataLength) == 28, "32-bit request block");
DISKLENS_STATIC_ASSERT(sizeof(DisklensDecodeBlock) == 56, "32-bit decode block");
DISKLENS_STATIC_ASSERT(offsetof(DisklensDecodeBlock, context) == 16, "32-bit decode block");
DISKLENS_STATIC_ASSERT(offsetof(DisklensDecodeBlock, addField) == 20, "32-bit decode block");
DISKLENS_STATIC_ASSERT(offsetof(DisklensDecodeBlock, request) == 24, "32-bit decode block");
DISKLENS_STATIC_ASSERT(sizeof(DisklensFieldDescriptor) == 40, "32-bit field descriptor");
DISKLENS_STATIC_ASSERT(offsetof(DisklensFieldDescriptor, name) == 20, "32-bit field descriptor");
DISKLENS_STATIC_ASSERT(offsetof(DisklensFieldDescriptor, highlight) == 32, "32-bit field descriptor");
DISKLENS_STATIC_ASSERT(offsetof(DisklensFieldDescriptor, format) == 36, "32-bit field descriptor");
#endif

#undef DISKLENS_STATIC_ASSERT

#endif /* DISKLENS_CDB_IO_CONTROL_H */
