#pragma once
// The receive table: what GetCommand hands the application for a received telegram. By
// its type: console texts ('r', 'p', '0') become code 288 with the text; command
// telegrams ('l') are looked up by their code (byte 6) and encoder replies (0xA4, 0xA5) by
// their sub-command (byte 7), each with a layout that says which telegram bytes the buffer
// gets. A few replies also leave something in the download link: the device information
// (28), the download response (43, which gives the application nothing) and the encoder
// information byte (encoder 56 and 231).
//
// A command telegram shorter than its layout is no reply the application can read: it
// gives no result (and GetCommand logs it). An encoder reply (0xA4, 0xA5) is always read,
// into its zero-filled record: one shorter than its layout gives code 512 with zeros for
// the bytes it lacks (GetCommand logs its length), and an encoder information byte it
// does not hold leaves the download link's as it was. Bytes at and behind the length (the
// CRC) are read as 0.
#include <cstddef>
#include <cstdint>

#include "devicelink/TelegramFrame.h"

namespace vyd::devicelink {

class CDownloadLink;

struct Decoded {
  enum class Status {
    Result,    // code and buffer filled
    NoResult,  // a listed telegram that gives the application nothing (43)
    Unlisted,  // a type or code the tables do not list
    Short,     // shorter than its layout
  };
  Status status = Status::Unlisted;
  uint32_t code = 0;
  size_t size = 0;          // bytes written into the buffer
  uint32_t needed = 0;      // for Short and zeroFilled: the length the layout needs
  bool zeroFilled = false;  // a Result read from an encoder reply shorter than its layout
  bool effectMissed = false;  // the encoder information byte lies behind its end
};

// Decodes the telegram into the buffer (at most kCommandBufferSize bytes are written) and
// leaves the download link's replies in download (when not null). Buffer and download are
// untouched unless the telegram gives a result (43 sets the response event).
Decoded DecodeTelegram(const TelegramRecord& record, uint8_t* buffer, CDownloadLink* download);

// The least length of a listed telegram whose layout is fixed (command telegrams by byte 6,
// encoder replies by byte 7); 0 when the tables do not list it.
uint32_t LayoutLength(uint8_t type, uint8_t key);

}  // namespace vyd::devicelink
