/*
 * Both ways of showing a message end in one call that cuts the text to 199 characters.
 */
#include "figencoding/model/MessageHolder.h"

#include "platform/MessageService.h"

namespace vyd::figencoding {

int CMessageHolder::Show(std::string_view text) const {
  return platform::AfxMessageBox(text.substr(0, kMaxShownCharacters), m_nType);
}

void ShowNotEnoughMemory() {
  CMessageHolder(kNotEnoughMemoryText).ShowStored();
}

}  // namespace vyd::figencoding
