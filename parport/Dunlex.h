#ifndef VYD_PARPORT_DUNLEX_H
#define VYD_PARPORT_DUNLEX_H
/* The parallel-port I/O library Dunlex (libdunlex.so): TTL inputs of a PC parallel port,
 * watched by a polling thread that posts every change to a window of the caller, and the
 * eight data pins of the port as TTL outputs. Plain C interface, one state per process;
 * the main program loads the library at run time and binds the exports by name.
 *
 * The window argument of SetParameter is a 32-bit value: the serial number of a window of
 * the calling process (vyd::platform::WindowHandle::Serial(), see DunlexWindowValue
 * below); 0 names no window. The library posts to that window through the platform's
 * window messages (platform/winmsg/Window.h).
 *
 * On Linux the port is reached through the ppdev driver (/dev/parportN): the device whose
 * I/O base is the port base address given to SetParameter (/proc/sys/dev/parport/<port>/
 * base-addr), or the device named for that base in the settings of the library
 * (~/.config/Vandrel/Dunlex.ini, section [Ports], the base in hexadecimal as the entry:
 * "378=/dev/parport0"). The bank mode reads its inputs on the control lines, which ppdev
 * cannot show, with direct register access at the port base address (ioperm and the port
 * instructions: an x86 processor and a process with the right CAP_SYS_RAWIO); where that
 * is refused, Begin in the bank mode fails with DUNLEX_ERROR_NO_DIRECT_ACCESS and a log
 * line that says why, and the outputs still work through ppdev. */
#include <stdint.h>

#if defined(__GNUC__)
#define DUNLEX_API __attribute__((visibility("default")))
#else
#define DUNLEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The file of the library, beside the main program's libraries. */
#define DUNLEX_LIBRARY_FILE "libdunlex.so"

/* The error states that GetDllErrorCause reports. */
#define DUNLEX_ERROR_NONE 0         /* no error, or the last End stopped the thread */
#define DUNLEX_ERROR_NO_THREAD 1    /* the last End found no polling thread */
#define DUNLEX_ERROR_PORT 2         /* Begin refused the port: base 0, or no such device */
#define DUNLEX_ERROR_STOP_TIMEOUT 3 /* the polling thread did not stop in time */
#define DUNLEX_ERROR_NO_DIRECT_ACCESS 4 /* Begin refused the bank mode: no direct register access */

/* Stores the parameters (all of them, in any case). Mode 1 is the single-pin mode: the
 * low and high bytes of word5 configure input pins 1 and 2, those of word6 pins 3 and 4,
 * the low byte of word7 pin 5. Any other mode is the bank mode: the low bytes of word5,
 * word6 and word7 are the AND, OR and XOR masks. Taken by a running polling thread from
 * its next pass. Returns 1 when the low 16 bits of portBase are not 0, else 0. */
DUNLEX_API int32_t SetParameter(uint32_t window, uint32_t portBase, int32_t commandBase, int32_t mode,
                                uint32_t word5, uint32_t word6, uint32_t word7, int32_t debug);
/* The message posted in the single-pin mode for pins configured with bit 7. Returns 1. */
DUNLEX_API int32_t SetParameter2(uint32_t pinMessage);
/* Prepares the port (opens the device, writes 0 to the control register) and, unless
 * initOnly, starts the polling thread of the mode; a thread that runs is stopped first.
 * The thread of the bank mode reads the registers directly, and is refused (nothing
 * written, the device stays open for the outputs) when that is not allowed. Returns 1
 * when the port is prepared (and the thread started), else 0. */
DUNLEX_API int32_t Begin(int32_t initOnly);
/* Stops the polling thread: 1 when one was stopped, 0 when none ran. */
DUNLEX_API int32_t End(void);
/* Sets data pin 1 to 8 (data bit pin - 1) to low (state 0) or high, or all eight with pin
 * 0; other pins change nothing. */
DUNLEX_API void OutputDataPin(int32_t pin, int32_t state);
/* The control register in bits 16 to 23, the status register in bits 8 to 15 and the data
 * register in bits 0 to 7; a register that cannot be read (no port opened yet) is 0. */
DUNLEX_API uint32_t TtlRead(void);
/* Copies "Fire Conditional FIGs via a TTL-Interface." into text (at most size - 1 bytes
 * and a terminating 0) and returns text; with a null text or size 0 it returns the
 * library's own copy of the description. */
DUNLEX_API const char* GetDllDescription(char* text, uint32_t size);
/* Gives the stored error state, the text of the error (copied as GetDllDescription
 * copies: "Thread is not running" for state 1, else "Unknown error": states 2 to 4 have
 * no text of their own, their log lines say more) and the error code 0.
 * Null arguments are skipped. Returns 1. */
DUNLEX_API int32_t GetDllErrorCause(int32_t* errorState, char* text, uint32_t textSize, int32_t* errorCode);

/* The exports' types, for binding them by name. */
typedef int32_t (*DunlexSetParameterFn)(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                                        int32_t);
typedef int32_t (*DunlexSetParameter2Fn)(uint32_t);
typedef int32_t (*DunlexBeginFn)(int32_t);
typedef int32_t (*DunlexEndFn)(void);
typedef void (*DunlexOutputDataPinFn)(int32_t, int32_t);
typedef uint32_t (*DunlexTtlReadFn)(void);
typedef const char* (*DunlexGetDllDescriptionFn)(char*, uint32_t);
typedef int32_t (*DunlexGetDllErrorCauseFn)(int32_t*, char*, uint32_t, int32_t*);

#ifdef __cplusplus
}  /* extern "C" */

#include "platform/winmsg/Window.h"

/* The value that names a window of this process to SetParameter; 0 (no window) for a
 * window of another process or a null handle. */
inline uint32_t DunlexWindowValue(const vyd::platform::WindowHandle& window) {
  if (!window.IsLocal() || window.Serial() > 0xFFFFFFFFu) return 0;
  return static_cast<uint32_t>(window.Serial());
}
#endif

#endif /* VYD_PARPORT_DUNLEX_H */
