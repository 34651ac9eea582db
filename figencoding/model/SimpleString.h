#pragma once
// The FIG model's own small heap string: the FIG items keep their hex text in it, the
// FIG lists and groups their names, and the coders build FIG texts with it. One owned,
// NUL-terminated buffer of exactly the text's length plus one byte; no length field, no
// sharing. A default string holds an allocated empty text. A string can be without a
// buffer (built from a null pointer, or when memory ran out); it reads as an empty text,
// and appending to it leaves it without one.
#include <cstddef>

namespace vyd::figencoding {

class CSimpleString {
 public:
  CSimpleString() : CSimpleString("") {}
  CSimpleString(const char* text);  // NOLINT: converts like the C string it copies
  CSimpleString(const CSimpleString& other);
  CSimpleString(CSimpleString&& other) noexcept;
  ~CSimpleString();

  CSimpleString& operator=(const CSimpleString& other);
  CSimpleString& operator=(CSimpleString&& other) noexcept;
  CSimpleString& operator=(const char* text);
  CSimpleString& operator+=(const char* text);

  // The characters from index `first` to `last` inclusive (a `last` at or beyond the end
  // stands for the last character; `first` = `last` + 1 gives an empty text), copied into
  // `result`, which is returned.
  CSimpleString& SubString(CSimpleString& result, int first, int last) const;
  // The text read with "%lx"; 0 when it holds no hex number.
  long ParseHex() const;

  const char* GetText() const { return m_pszText ? m_pszText : ""; }
  bool HasBuffer() const { return m_pszText != nullptr; }
  size_t GetLength() const;
  // The bytes the buffer takes (the text and its terminator), 0 without a buffer.
  size_t GetBufferSize() const { return m_pszText ? GetLength() + 1 : 0; }

 private:
  static char* Copy(const char* text);
  char* m_pszText = nullptr;
};

}  // namespace vyd::figencoding
