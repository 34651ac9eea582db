/*
 * Converts both ways through UTF-8, leaving the code-page mapping to the Cp1252 functions.
 */
#include "common/QtText.h"

#include "common/Cp1252.h"

namespace vyd {

QString ToQString(std::string_view cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The view borrows utf8's buffer; passing the size keeps text after an embedded NUL.
  return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace vyd
