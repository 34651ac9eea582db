/*
 * Holds a C string in a buffer of its own, where a failed allocation of that buffer leaves a state
 * to ask for instead of throwing. Copies go through Copy, moves hand the pointer over, and a
 * replacement buffer is filled before the old one is freed. GetText hides the difference between
 * no buffer and an empty text; HasBuffer shows it.
 */
#include "figencoding/model/SimpleString.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

char* CSimpleString::Copy(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  char* buffer = new (std::nothrow) char[n + 1];
  if (buffer) std::memcpy(buffer, text, n + 1);
  return buffer;
}

CSimpleString::CSimpleString(const char* text) : m_pszText(Copy(text)) {}

CSimpleString::CSimpleString(const CSimpleString& other) : m_pszText(Copy(other.m_pszText)) {}

CSimpleString::CSimpleString(CSimpleString&& other) noexcept
    : m_pszText(std::exchange(other.m_pszText, nullptr)) {}

CSimpleString::~CSimpleString() {
  delete[] m_pszText;
}

CSimpleString& CSimpleString::operator=(const CSimpleString& other) {
  if (this != &other) *this = other.m_pszText;
  return *this;
}

CSimpleString& CSimpleString::operator=(CSimpleString&& other) noexcept {
  if (this != &other) {
    delete[] m_pszText;
    m_pszText = std::exchange(other.m_pszText, nullptr);
  }
  return *this;
}

CSimpleString& CSimpleString::operator=(const char* text) {
  // Covers assigning the own text, and null to a string without a buffer.
  if (text == m_pszText) return *this;
  char* copy = Copy(text);  // before freeing: the text may lie in the own buffer
  delete[] m_pszText;
  m_pszText = copy;
  return *this;
}

CSimpleString& CSimpleString::operator+=(const char* text) {
  if (!m_pszText || !text) return *this;
  const size_t a = std::strlen(m_pszText);
  const size_t b = std::strlen(text);
  char* buffer = new (std::nothrow) char[a + b + 1];
  if (buffer) {
    std::memcpy(buffer, m_pszText, a);
    std::memcpy(buffer + a, text, b + 1);
  }
  // Freed only now, since text may point into this buffer. After a failed allocation the old text
  // goes too.
  delete[] m_pszText;
  m_pszText = buffer;
  return *this;
}

size_t CSimpleString::GetLength() const {
  return m_pszText ? std::strlen(m_pszText) : 0;
}

CSimpleString& CSimpleString::SubString(CSimpleString& result, int first, int last) const {
  const int length = static_cast<int>(GetLength());
  // "HELLO" with first 1 and last 9: last becomes 4, giving "ELLO". For an empty text last becomes
  // -1, so the result is empty.
  if (last >= length) last = length - 1;
  if (first < 0) first = 0;
  if (first > last) {
    result = "";
    return result;
  }
  std::string_view text(GetText());
  // The slice of a view has no terminator at its end, so a std::string is made to supply one.
  const std::string part(text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
  result = part.c_str();
  return result;
}

long CSimpleString::ParseHex() const {
  return static_cast<long>(ScanHex(GetText()).value_or(0));
}

}  // namespace vyd::figencoding
