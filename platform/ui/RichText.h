#pragma once
// Rich text in a QTextEdit, in place of the rich edit control's RTF stream-in: the
// document the RTF reader gives (RtfReader.h) becomes the edit's text with its bold,
// italic and underlined runs, font sizes, colours, paragraph alignments, indents and
// spacing. Fonts of the RTF's font table that the desktop lacks become the edit's own
// font, or the desktop's serif or fixed font for the roman and modern families; runs
// without a font size of their own take the RTF default (12 point), as in the rich edit.
#include <string_view>

class QTextDocument;
class QTextEdit;

namespace vyd::platform {

struct RtfDocument;

// Replaces the document's text by the RTF document.
void FillTextDocument(QTextDocument& target, const RtfDocument& rtf);
// Reads the RTF text (Windows-1252) into the edit, replacing its text; a text without
// "{\rtf" is set as plain text in the edit's own font.
void SetRtfText(QTextEdit* edit, std::string_view rtf);

}  // namespace vyd::platform
