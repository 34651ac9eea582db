/*
 * Ties a string resource to a factory: fields are cut from the string on request, and opened
 * documents are remembered.
 */
#include "mainprogram/ui/shell/DocTemplate.h"

#include "common/StringUtil.h"
#include "mainprogram/ui/MavrokStrings.h"

namespace vyd::mainprogram {

CDocTemplate::CDocTemplate(int resourceId, Factory factory)
    : resourceId_(resourceId), factory_(std::move(factory)), docString_(LoadMavrokString(resourceId).value_or("")) {}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
  const std::vector<std::string> fields = Split(docString_, '\n');
  const size_t i = static_cast<size_t>(index);
  // A string with too few fields gives an empty text instead of a read past the end.
  return i < fields.size() ? fields[i] : std::string();
}

OpenedDocument CDocTemplate::OpenNewDocument() {
  if (!factory_) return {};
  OpenedDocument d = factory_();
  if (d.document) documents_.push_back(d);
  return d;
}

}  // namespace vyd::mainprogram
