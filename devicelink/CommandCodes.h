#pragma once
// The application's command codes: the numbers on the library's call interface in which
// the main program's device conversation is written. SendCommand turns a code and its data
// into telegrams (SendTable.h); GetCommand turns a received telegram back into a code and a
// data buffer (ReceiveTable.h). Codes 224 to 246 are made by the library itself: the
// serial link's status telegrams (240 to 242, 244), the device's CRC report (243) and the
// redundancy dispatcher's per-device copies (RedundancyDispatcher.h).
#include <cstdint>

#include "devicelink/DeviceLink.h"

namespace vyd::devicelink {

// Codes that SendCommand takes.
inline constexpr uint32_t SM_SET_PARAMETER = 1;
inline constexpr uint32_t SM_GET_PARAMETER = 2;
inline constexpr uint32_t SM_CODE_4 = 4;
inline constexpr uint32_t SM_CALL = 7;
inline constexpr uint32_t SM_DISCONNECT = 8;
inline constexpr uint32_t SM_SET_ALARM_OUTPUTS = 26;
inline constexpr uint32_t SM_GET_DEVICE_INFO = 28;
inline constexpr uint32_t SM_GET_ALARM_STATUS = 29;
inline constexpr uint32_t SM_DOWNLOAD_RESPONSE = 43;
inline constexpr uint32_t SM_GET_CODEC_LIST = 56;
inline constexpr uint32_t SM_TRANSPORT_DATA = 85;
inline constexpr uint32_t SM_CODE_86 = 86;
inline constexpr uint32_t SM_CODE_87 = 87;
inline constexpr uint32_t SM_GET_STREAM_CONFIG = 88;
inline constexpr uint32_t SM_GET_FRAME_COUNTER = 89;
inline constexpr uint32_t SM_SET_STREAM_IDS = 90;
inline constexpr uint32_t SM_CODE_91 = 91;
inline constexpr uint32_t SM_SET_SPP_ID = 92;
inline constexpr uint32_t SM_CODE_93 = 93;
inline constexpr uint32_t SM_SET_STI_TX_SLOTS = 94;
inline constexpr uint32_t SM_SET_STI_HSD_INPUT = 95;
inline constexpr uint32_t SM_DETECT_ENCODERS = 100;
inline constexpr uint32_t SM_SET_LINK_SPEED = 106;
inline constexpr uint32_t SM_SET_STI_E1_INPUT = 160;
inline constexpr uint32_t SM_GET_STATUS_161 = 161;
inline constexpr uint32_t SM_GET_ENCODER_STATUS = 162;
inline constexpr uint32_t SM_SET_SLOT_CONFIG = 164;
inline constexpr uint32_t SM_SMUX_RECONFIG = 165;
inline constexpr uint32_t SM_SET_LINK_STATE = 167;
inline constexpr uint32_t SM_LINK_STATE = 168;
inline constexpr uint32_t SM_GET_DEVICE_RECORD = 169;
inline constexpr uint32_t RDZ_KEEP_ALIVE = 170;
inline constexpr uint32_t RDZ_TAKE_OVER = 171;
inline constexpr uint32_t SM_SELECT_DEVICE = 227;
inline constexpr uint32_t SM_TEXT_COMMAND = 288;
inline constexpr uint32_t SM_SAVE_CODEC_CONFIG = 304;
inline constexpr uint32_t SM_STORE_ENCODER_LIST = 305;
inline constexpr uint32_t SM_STI_SAVE = 306;
inline constexpr uint32_t SM_STI_M = 307;
inline constexpr uint32_t SM_SERVICE_LOGIN = 308;
inline constexpr uint32_t SM_PASSWORD = 309;
inline constexpr uint32_t SM_ENCODER_COMMAND = 512;

// The redundancy dispatcher's per-device codes (byte 7 of each is the device number).
inline constexpr uint32_t RDZ_ALARM_STATUS = 224;
inline constexpr uint32_t RDZ_ENCODER_STATUS = 225;
inline constexpr uint32_t RDZ_CODEC_LIST = 226;
inline constexpr uint32_t RDZ_DEVICE_RECORD = 228;
inline constexpr uint32_t RDZ_LINK_STATE = 229;
inline constexpr uint32_t RDZ_DEVICE_ANSWERS = 230;
inline constexpr uint32_t RDZ_STREAM_CONFIG = 231;
inline constexpr uint32_t RDZ_REDUNDANCY_STATUS_INFO = 232;
inline constexpr uint32_t RDZ_STATUS_161 = 233;
inline constexpr uint32_t RDZ_ENCODER_REPLY = 234;
inline constexpr uint32_t RDZ_DEVICE_LOST = 245;
inline constexpr uint32_t RDZ_DEVICE_CONNECTED = 246;

// The device's report of a telegram it got with a wrong CRC: [attempt][type][code].
inline constexpr uint32_t SM_TG_NO_CRC = 243;

// Encoder sub-commands with a layout of their own.
inline constexpr uint8_t ENC_STATUS_27 = 27;
inline constexpr uint8_t ENC_STOP_31 = 31;
inline constexpr uint8_t ENC_CODE_34 = 34;
inline constexpr uint8_t ENC_CODE_52 = 52;
inline constexpr uint8_t ENC_INFO_56 = 56;
inline constexpr uint8_t ENC_CONFIG_57 = 57;
inline constexpr uint8_t ENC_CODE_80 = 80;
// The board address that reaches every encoder behind the device.
inline constexpr uint8_t kAllEncoders = 0xFF;

// The keep-alive answer's status bits.
inline constexpr uint8_t kStatus1Standby = 0x80;       // status 1: the device is standby
inline constexpr uint8_t kStatus2MissesOther = 0x40;   // status 2: the other's keep-alive is missing
inline constexpr uint8_t kStatus2Alarm = 0x80;         // status 2: the device is in alarm state

// The longest console text SendCommand sends with code 288.
inline constexpr size_t kMaxCommandText = 192;
// The longest device password code 309 sends; a longer one is cut.
inline constexpr size_t kMaxPasswordLength = 15;
// The most bytes code 85 carries, and code 86's largest count.
inline constexpr uint32_t kMaxTransportBytes = 247;
inline constexpr uint32_t kMaxCode86Bytes = 20;
// Code 165: the bytes the caller fills, and the block behind the code that goes out.
inline constexpr size_t kReconfigCallerBytes = 62;
inline constexpr size_t kReconfigBlockBytes = 63;
// The size of the buffer GetCommand's caller passes, at least.
inline constexpr size_t kCommandBufferSize = 260;

}  // namespace vyd::devicelink
