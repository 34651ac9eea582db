#pragma once
// The device link library (libkelvra.so) as the main program calls it: the nine functions
// the application object binds by name when it loads the library, behind one interface,
// so that the document's device code runs against the library in the program and against
// a fake in tests.
//
// Every function gives non-zero for success and 0 for failure; the main program looks at
// the result only where it says so. SendCommand queues a telegram and returns at once (the
// library sends, awaits the acknowledgement, repeats up to three times and keeps each
// telegram's pause); GetCommand takes the oldest received telegram: 1 when it took one,
// 0 when the queue was empty. The library posts WM_COMMAND 32786 to the message target
// for every telegram it queues (not in offline mode).
#include <cstdint>

#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

// The application codes of SendCommand and GetCommand.
enum DeviceCode : unsigned {
  SM_SET_PARAMETER = 1,
  SM_GET_PARAMETER = 2,
  SM_CALL = 7,
  SM_DISCONNECT = 8,
  SM_SET_ALARM_OUTPUTS = 26,
  SM_GET_DEVICE_INFO = 28,
  SM_GET_ALARM_STATUS = 29,
  SM_GET_CODEC_LIST = 56,
  SM_TRANSPORT_DATA = 85,
  SM_GET_STREAM_CONFIG = 88,
  SM_GET_FRAME_COUNTER = 89,
  SM_SET_STREAM_IDS = 90,
  SM_SET_SPP_ID = 92,
  SM_CODE_93 = 93,
  SM_SET_STI_TX_SLOTS = 94,
  SM_SET_STI_HSD_INPUT = 95,
  SM_DETECT_ENCODERS = 100,
  SM_SET_LINK_SPEED = 106,
  SM_SET_STI_E1_INPUT = 160,
  SM_GET_STATUS_161 = 161,
  SM_GET_ENCODER_STATUS = 162,
  SM_SET_SLOT_CONFIG = 164,
  SM_SMUX_RECONFIG = 165,
  SM_SET_LINK_STATE = 167,
  SM_LINK_STATE_REPLY = 168,
  RDZ_KEEP_ALIVE = 170,
  RDZ_TAKE_OVER = 171,
  RDZ_ALARM_STATUS = 224,
  RDZ_ENCODER_STATUS = 225,
  RDZ_CODEC_LIST = 226,
  SM_SELECT_DEVICE = 227,
  RDZ_LINK_STATE_REPLY = 229,
  RDZ_DEVICE_ANSWERED = 230,
  RDZ_STREAM_CONFIG = 231,
  RDZ_REDUNDANCY_STATUS_INFO = 232,
  RDZ_STATUS_161 = 233,
  SM_CONNECTION_LOST = 240,
  SM_CONNECTION_OK = 241,
  SM_TG_NOT_ACKNOWLEDGED = 242,
  SM_TG_NO_CRC = 243,
  SM_NO_CONNECTION = 244,
  RDZ_DEVICE_LOST = 245,
  RDZ_DEVICE_CONNECTED = 246,
  SM_TEXT_REPLY = 288,
  SM_SAVE_CODEC_CONFIG = 304,
  SM_STORE_ENCODER_LIST = 305,
  SM_STI_SAVE = 306,
  SM_STI_M = 307,
  SM_SERVICE_LOGIN = 308,
  SM_ENCODER_COMMAND = 512,
};

// The notification id the main program gives InitPort, and the buffer it passes
// GetCommand.
inline constexpr uint32_t kDeviceNotificationId = 32786;
inline constexpr unsigned kDeviceBufferSize = 300;

class IDeviceLink {
 public:
  virtual ~IDeviceLink() = default;
  // Opens COM<port1> (and COM<port2> for a redundant pair when it is not 0); on failure
  // the number of each port that could not be opened is 0 afterwards.
  virtual int InitPort(int* port1, int* port2, int baud, char parity, uint32_t notificationId) = 0;
  virtual int DeinitPort() = 0;
  virtual int SendCommand(unsigned code, const void* data) = 0;
  virtual int GetCommand(int* code, uint8_t* buffer) = 0;
  virtual int ResetFirstNoConnection() = 0;
  virtual int SetOfflineMode(bool offline) = 0;
  // A null handle stops the notifications.
  virtual int SetMessageTarget(const platform::WindowHandle& window) = 0;
  virtual int SetDebugStatus(int32_t first, int32_t second) = 0;
  // The library's modal "Software Download" dialog over the window.
  virtual int SoftwareDownload(const platform::WindowHandle& parent) = 0;
};

}  // namespace vyd::mainprogram
