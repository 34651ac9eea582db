#pragma once
// The [COMMAND] section of a command envelope exchanged with the control-file core.
//
// CCommandData holds the name line (a configuration name or "CURRENT", "NEXT",
// "Pending_Config"), the command keyword as a number and the parameter text, and carries
// the small token reader and writer with which the senders build parameter texts and the
// receivers take replies apart (times, frame counts, hexadecimal numbers). A record reads
// one command: Fill is fed the section's lines until it reports the command complete.
#include <cstdint>
#include <string>
#include <string_view>

#include "mainprogram/config/BaseData.h"

namespace vyd::mainprogram {

enum CommandCode : int32_t {
  kCmdUnknown = 0,
  kCmdDefine = 1,
  kCmdModify = 2,
  kCmdAutoModify = 3,
  kCmdShow = 4,
  kCmdActivate = 5,
  kCmdDelete = 6,
  kCmdCancel = 7,
  kCmdAck = 8,
  kCmdExecute = 9,
  kCmdError = 10,
  kCmdCounter = 11,
  kCmdConfigError = 12,
  kCmdStrInfo = 13,
  kCmdFigInfo = 14,
  kCmdConfDef = 15,
  kCmdSpProfile = 16,
  kCmdSpConfig = 17,
  kCmdEpConnection = 18,
  kCmdStore = 19,
  kCmdDeactivate = 20,
  kCmdConfInf = 21,
  kCmdFigInf = 22,
  kCmdConnect = 23,
  kCmdDisconnect = 24,
  kCmdSppChange = 25,
  kCmdStiMessage = 26,
  kCmdCheckMci = 27,
  // Given by the receiver to an SPPROFILE answer that lists profile names; no keyword.
  kCmdSpProfileList = 28,
  kCmdGetMaxRate = 29,
};

// The name line of a CANCEL, whatever the record's name.
inline constexpr std::string_view kPendingConfig = "Pending_Config";

class CCommandData : public CBaseData {
 public:
  // With the header flag "%s\n%s" of the name and the keyword; without it the parameter
  // text unchanged.
  std::string Format(bool withHeader) const;
  // Consumes the next line of a [COMMAND] section (starting with the line after the
  // keyword line "[COMMAND]"); TRUE when the command is complete.
  bool Fill(const std::string& line);

  void SetCode(int32_t code) { m_Code = code; }
  int32_t GetCode() const { return m_Code; }
  void SetName(const std::string& name) { m_Name = name; }
  const std::string& GetName() const { return m_Name; }
  std::string GetText() const { return m_Text; }
  void SetText(const std::string& text) { m_Text = text; }
  int32_t GetLineIndex() const { return m_LineIndex; }

  void ClearText();
  void Rewind() { m_ReadPos = 0; }

  // Appends a value to the parameter text: the first value stands alone (padded with
  // blanks to the width; width -1 replaces the text), each further one follows a blank.
  void AppendValue(std::string_view value, int width);
  // The next token of the text: up to the next separator with a negative length,
  // exactly length characters otherwise (cut at the end of the text).
  std::string NextToken(int length);
  bool ReadHex(uint32_t& value);
  // "hh:lll", the device's frame count 0..4999 as high (count / 250) and low part.
  bool ReadFrameCount(int& frameCount);
  // "hh:mm:ss".
  bool ReadTime(int& hours, int& minutes, int& seconds);
  // "hh:mm:ss.mmm".
  bool ReadTimeAndFrame(int& hours, int& minutes, int& seconds, int& milliseconds);

  // The keyword of a code ("" for codes without one), and the code of a keyword (0).
  static std::string_view KeywordOf(int32_t code);
  static int32_t CodeOf(std::string_view keyword);

 private:
  std::string m_Name;
  int32_t m_Code = 0;
  std::string m_Text;
  int32_t m_ReadPos = 0;
  int32_t m_LineIndex = 0;
  // Set by the first AppendValue after ClearText.
  bool m_Appending = false;
};

}  // namespace vyd::mainprogram
