#ifndef VYD_FIGFIELDS_BRANNIC_H
#define VYD_FIGFIELDS_BRANNIC_H
/* The FIG codec library: decodes one FIG (EN 300 401) field by field into a decoded-FIG
 * record, writes a FIG back from the library's decoding state, and computes the identity
 * keys of a FIG's entries. Plain C interface; one decoding state per process. */
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define BRANNIC_API __attribute__((visibility("default")))
#else
#define BRANNIC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the largest entry record (FIG 0/11). */
#define BR_MAX_ENTRY_BYTES 1168

/* The decoded-FIG record that BR_Decode fills; the caller reads its fields in place. */
typedef struct BrDecodedFig {
  uint16_t type;        /* 0: FIG type (0 to 7) */
  uint16_t extension;   /* 2: extension as decoded */
  uint16_t count;       /* 4: number of entries decoded */
  uint16_t unused6;     /* 6: not written */
  uint32_t attributes;  /* 8: minimum Length, maximum Length, header flags allowed, 0 */
  uint8_t headerFlags;  /* 12: 1 C/N, 2 P/D, 4 OE */
  uint8_t unused13[3];
  uint32_t stage;       /* 16: 1 started, 2 FIG header, 3 type header, 4 data; 32 count out of range */
  uint32_t errorBits;   /* 20 */
  uint32_t figType;     /* 24: the Type field of the FIG header */
  uint32_t length;      /* 28: the Length field of the FIG header */
  uint32_t typeHeader[9]; /* 32: the decoded type header as 32-bit words */
  union {                 /* 68: the first entry record of the FIG's type and extension */
    uint32_t words[BR_MAX_ENTRY_BYTES / 4];
    uint8_t bytes[BR_MAX_ENTRY_BYTES];
  } entry;
} BrDecodedFig;

/* Error bits of the record (offset 20). */
#define BR_ERR_UNKNOWN_TYPE 1
#define BR_ERR_EXTENSION 2
#define BR_ERR_LENGTH 4
#define BR_ERR_END_MARKER 8
#define BR_ERR_TOO_MANY_ENTRIES 16
#define BR_ERR_TOO_MANY_COMPONENTS 32

/* Results of BR_Decode besides the error bits. */
#define BR_RESULT_PADDING 4
#define BR_RESULT_NO_ENTRY 16
#define BR_RESULT_NO_FIG 1024
#define BR_RESULT_NOT_MOVED 2048

/* Decodes the FIG at fig (its header byte first; the buffer holds the header byte and the
 * Length bytes that follow it). *end receives the position after the decoded FIG (null when
 * the FIG could not be walked), *count the number of entries. */
BRANNIC_API int32_t BR_Decode(BrDecodedFig* record, const uint8_t* fig, const uint8_t** end,
                              uint16_t* count);

/* Puts entry (laid out as one entry record; its first word carries the FIG type in its low
 * 16 bits and the extension in its high 16 bits) into the decoding state as the first entry
 * of that type and extension, then writes the FIG of the decoding state to out (room for 30
 * bytes). Result 0 and *end after the FIG when a FIG was written; 1 and a null *end when the
 * state does not make a FIG. */
BRANNIC_API int32_t BR_Encode(const void* entry, uint8_t* out, uint8_t** end);

/* Decodes the FIG (when fig is given) and writes one identity key per entry to keys, one
 * after another, and each key's length to lengths; *count receives the number of keys. */
BRANNIC_API int32_t BR_GetKey(const uint8_t* fig, const uint8_t** end, uint8_t* keys, BrDecodedFig* record,
                              uint16_t* count, uint16_t* lengths);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(offsetof(BrDecodedFig, type) == 0);
static_assert(offsetof(BrDecodedFig, extension) == 2);
static_assert(offsetof(BrDecodedFig, count) == 4);
static_assert(offsetof(BrDecodedFig, attributes) == 8);
static_assert(offsetof(BrDecodedFig, headerFlags) == 12);
static_assert(offsetof(BrDecodedFig, stage) == 16);
static_assert(offsetof(BrDecodedFig, errorBits) == 20);
static_assert(offsetof(BrDecodedFig, figType) == 24);
static_assert(offsetof(BrDecodedFig, length) == 28);
static_assert(offsetof(BrDecodedFig, typeHeader) == 32);
static_assert(offsetof(BrDecodedFig, entry) == 68);
static_assert(sizeof(BrDecodedFig) == 1236);
#endif

#endif
