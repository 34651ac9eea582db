#ifndef VYD_DEVICELINK_KELVRA_H
#define VYD_DEVICELINK_KELVRA_H
/* The device link library Kelvra (libkelvra.so): telegrams between the main program and
 * one KORVA device, or a redundant pair of two, over serial lines. The main program loads
 * the library at run time and binds the nine functions below by name (dlsym; the types at
 * the end are theirs). Every function returns 1 for success and 0 for failure, and turns
 * any exception inside the library into 0.
 *
 * The conversation is written in application command codes (devicelink/CommandCodes.h):
 * SendCommand queues the telegrams of a code, the library sends them, waits for the
 * device's acknowledgements and repeats up to three times; every telegram the library
 * receives or makes is announced to the message target with a posted WM_COMMAND of the
 * notification id given to InitPort (the main program passes 32786), and the target then
 * drains the receive queue with GetCommand: it sets the code to 0 before each call and
 * stops when GetCommand returns 0 (nothing waits) or the code comes back 0.
 *
 * Window arguments name windows of the calling process (platform/winmsg/Window.h); a null
 * pointer names none. Port numbers n are opened as "COMn", mapped to devices through
 * [Ports] of ~/.config/Vandrel/Kelvra.ini; [Device] there holds the service word and the
 * default device password (codes 308 and 309). */
#include <stdint.h>

#if defined(__GNUC__)
#define KELVRA_API __attribute__((visibility("default")))
#else
#define KELVRA_API
#endif

#ifdef __cplusplus
namespace vyd::platform {
class WindowHandle;
}
typedef vyd::platform::WindowHandle KelvraWindow;
extern "C" {
#else
typedef struct KelvraWindow KelvraWindow;
#endif

/* The file of the library, beside the main program's libraries. */
#define KELVRA_LIBRARY_FILE "libkelvra.so"

/* Closes what is open, then opens COM<*port1> and, when *port2 is not 0 (or port2 is
 * null: one device), COM<*port2> as a redundant pair, with the baud rate and parity
 * ('N', 'E', 'O', 'M', 'S'), and from then on notifies the message target with the id.
 * 1 when the ports are open and take the line settings. On 0 the number of each port
 * that did not open is 0 afterwards; with two devices a port that did open is closed
 * again. */
KELVRA_API int32_t InitPort(int32_t* port1, int32_t* port2, uint32_t baud, char parity, uint32_t notifyId);
/* Closes the port or ports and ends their threads. 1. */
KELVRA_API int32_t DeinitPort(void);
/* Queues the telegrams of the code with its data (the data pointer may be null for codes
 * without data). 0, with nothing queued, while a software download runs, for a null
 * pointer where the code takes data, for code 85 with more than 247 bytes and for a code
 * 288 text of more than 192 characters; else 1, also for a code that sends nothing. */
KELVRA_API int32_t SendCommand(uint32_t code, const void* data);
/* Takes the oldest received telegram: the code (set to 0 by the caller before) gets its
 * application code and the buffer (at least 260 bytes) its data. A telegram that carries
 * nothing for the caller (an unlisted one, the download response, one shorter than its
 * layout) is taken and leaves code and buffer as they are. 1 when a telegram was taken, 0
 * when none waited (or a pointer is null). */
KELVRA_API int32_t GetCommand(uint32_t* code, uint8_t* buffer);
/* Re-arms the report of a missing connection (code 244) on the active link or links. 1. */
KELVRA_API int32_t ResetFirstNoConnection(void);
/* With a non-zero flag, queued telegrams are taken without being sent. 1. */
KELVRA_API int32_t SetOfflineMode(int32_t flag);
/* The window that gets the notifications, for both devices; null stops them. 1. */
KELVRA_API int32_t SetMessageTarget(const KelvraWindow* window);
/* The binary and the text send-log flag of both links: a port opened while either is set
 * makes the empty send log "SMSendLog.txt" in the station folder. 1. */
KELVRA_API int32_t SetDebugStatus(int32_t binary, int32_t text);
/* Runs the modal software download dialog "Software Download" (the caller's program needs
 * a Qt application with the message pump of platform/qt) and clears the download flag
 * afterwards. 1 once the dialog has closed; 0 when it could not be shown or failed. */
KELVRA_API int32_t SoftwareDownload(const KelvraWindow* parent);

/* The exports' types, for binding them by name. */
typedef int32_t (*KelvraInitPortFn)(int32_t*, int32_t*, uint32_t, char, uint32_t);
typedef int32_t (*KelvraDeinitPortFn)(void);
typedef int32_t (*KelvraSendCommandFn)(uint32_t, const void*);
typedef int32_t (*KelvraGetCommandFn)(uint32_t*, uint8_t*);
typedef int32_t (*KelvraResetFirstNoConnectionFn)(void);
typedef int32_t (*KelvraSetOfflineModeFn)(int32_t);
typedef int32_t (*KelvraSetMessageTargetFn)(const KelvraWindow*);
typedef int32_t (*KelvraSetDebugStatusFn)(int32_t, int32_t);
typedef int32_t (*KelvraSoftwareDownloadFn)(const KelvraWindow*);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VYD_DEVICELINK_KELVRA_H */
