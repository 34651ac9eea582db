/*
 * Keeps the referrer set that mirrors the links between elements, and turns builder results into
 * text or a BuilderError. Derived classes join and leave the set as their links change; the
 * destructor uses it to make the remaining referrers let go.
 */
#include "mci/STI_Element.h"

#include <algorithm>

namespace vyd::mci {

STI_Element::~STI_Element() {
  // Normally empty: the operations remove the referrers before the target.
  const std::vector<STI_Element*> referrers = m_Referrers;
  // Iterates over a copy because DropLinkTo of a component or service calls RemoveReferrer on this
  // element, which would invalidate iterators into m_Referrers.
  for (STI_Element* r : referrers) r->DropLinkTo(this);
}

std::string STI_Element::GetDescription(sti::IQuenlorConfig& /*parser*/) {
  return "No description for this Element !\n";
}

uint16_t STI_Element::AddReferrer(STI_Element* element) {
  if (element && !HasReferrer(element)) m_Referrers.push_back(element);
  return GetReferrerCount();
}

uint16_t STI_Element::RemoveReferrer(STI_Element* element) {
  const auto it = std::find(m_Referrers.begin(), m_Referrers.end(), element);
  if (it != m_Referrers.end()) m_Referrers.erase(it);
  return GetReferrerCount();
}

bool STI_Element::HasReferrer(const STI_Element* element) const {
  return std::find(m_Referrers.begin(), m_Referrers.end(), element) != m_Referrers.end();
}

// Can hold fewer entries than GetReferrerCount, as referrers with equal Ids merge.
std::set<uint32_t> STI_Element::GetReferrerIds() const {
  std::set<uint32_t> ids;
  for (const STI_Element* r : m_Referrers) ids.insert(r->GetId());
  return ids;
}

std::string BuilderText(HRESULT hr, std::string text) {
  if (platform::FAILED(hr)) throw BuilderError(hr);
  return text;
}

std::string STI_FIGFile::GetDescription(sti::IQuenlorConfig& parser) {
  std::string m;
  const HRESULT hr = parser.Create_USEFIGFile_DEF(m_Name, &m);
  return BuilderText(hr, std::move(m));
}

}  // namespace vyd::mci
