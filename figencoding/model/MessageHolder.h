#pragma once
// A message of the FIG-encoding program's model: its text with the message-box type and
// help id it is shown with (an OK box, help id 0, unless set otherwise). The box goes
// through the platform's message service (platform/MessageService.h), with the program's
// name as caption; at most the first 199 characters of a text are shown. Help ids are
// kept but lead nowhere: the platform has no context help.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::figencoding {

class CMessageHolder {
 public:
  static constexpr size_t kMaxShownCharacters = 199;

  CMessageHolder() = default;
  explicit CMessageHolder(std::string_view text, uint32_t type = 0, uint32_t helpId = 0)
      : m_nType(type), m_nHelpId(helpId), m_strText(text) {}

  void SetText(std::string_view text) { m_strText = std::string(text); }
  const std::string& GetText() const { return m_strText; }
  void SetType(uint32_t type) { m_nType = type; }
  uint32_t GetType() const { return m_nType; }
  void SetHelpId(uint32_t helpId) { m_nHelpId = helpId; }
  uint32_t GetHelpId() const { return m_nHelpId; }

  // Shows the given text, or the held one, in a box of the held type; the button chosen.
  int Show(std::string_view text) const;
  int ShowStored() const { return Show(m_strText); }

 private:
  uint32_t m_nType = 0;
  uint32_t m_nHelpId = 0;
  std::string m_strText;
};

// The text of every memory shortage in the model's lists.
inline constexpr const char* kNotEnoughMemoryText = "Not enough memory to proceed !";
void ShowNotEnoughMemory();

}  // namespace vyd::figencoding
